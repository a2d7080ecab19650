#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when one of the binaries named needs a display library (SDL, X11, Wayland, audio servers).
set -u
if [ "$#" -eq 0 ]; then
  echo "usage: check-tool-libraries.sh BINARY..." >&2
  exit 2
fi
status=0
for binary in "$@"; do
  if ! needed=$(readelf -d "$binary" 2>/dev/null | grep '(NEEDED)'); then
    echo "cannot read the dynamic section of $binary" >&2
    status=1
    continue
  fi
  # Case matters: libglib and libxml2 are no display libraries, libGL and libX11 are.
  hits=$(printf '%s\n' "$needed" | grep -E 'libSDL|libX[0-9A-Z]|libxcb|wayland|pulse|asound|libdecor|libGL[.XE]|libEGL|libOpenGL')
  if [ -n "$hits" ]; then
    echo "$binary needs display libraries:" >&2
    printf '%s\n' "$hits" >&2
    status=1
  fi
done
exit $status
