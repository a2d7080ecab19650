#include "ui/help_viewer.h"
void HelpCommand() {}
