#include "platform/platform_init.h"
void PlatformInit(int, char**) {}
