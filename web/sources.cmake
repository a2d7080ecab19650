# SPDX-License-Identifier: GPL-3.0-or-later
# The web build's own sources (cmake/web.cmake); only emscripten builds them.
set(QV_WEB_NODE_MAIN web/node_main.cpp)
set(QV_WEB_GIF_EXPORT web/gif_export_web.cpp)
set(QV_WEB_PAGE_SOURCES web/page_import.cpp)
set(QV_WEB_WINDOW_ICON web/window_icon_web.cpp)
