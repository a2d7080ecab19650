#include "ui/options_info.h"
void OptionsCommand() {}
void InfoCommand() {}
