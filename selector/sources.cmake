# SPDX-License-Identifier: GPL-3.0-or-later
# The program's selector/ units; a new file is listed here.
set(QV_SELECTOR_SOURCES
  selector/directory_listing.cpp
  selector/file_selector.cpp
  selector/selector_accept.cpp
  selector/selector_draw.cpp
  selector/selector_event.cpp
)
