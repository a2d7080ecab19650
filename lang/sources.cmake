# SPDX-License-Identifier: GPL-3.0-or-later
# The program's lang/ units, the texts in every language; a new file is listed here.
set(QV_LANG_SOURCES
  lang/text_table.cpp
  lang/texts.cpp
)
