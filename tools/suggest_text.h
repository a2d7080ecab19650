// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points as text, one a line: "sx sy ex ey radius t0 t1", for scripts, versioning and edits.
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"

// The lines for the points, the time windows to four places as the project keeps them.
std::string PointsText(const std::vector<ControlPoint>& points);
// The points of such a text. Blank lines and lines beginning with # are skipped; fields are
// separated by blanks or tabs, lines end in LF or CRLF. Positions and radius are whole numbers
// (positions 0 ... 32767, radius 1 ... 32767), t0 and t1 decimals with 0 <= t0 <= t1 <= 1.
// At most MaxPoints lines. False with "line N: reason" for the first line that is not.
bool ParsePointsText(std::string_view text, std::vector<ControlPoint>& points, std::string& error);
