# SPDX-License-Identifier: GPL-3.0-or-later
# The program's ui/ units; a new file is listed here.
set(QV_UI_SOURCES
  ui/help_viewer.cpp
  ui/options_info.cpp
  ui/placement.cpp
  ui/points_add.cpp
  ui/points_edit.cpp
  ui/widgets.cpp
)
