#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when one of the binaries named brings a display library (SDL, X11, xcb, Wayland, cairo,
# pango, audio servers, GL) or one of the suggestion tool's vision libraries (OpenCV, dlib).
#   check-tool-libraries.sh [--loaded | --needed | --needed-vision | --no-vision] BINARY...
# (each option holds for the binaries after it)
# --loaded (the default) checks every library the binary loads at start, as ldd lists them,
# its libraries' libraries too; --needed only the binary's own NEEDED entries, for a binary
# built on a library whose distribution build brings display libraries of its own;
# --needed-vision the NEEDED entries for display libraries only, for the one tool that links
# OpenCV and dlib; --no-vision every library loaded for OpenCV and dlib only, for the program,
# which has its display library.
set -u
if [ "$#" -eq 0 ]; then
  echo "usage: check-tool-libraries.sh [--loaded | --needed | --needed-vision | --no-vision] BINARY..." >&2
  exit 2
fi
mode=loaded
status=0
checked=0
for argument in "$@"; do
  case "$argument" in
    --loaded) mode=loaded; continue ;;
    --needed) mode=needed; continue ;;
    --needed-vision) mode=needed-vision; continue ;;
    --no-vision) mode=no-vision; continue ;;
  esac
  binary=$argument
  checked=$((checked + 1))
  if [ "$mode" = needed ] || [ "$mode" = needed-vision ]; then
    libraries=$(readelf -d "$binary" 2>/dev/null | grep '(NEEDED)' | sed 's/.*\[\(.*\)\]/\1/')
  else
    # A library ldd cannot find is as much a fault as a display library.
    libraries=$(ldd "$binary" 2>/dev/null | awk '{print $1, $2, $3}')
    if printf '%s\n' "$libraries" | grep -q 'not found'; then
      echo "$binary loads libraries that are not there:" >&2
      printf '%s\n' "$libraries" | grep 'not found' >&2
      status=1
    fi
  fi
  if [ -z "$libraries" ]; then
    echo "cannot read the libraries of $binary" >&2
    status=1
    continue
  fi
  # Case matters: libglib and libxml2 are no display libraries, libGL and libX11 are.
  if [ "$mode" != no-vision ]; then
    hits=$(printf '%s\n' "$libraries" | awk '{print $1}' |
      grep -E 'libSDL|libX[0-9A-Z]|libxcb|wayland|pulse|asound|libdecor|libGL[.XE]|libEGL|libOpenGL|libcairo|libpango')
    if [ -n "$hits" ]; then
      echo "$binary ($mode) brings display libraries:" >&2
      printf '%s\n' "$hits" >&2
      status=1
    fi
  fi
  if [ "$mode" != needed-vision ]; then
    hits=$(printf '%s\n' "$libraries" | awk '{print $1}' | grep -E 'libopencv_|libdlib')
    if [ -n "$hits" ]; then
      echo "$binary ($mode) brings vision libraries:" >&2
      printf '%s\n' "$hits" >&2
      status=1
    fi
  fi
done
if [ "$checked" -eq 0 ]; then
  echo "check-tool-libraries.sh: no binary named" >&2
  exit 2
fi
exit $status
