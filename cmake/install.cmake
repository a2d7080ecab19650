# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install BUILD --prefix P: the commands on P/bin; the program in its own folder with
# its help texts and the sample pair, which it finds beside itself; the desktop entry, the
# icon, the AppStream metainfo and the manual pages where desktops and man look for them.
# The folders are set in install_dirs.cmake.

install(TARGETS qvelor DESTINATION ${QV_INSTALL_PROGRAMDIR})
file(GLOB QV_HELP_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.txt)
install(FILES ${QV_HELP_TEXTS} assets/FACE.BMP assets/CAT.BMP DESTINATION ${QV_INSTALL_PROGRAMDIR})

# P/bin/qvelor leads to the program in its folder, relatively, so the tree can be moved.
file(RELATIVE_PATH QV_PROGRAM_LINK /${CMAKE_INSTALL_BINDIR} /${QV_INSTALL_PROGRAMDIR}/qvelor)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qvelor\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${link}\")
  message(STATUS \"Installing: \${link} -> ${QV_PROGRAM_LINK}\")
  file(CREATE_LINK \"${QV_PROGRAM_LINK}\" \"\${link}\" SYMBOLIC)")

set(QV_TOOL_TARGETS qvelor-render qvelor-suggest)
if(TARGET qvelor-import)
  list(APPEND QV_TOOL_TARGETS qvelor-import)
endif()
install(TARGETS ${QV_TOOL_TARGETS} DESTINATION ${CMAKE_INSTALL_BINDIR})
# qvelor-render loads it from P/bin/../lib/quintavelorn for --video.
install(TARGETS qvelor-video LIBRARY DESTINATION ${QV_INSTALL_PROGRAMDIR})

install(FILES data/quintavelorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.quintavelorn.Quintavelorn.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${QV_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png")
set(QV_MAN_PAGES docs/man/qvelor.1 docs/man/qvelor-render.1 docs/man/qvelor-suggest.1)
if(TARGET qvelor-import)
  list(APPEND QV_MAN_PAGES docs/man/qvelor-import.1)
endif()
install(FILES ${QV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE assets/SAMPLES.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quintavelorn)
