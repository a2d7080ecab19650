#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build needs, only those that are missing.
# With --test it adds what the tests use: clang for the fuzz targets, ffprobe, the validators,
# Xvfb with the X11 headers for the test that closes a real window, and GNU parallel for the
# README's recipe of many projects.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev
          libvips-dev libgif-dev libimagequant-dev
          libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
          libdlib-dev libdlib-data libopencv-core-dev libopencv-imgproc-dev
          libopencv-features2d-dev libopencv-calib3d-dev libopencv-video-dev
          googletest libgtest-dev libgmock-dev libbenchmark-dev console-setup-linux)
if [ "${1:-}" = "--test" ]; then
  packages+=(clang libclang-rt-14-dev llvm ffmpeg desktop-file-utils appstream man-db util-linux strace
             xvfb libx11-dev parallel)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
# The web build's packages with --test: emscripten, node and npm, Boost's headers, chromium.
if [ "${1:-}" = "--test" ]; then
  source "$(dirname "$0")/web-deps.sh"
  web_deps_install --test
fi
