// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
void BuildWorkspace();
void DrawTitle(int x, int y);
