// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules that admit a picture as image 1 or 2 of the pair, in one place for the program and
// its tools, and an admitted picture's rows copied into the frame store.
#include <string>

#include "files/bmp_file.h"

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
