#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the syncs of whole-file saves cost: two renderers (one built without them, one with)
# take turns on the same project and outputs, ROUNDS times, each into a fresh folder beside
# the project; the median wall time of each, in milliseconds.
#   bench/sync-cost.sh RENDERER_A RENDERER_B PROJECT [ROUNDS]
set -euo pipefail
a="$1" b="$2" project="$3" rounds="${4:-11}"
work="$(dirname "$project")/sync-cost.$$"
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
run() {  # RENDERER ARGS...: the wall time in ms of one run into an empty folder
  local renderer="$1"; shift
  rm -rf "$work"; mkdir -p "$work"
  local start end
  start=$(date +%s%N)
  "$renderer" "$project" "$@" --quiet
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
for outputs in "-o $work" "--gif $work/a.gif" "--sheet $work/s.png"; do
  : >"$work.a"; : >"$work.b"
  for ((i = 0; i < rounds; i++)); do
    # shellcheck disable=SC2086
    run "$a" $outputs >>"$work.a"
    # shellcheck disable=SC2086
    run "$b" $outputs >>"$work.b"
  done
  printf '%-28s A %5s ms   B %5s ms\n' "${outputs/$work/DIR}" "$(median <"$work.a")" "$(median <"$work.b")"
  rm -f "$work.a" "$work.b"
done
