#include "morph/playback.h"
void PlaySequence() {}
void ShowFrame(int) {}
