#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the web build needs (Debian's emscripten, node and npm, Boost's headers; with
# --test chromium) and builds the C libraries it links (zlib, libpng, SDL2) from Debian's own
# source packages with emscripten. The libraries go into a cache outside the checkout, keyed by
# the package versions, so that a second run (or CI) only checks the key.
# Sourced by scripts/web.sh; run alone it prints the environment the build needs.
set -euo pipefail

web_deps_install() {
  # npm brings the page's ZIP library (and for the tests playwright-core) at the pinned versions.
  local packages=(emscripten nodejs npm libboost-dev dpkg-dev cmake)
  [ "${1:-}" = "--test" ] && packages+=(chromium)
  local missing=() p
  for p in "${packages[@]}"; do
    # A node from elsewhere that provides the commands is taken as it is.
    case "$p" in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    echo "Installing: ${missing[*]}" >&2
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The version of a source package that the private lists offer (the newest, as apt-get source
# takes it); the lists are read once and kept.
source_version() {
  private_apt -qq --print-uris source "$1" 2>/dev/null |
    sed -n "s/.* $1_\(.*\)\.dsc .*/\1/p" | head -n1
}

web_deps_env() {
  local root="${XDG_CACHE_HOME:-$HOME/.cache}/quintavelorn-web"
  export QV_WEB_APT="$root/apt"
  local emver key
  emver="$(dpkg-query -W -f='${Version}' emscripten)"
  QV_ZLIB_VERSION="$(source_version zlib)"
  QV_PNG_VERSION="$(source_version libpng1.6)"
  QV_SDL_VERSION="$(source_version libsdl2)"
  if [ -z "$QV_ZLIB_VERSION" ] || [ -z "$QV_PNG_VERSION" ] || [ -z "$QV_SDL_VERSION" ]; then
    echo "web-deps: the Debian source lists name no zlib, libpng1.6 or libsdl2" >&2
    return 1
  fi
  key="em${emver}-zlib${QV_ZLIB_VERSION}-png${QV_PNG_VERSION}-sdl${QV_SDL_VERSION}"
  key="${key//[^A-Za-z0-9.+-]/_}"
  export QV_WEB_CACHE="$root/$key"
  # Debian's emscripten keeps a frozen cache under /usr: it works on a writable copy of it.
  export EM_CACHE="$QV_WEB_CACHE/emcache"
  export EM_FROZEN_CACHE=0
  export NODE_PATH=/usr/share/nodejs
  export QV_WEB_PREFIX="$QV_WEB_CACHE/prefix"
}

# apt-get with a list folder and a sources list of its own: the machine's sources with deb-src
# beside deb, so that the machine's own apt state stays as it is. The sources come from the
# release and its updates: the security pool does not always carry a source beside a binary.
private_apt() {
  local dir="$QV_WEB_APT"
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/parts"
  if [ ! -f "$dir/sources.list" ]; then
    local f
    : >"$dir/sources.list.tmp"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" | grep -v -- '-security' >>"$dir/sources.list.tmp" || true
    done
    mkdir -p "$dir/parts"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # Stanzas are separated by blank lines; the security suite's stanza is left out.
      awk -v RS= -v ORS='\n\n' '!/-security/' "$f" | sed 's/^Types:.*/Types: deb-src/' >"$dir/parts/$(basename "$f")"
    done
    mv "$dir/sources.list.tmp" "$dir/sources.list"
    apt-get -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/parts" \
      -o Dir::State::Lists="$dir/lists" -o Dir::Cache::Archives="$dir/archives" \
      -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" -o APT::Sandbox::User=root -qq update
  fi
  apt-get -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/parts" \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache::Archives="$dir/archives" \
    -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" -o APT::Sandbox::User=root "$@"
}

# Fetches and unpacks the source package (the version the key names) into $QV_WEB_CACHE/src; prints its folder.
fetch_source() {
  local name="$1" src="$QV_WEB_CACHE/src"
  mkdir -p "$src"
  if ! ls -d "$src/$name"-*/ >/dev/null 2>&1; then
    (cd "$src" && private_apt -qq source "$name" >&2)
  fi
  ls -d "$src/$name"-*/ | head -n1
}

build_cmake_lib() {
  local name="$1" dir="$2"; shift 2
  echo "== web library $name" >&2
  emcmake cmake -S "$dir" -B "$QV_WEB_CACHE/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$QV_WEB_PREFIX" -DCMAKE_PREFIX_PATH="$QV_WEB_PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$QV_WEB_PREFIX" "$@" >"$QV_WEB_CACHE/build-$name.log" 2>&1 ||
    { tail -n 30 "$QV_WEB_CACHE/build-$name.log" >&2; return 1; }
  cmake --build "$QV_WEB_CACHE/build-$name" -j"${QV_JOBS:-8}" >>"$QV_WEB_CACHE/build-$name.log" 2>&1 &&
    cmake --install "$QV_WEB_CACHE/build-$name" >>"$QV_WEB_CACHE/build-$name.log" 2>&1 ||
    { tail -n 30 "$QV_WEB_CACHE/build-$name.log" >&2; return 1; }
}

# zlib's own configure: Debian's source leaves out the Windows files its CMake list names.
build_zlib() {
  local dir="$1" log="$QV_WEB_CACHE/build-zlib.log"
  echo "== web library zlib" >&2
  rm -rf "$QV_WEB_CACHE/build-zlib" && cp -a "$dir" "$QV_WEB_CACHE/build-zlib"
  (cd "$QV_WEB_CACHE/build-zlib" && emconfigure ./configure --static --prefix="$QV_WEB_PREFIX" &&
    emmake make -j"${QV_JOBS:-8}" libz.a && emmake make install) >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; return 1; }
}

web_deps_build() {
  [ -f "$QV_WEB_CACHE/complete" ] && return 0
  mkdir -p "$QV_WEB_CACHE"
  if [ ! -d "$EM_CACHE" ]; then
    cp -a /usr/share/emscripten/cache "$EM_CACHE.tmp" && mv "$EM_CACHE.tmp" "$EM_CACHE"
  fi
  local zlib png sdl
  zlib="$(fetch_source zlib "$QV_ZLIB_VERSION")"
  png="$(fetch_source libpng1.6 "$QV_PNG_VERSION")"
  sdl="$(fetch_source libsdl2 "$QV_SDL_VERSION")"
  build_zlib "$zlib"
  build_cmake_lib libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_INCLUDE_DIR="$QV_WEB_PREFIX/include" -DZLIB_LIBRARY="$QV_WEB_PREFIX/lib/libz.a" \
    -DM_LIBRARY=""
  # One thread: without cross-origin isolation a page has no shared memory for more.
  build_cmake_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF
  touch "$QV_WEB_CACHE/complete"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  web_deps_install "${1:-}"
  web_deps_env
  web_deps_build
  echo "QV_WEB_CACHE=$QV_WEB_CACHE"
fi
