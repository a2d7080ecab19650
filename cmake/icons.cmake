# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon is its own toolbar button, drawn by the toolbar's code at build time:
# PNG files for the hicolor theme, and the pixels of the window's icon (built with the window,
# so the PNG files exist whenever the program does).
add_executable(qvicongen ${CMAKE_SOURCE_DIR}/tools/icongen/icongen.cpp)
target_link_libraries(qvicongen PRIVATE qvlogic PNG::PNG)

set(QV_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icons)
set(QV_ICON_SIZES 16 32 48 64 128 256)
set(QV_ICON_PNGS)
foreach(size ${QV_ICON_SIZES})
  list(APPEND QV_ICON_PNGS ${QV_ICON_DIR}/hicolor/${size}x${size}/apps/quintavelorn.png)
endforeach()
set(QV_WINDOW_ICON_SOURCE ${QV_ICON_DIR}/window_icon.cpp)
# Leak checking would only get in the way of a tool that runs once during the build.
add_custom_command(
  OUTPUT ${QV_WINDOW_ICON_SOURCE} ${QV_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:qvicongen> ${QV_ICON_DIR}
  DEPENDS qvicongen
  COMMENT "Drawing the program's icon"
  VERBATIM)
