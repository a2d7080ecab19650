#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The wasm program under node, called as the native program is (the tests run it in its place).
# QV_WEB_BUILD names the web build's folder (default: build-web beside this folder).
here="$(cd "$(dirname "$0")" && pwd)"
exec node --no-experimental-fetch "${QV_WEB_BUILD:-$here/../build-web}/qvelor-node.js" "$@"
