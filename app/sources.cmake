# SPDX-License-Identifier: GPL-3.0-or-later
# The program's app/ units; a new file is listed here.
set(QV_APP_SOURCES
  app/app_state.cpp
  app/command_dispatch.cpp
  app/command_names.cpp
  app/error_beep.cpp
  app/icons.cpp
  app/main_loop.cpp
  app/startup.cpp
  app/toolbar.cpp
  app/toolbar_buttons.cpp
  app/workspace.cpp
)
