#include "app/workspace.h"
void BuildWorkspace() {}
void DrawTitle(int, int) {}
