# SPDX-License-Identifier: GPL-3.0-or-later
# The program's app/ units; a new file is listed here.
set(QV_APP_SOURCES
  app/commands.cpp
  app/startup.cpp
  app/toolbar.cpp
  app/toolbar_buttons.cpp
  app/workspace.cpp
)
