/*
 * Hands every caller the same state, built on first call.
 */
#include "platform/screen_state.h"
ScreenState& Screen() { static ScreenState s; return s; }
