// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Prints a tool's messages and settles its exit status. PutStandardOutput keeps the errno of the
// first failed write here, and CloseStandardOutput, which must come after all output, falls back
// on it when the close gives no reason.
int FirstOutputFailure = 0;  // the errno of the first write to standard output that failed

}  // namespace

void PutStandardOutput(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) == EOF && FirstOutputFailure == 0) FirstOutputFailure = errno;
}

int Refusal(const char* tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return 1;
}

int UsageFailure(const char* tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", tool, message.c_str(), tool);
  return 2;
}

int CloseStandardOutput(const char* tool, int status) {
  // Read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(stdout) != 0;
  errno = 0;
  if (std::fclose(stdout) != 0 || failed) {
    const int cause = errno != 0 ? errno : FirstOutputFailure;
    std::fprintf(stderr, "%s: write error on standard output%s%s\n", tool, cause != 0 ? ": " : "",
                 cause != 0 ? std::strerror(cause) : "");
    // An earlier failure keeps its own status, so a usage error stays 2.
    return status != 0 ? status : 1;
  }
  return status;
}
