# SPDX-License-Identifier: GPL-3.0-or-later
# Where an installation puts things, known before the targets are made: the renderer finds its
# video module from its own folder by the path between the two.
include(GNUInstallDirs)
set(QV_INSTALL_PROGRAMDIR lib/quintavelorn CACHE STRING
    "Folder of the program, its help texts and the sample pair, relative to the prefix")
file(RELATIVE_PATH QV_PROGRAMDIR_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${QV_INSTALL_PROGRAMDIR})
