#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Only platform/ may know the host: no SDL or POSIX headers in the program's other folders.
cd "$(dirname "$0")/.."
hits=$(grep -rn -E '#include *[<"](SDL|unistd\.h|sys/|dirent\.h|fcntl\.h|pthread\.h|dlfcn\.h|poll\.h|termios\.h)' \
       app morph files ui selector 2>/dev/null)
if [ -n "$hits" ]; then
  echo "host headers included outside platform/:" >&2
  echo "$hits" >&2
  exit 1
fi
exit 0
