#include "app/toolbar.h"
void RefreshAvailability() {}
void DrawButtonState(int, int) {}
void DrawToolbarButtons() {}
void ToolbarInteraction() {}
