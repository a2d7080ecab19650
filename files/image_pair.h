// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two source images chosen on the selection screen, with the screen's backdrop and the
// folder the next selection starts in. The rules that admit them are files/image_admission.h.
#include <string>

// Command 6: image 1, then image 2, each chosen and admitted on the 320 x 200 screen.
void LoadImagePair();
// Chooses and admits image n (1 or 2); false when it was cancelled or refused.
bool LoadImage(int n);
// The rings behind the selection screen's texts, on the 320 x 200 screen.
void DrawSelectionBackdrop();
// The chosen file's folder (without drive) becomes the folder the next selection starts in.
void TakeFolder(const std::string& chosenName);
