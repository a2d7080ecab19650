#include "morph/compute.h"
void ComputeSequence() {}
void UpdateProgress(uint8_t, uint16_t) {}
