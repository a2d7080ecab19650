#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the program (arguments are passed on, e.g. 800x600).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The programs alone: the tests and benchmarks are scripts/test.sh's.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/qvelor "$@"
