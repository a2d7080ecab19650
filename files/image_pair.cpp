#include "files/image_pair.h"
void LoadImagePair() {}
bool LoadImage(int) { return false; }
void DrawSelectionBackdrop() {}
void TakeFolder(const std::string&) {}
bool OpenAndLoadImage(int, const std::string&) { return false; }
