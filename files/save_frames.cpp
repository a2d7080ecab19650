#include "files/save_frames.h"
void SaveAllFramesCommand() {}
void SaveSomeFramesCommand() {}
void SaveFrames(uint8_t, uint8_t) {}
