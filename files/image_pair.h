// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two source images: choosing them on the selection screen, the rules that admit a
// picture, and its rows copied into the frame store.
#include <string>

#include "files/bmp_file.h"

// Command 6: image 1, then image 2, each chosen and admitted on the 320 x 200 screen.
void LoadImagePair();
// Chooses and admits image n (1 or 2); false when it was cancelled or refused.
bool LoadImage(int n);
// The rings behind the selection screen's texts, on the 320 x 200 screen.
void DrawSelectionBackdrop();
// The chosen file's folder (without drive) becomes the folder the next selection starts in.
void TakeFolder(const std::string& chosenName);

// Why a picture was not admitted as image n of the pair.
enum class ImageRefusal {
  None,
  CannotOpen,
  NotBitmap,
  Malformed,  // the fields do not describe the file (sizes, header, compression, length)
  NotTrueColor,
  WidthNotMultipleOf4,
  TooWide,
  TooTall,
  TooLargeForStore,
  SizeDiffers,
};

// Opens the picture for reading into slot n's record and admits or refuses it; an admitted
// picture sets imageWidth, imageHeight and frameBase and its rows go into the frame store.
// A refused one is closed again. No message is shown.
ImageRefusal OpenAndLoadImage(int n, const std::string& name);
// The two halves of OpenAndLoadImage, for the commands that show a text in between: the
// open and the judgement (a refused file closed again), and the copy of the admitted rows.
ImageRefusal OpenAndAdmitImage(int n, const std::string& name);
void CopyImageIntoStore(int n);
// The rules alone, for a record already opened as image n; reads App's screen height, frame
// store size and slot 1's record.
ImageRefusal JudgeImage(int n, const BmpFile& bmp);
// English words for a refusal, for the command-line tools.
const char* ImageRefusalText(ImageRefusal refusal);
