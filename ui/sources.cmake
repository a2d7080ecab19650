# SPDX-License-Identifier: GPL-3.0-or-later
# The program's ui/ units; a new file is listed here.
set(QV_UI_SOURCES
  ui/help_viewer.cpp
  ui/options_info.cpp
  ui/placement.cpp
  ui/point_commands.cpp
  ui/widgets.cpp
)
