# SPDX-License-Identifier: GPL-3.0-or-later
# Embeds the 8 x 16 and 8 x 8 glyphs of code page 437 from the public-domain console fonts.
# A code the first font lacks is taken from the next font of its list; the few 8 x 8 glyphs
# that no small font has are shrunk from the 8 x 16 ones.
set(QV_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts")
set(QV_TALL_FONTS
  ${QV_CONSOLE_FONT_DIR}/Uni2-VGA16.psf.gz
  ${QV_CONSOLE_FONT_DIR}/FullGreek-VGA16.psf.gz
  ${QV_CONSOLE_FONT_DIR}/Uni1-VGA16.psf.gz)
set(QV_SMALL_FONTS
  ${QV_CONSOLE_FONT_DIR}/Uni2-VGA8.psf.gz
  ${QV_CONSOLE_FONT_DIR}/FullGreek-VGA8.psf.gz
  ${QV_CONSOLE_FONT_DIR}/Uni1-VGA8.psf.gz)
foreach(font ${QV_TALL_FONTS} ${QV_SMALL_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Console font ${font} is missing: install the package console-setup-linux")
  endif()
endforeach()

add_executable(qvfontgen ${CMAKE_SOURCE_DIR}/platform/screen/fontgen/fontgen.cpp
                         ${CMAKE_SOURCE_DIR}/platform/cp437.cpp)
target_include_directories(qvfontgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(qvfontgen PRIVATE ZLIB::ZLIB)

set(QV_FONT_DATA ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
# Leak checking would only get in the way of a tool that runs once during the build.
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:qvfontgen> ${QV_FONT_DATA} --tall ${QV_TALL_FONTS} --small ${QV_SMALL_FONTS}
  DEPENDS qvfontgen ${QV_TALL_FONTS} ${QV_SMALL_FONTS}
  COMMENT "Embedding the console fonts"
  VERBATIM)
set(QV_FONT_SOURCES ${QV_FONT_DATA})
