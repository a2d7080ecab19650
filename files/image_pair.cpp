#include "files/image_pair.h"
void LoadImagePair() {}
bool LoadImage(int) { return false; }
void DrawSelectionBackdrop() {}
void TakeFolder(const std::string&) {}
ImageRefusal OpenAndLoadImage(int, const std::string&) { return ImageRefusal::CannotOpen; }
const char* ImageRefusalText(ImageRefusal) { return ""; }
