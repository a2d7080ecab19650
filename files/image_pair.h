#pragma once
#include <string>

void LoadImagePair();
bool LoadImage(int n);
void DrawSelectionBackdrop();
void TakeFolder(const std::string& chosenName);
// Opens the picture for reading into slot n's record, admits it or refuses it; an admitted
// picture sets imageWidth, imageHeight and frameBase and its rows go into the frame store.
// A refused one is closed again. No message is shown.
bool OpenAndLoadImage(int n, const std::string& name);
