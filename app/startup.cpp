#include "app/startup.h"
int ProgramEntry(int, char**) { return 0; }
