#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30) over a copy of its corpus and its saved findings, so
# the tree is not changed. Fails on any finding; the input that caused it is kept in
# BUILD/fuzz-findings/ and belongs, once mended, into fuzz/regressions/TARGET/.
#   bash scripts/fuzz.sh [SECONDS]        (QV_FUZZ_BUILD names the build folder, default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi
build="${QV_FUZZ_BUILD:-build-fuzz}"
jobs="$(nproc)"
echo "== build $build (clang, libFuzzer)" >&2
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_SANITIZE=ON \
  -DQV_BENCH=OFF -DQV_WERROR=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz-findings"
mkdir -p "$findings"

# One target: its own corpus copy, its own temporary folder, its findings kept apart.
run_target() {
  local binary="$1" name
  name="$(basename "$binary")"
  name="${name#fuzz_}"
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/tmp" "$dir/artifacts"
  cp -r "fuzz/corpus/$name/." "$dir/corpus/" 2>/dev/null || true
  # A command line or a record is short; a picture is not: a 640 x 480 bitmap is 900 KB.
  # The importer's loaders are held to the tool's memory budget: a decompression bomb that
  # gets past it is a finding.
  # AddressSanitizer's quarantine of freed memory (256 MB by default) would count against that
  # budget, so those targets keep a smaller one.
  local max_len=4096 limits=() asan=abort_on_error=1:detect_leaks=1
  case "$name" in bmp | import | import_file) max_len=1048576 ;; esac
  case "$name" in import | import_file) limits=(-rss_limit_mb=512) asan="$asan:quarantine_size_mb=32" ;; esac
  local inputs=("$dir/corpus")
  [ -d "fuzz/regressions/$name" ] && inputs+=("fuzz/regressions/$name")
  if TMPDIR="$dir/tmp" ASAN_OPTIONS="$asan" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$binary" -max_total_time="$seconds" -timeout=25 -max_len="$max_len" "${limits[@]}" -print_final_stats=1 \
       -artifact_prefix="$dir/artifacts/" "${inputs[@]}" >"$dir/log" 2>&1; then
    echo "fuzz $name: $(grep -E '^stat::number_of_executed_units' "$dir/log" | awk '{print $2}') runs, no finding" >&2
    return 0
  fi
  echo "fuzz $name: FINDING" >&2
  tail -n 60 "$dir/log" >&2
  cp "$dir"/artifacts/* "$findings/" 2>/dev/null || true
  echo "fuzz $name: the input is in $findings/" >&2
  return 1
}

status=0
pids=()
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] && [ -f "$binary" ] || continue
  run_target "$binary" &
  pids+=($!)
  # No more targets at once than there are cores.
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
