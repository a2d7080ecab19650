// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/text_screen.h"

#include <unistd.h>

#include <cstdio>

#include "platform/cp437.h"

// Converts each line to UTF-8 and flushes it with its newline, so it appears at once even through
// a pipe.
void WriteLine(const std::string& cp437Text) {
  const std::string utf8 = Utf8FromCp437(cp437Text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
