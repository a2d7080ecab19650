#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Only platform/ may know the host: no SDL or POSIX headers in the program's other folders, and
# no header of platform/host/ outside platform/ (the tests and the fuzz targets, which drive the
# headless backend and parse its scripts, may include the backends' headers;
# the tools are host programs and may use POSIX for the terminal and signals).
cd "$(dirname "$0")/.."
status=0
hits=$(grep -rn -E '#include *[<"](SDL|unistd\.h|sys/|dirent\.h|fcntl\.h|pthread\.h|dlfcn\.h|poll\.h|termios\.h)' \
       app morph files ui selector lang 2>/dev/null)
if [ -n "$hits" ]; then
  echo "host headers included outside platform/:" >&2
  echo "$hits" >&2
  status=1
fi
hits=$(grep -rn -E '#include *[<"](platform/host/|SDL)' app morph files ui selector lang tools bench 2>/dev/null)
if [ -n "$hits" ]; then
  echo "platform/host/ headers included outside platform/:" >&2
  echo "$hits" >&2
  status=1
fi
exit $status
