#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# qvelor-render's wasm build under node, called as the native tool is (the engine's reference
# comparison runs it in its place). QV_WEB_BUILD names the web build's folder.
here="$(cd "$(dirname "$0")" && pwd)"
exec node --no-experimental-fetch "${QV_WEB_BUILD:-$here/../build-web}/qvelor-render-node.js" "$@"
