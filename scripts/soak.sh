#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Random sessions of the real program in the sanitizer build: N seeds from FIRST (default
# 1000; CI runs seeds 1 to 3), as many at once as there are cores. Fails when any seed
# fails; a failed seed keeps its scratch folder with its script for replaying:
#   bash scripts/soak.sh N [FIRST]        (QV_SOAK_BUILD names the build folder, default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-}"
first="${2:-1000}"
if ! [[ "$count" =~ ^[0-9]+$ && "$first" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ]; then
  echo "usage: scripts/soak.sh N [FIRST]" >&2
  exit 2
fi
build="${QV_SOAK_BUILD:-build-asan}"
jobs="$(nproc)"
echo "== build $build (sanitizers)" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build "$build" --target qvelor qv_random_session -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
seq "$first" "$((first + count - 1))" | xargs -P "$jobs" -n 1 "$build/tests/qv_random_session"
