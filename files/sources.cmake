# SPDX-License-Identifier: GPL-3.0-or-later
# The program's files/ units; a new file is listed here.
set(QV_FILES_SOURCES
  files/bmp_file.cpp
  files/frame_store.cpp
  files/image_admission.cpp
  files/image_pair.cpp
  files/project_commands.cpp
  files/project_file.cpp
  files/save_frames.cpp
)
