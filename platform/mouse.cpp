/*
 * Answers every mouse call as if no mouse were there: nothing detected, no button down, position
 * 0,0, and any setting dropped.
 */
#include "platform/mouse.h"
bool MouseReset() { return false; }
bool MouseDetect() { return false; }
void MouseShow() {}
void MouseHide() {}
void MouseState(uint16_t& x, uint16_t& y, bool& l, bool& r) { x = y = 0; l = r = false; }
bool MouseLeftPressed() { return false; }
bool MouseRightPressed() { return false; }
void MouseSetPosition(uint16_t, uint16_t) {}
void MouseSetWindow(uint16_t, uint16_t, uint16_t, uint16_t) {}
void MouseSetRatio(uint16_t, uint16_t) {}
