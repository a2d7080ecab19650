#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Only platform/ may know the host: no SDL or POSIX headers in the program's other folders or
# the tools (the benchmarks start and time processes, and may), and no header of
# platform/host/ outside platform/ (the tests and the fuzz targets, which drive the headless
# backend and parse its scripts, may include the backends' headers).
cd "$(dirname "$0")/.."
status=0
posix='unistd\.h|fcntl\.h|signal\.h|csignal|dlfcn\.h|sys/|dirent\.h|spawn\.h|pthread\.h|poll\.h|termios\.h'
hits=$(grep -rn -E "#include *[<\"](SDL|$posix)" app morph files ui selector lang tools 2>/dev/null)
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
# Inside platform/, SDL belongs to the window backend's units alone (platform/host/sdl_*): the
# rest of the platform is linked by the tools too, which load no display library.
hits=$(grep -rn -E '#include *[<"]SDL' platform 2>/dev/null | grep -v -E '^platform/host/sdl_[a-z_]+\.(h|cpp):')
if [ -n "$hits" ]; then
  echo "SDL headers included outside the window backend's units:" >&2
  echo "$hits" >&2
  status=1
fi
exit $status
