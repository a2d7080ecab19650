#include "platform/keyboard.h"
void Tone(uint16_t) {}
void NoTone() {}
bool KeyPressed() { return false; }
uint8_t ReadKey(uint8_t& s) { s = 0; return 0; }
void WaitForKey() {}
void Delay(uint16_t) {}
