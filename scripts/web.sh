#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a web browser: installs what is missing (Debian's emscripten, node, Boost's
# headers), builds the C libraries once into a cache, builds the page into build-web/ and
# serves it at http://localhost:8080/ (PORT=N for another port).
#   bash scripts/web.sh          install, build, serve
#   bash scripts/web.sh build    install and build only
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-deps.sh
mode="${1:-serve}"
case "$mode" in serve|build) ;; *) echo "usage: bash scripts/web.sh [build]" >&2; exit 2 ;; esac

web_deps_install
web_deps_env
web_deps_build

# The page's ZIP library, from npm at the version package-lock.json pins.
# playwright-core comes along for the browser test; it downloads no browser of its own.
if [ ! -f web/node_modules/fflate/umd/index.js ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

echo "== build build-web" >&2
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DQV_WEB_PREFIX="$QV_WEB_PREFIX" >/dev/null
cmake --build build-web -j"${QV_JOBS:-8}"

if [ "$mode" = serve ]; then
  exec node web/serve.js build-web
fi
