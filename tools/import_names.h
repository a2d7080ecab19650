// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 8.3 names the imported pictures get from their input files.
#include <array>
#include <string>
#include <string_view>

// The DOS base name of a host file name: its name without the last extension, in code page
// 437 and upper case, blanks and dots left out, characters a DOS name cannot hold as '_',
// cut to 8; a DOS device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9) gets a '_'. Empty when
// nothing is left.
std::string DosBaseName(std::string_view hostFileName);
// The names of the start and end picture, with ".BMP": each from its input's file name
// (fallback when it gives none), the end one numbered 2 ... 9 when the two would be the same.
std::array<std::string, 2> ImportNames(std::string_view startFileName, std::string_view endFileName);
