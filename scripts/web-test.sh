#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web build against the native one: builds build-web/ (scripts/web.sh build), then runs
# the native build's screen tests with the wasm program under node in place of the native
# program, the engine's reference comparison with qvelor-render under node, and the page's
# session in chromium, whose canvas must equal the native snapshots.
#   bash scripts/web-test.sh [NATIVE_BUILD]     (default: build, which must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build}"
[ -x "$native/qvelor" ] || { echo "web-test: no native build in $native (cmake --build it first)" >&2; exit 2; }
source scripts/web-deps.sh
web_deps_install --test
bash scripts/web.sh build

status=0
here="$(pwd)"
# Not for the node build: ending at a signal (node ends at once: the program's handlers are
# native ones) and telling a dead owner's private folder by its process id (wasm has none).
native_only='InterruptedSaves\.TheProgramEndedDuringSaveAll|PrivateFolderInTheProgram\.AFolderLeftByKill'
echo "== screen tests and reference comparison under node" >&2
(cd "$native" && QV_TEST_QVELOR="$here/web/qvelor-node.sh" QV_TEST_QVELOR_RENDER="$here/web/qvelor-render-node.sh" \
  QV_WEB_BUILD="$here/build-web" ctest -j"${QV_JOBS:-8}" --output-on-failure -E "$native_only") || status=1
echo "== page in chromium" >&2
(cd web && node browser_test.js "$here/$native/qvelor" "$here/build-web") || status=1
exit $status
