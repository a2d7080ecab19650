#include "morph/synthesis.h"
void FillFalloffTable() {}
Real PointDistance(int, int32_t, int32_t) { return 0; }
void SampleStart(int32_t, int32_t, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 0; }
void SampleEnd(int32_t, int32_t, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 0; }
void SynthesizeFrame(Real, uint16_t) {}
void StoreKeyFrame(uint8_t) {}
