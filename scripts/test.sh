#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds twice (normal, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; then builds the fuzz
# targets with clang and runs each for 30 seconds; last the web build (scripts/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
jobs="$(nproc)"
status=0
run_build() {
  local dir="$1"; shift
  echo "== build $dir" >&2
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== tests $dir" >&2
  (cd "$dir" && ctest --output-on-failure -j"$jobs") || status=1
}
run_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=ON -DQV_BENCH=ON -DQV_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON -DQV_BENCH=OFF -DQV_WERROR=ON
# The Release build is what users build; GCC's -O3 warns where -O2 does not, so it is built
# (not tested again) with warnings as errors.
echo "== build build-release" >&2
{ cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON >/dev/null &&
  cmake --build build-release -j"$jobs"; } || status=1
echo "== fuzz" >&2
bash scripts/fuzz.sh 30 || status=1
# The web build against the normal build: screen tests and the engine's reference comparison
# under node, the page's session in chromium. Its C libraries are built once into a cache.
echo "== web" >&2
bash scripts/web-test.sh build || status=1
exit $status
