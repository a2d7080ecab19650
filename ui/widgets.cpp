#include "ui/widgets.h"
void DrawText(const std::string&, int, int) {}
void DrawButton(const std::string&, int, int, int, int) {}
void ShowStatus(const std::string&) {}
void ReadMouse() {}
void ShowPointer() {}
void TrackPointer() {}
void HidePointer() {}
int16_t AskNumber(const std::string&, int, int, int, int, int16_t c) { return c; }
std::string AskText(const std::string&, int, int, int, int, int, const std::string& t) { return t; }
