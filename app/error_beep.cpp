#include "app/error_beep.h"
void ErrorBeep() {}
