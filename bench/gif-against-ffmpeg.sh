#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qvelor-render --gif of one project against its frames-only render (time) and against
# ffmpeg's palettegen/paletteuse GIF of the same frames in the same order 1 ... N ... 2 at the
# same delay (size and PSNR, both GIFs decoded and composited by bench/gif-quality).
# Usage: bench/gif-against-ffmpeg.sh BUILD_DIR PROJECT.qvx [ROUNDS] [extra qvelor-render options]
# Projects: `build/bench/render-ratios 1 --keep` leaves three in /tmp/qvrNNN.
set -euo pipefail
build=$1 project=$2 rounds=${3:-5}
shift $(($# < 3 ? $# : 3))
render=$build/tools/qvelor-render quality=$build/bench/gif-quality
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-gif-vs.XXXXXX")
trap 'rm -rf "$work"' EXIT
shm=$work
[ -d /dev/shm ] && shm=$(mktemp -d /dev/shm/qv-gif-vs.XXXXXX) && trap 'rm -rf "$work" "$shm"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# Milliseconds of one whole run, and its peak resident size in KB.
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cat "$work/t")"
}

frames=() gif=() peak=0
for ((i = 0; i < rounds; i++)); do
  frames+=("$(timed "$render" "$project" -o "$shm" --quiet | cut -d' ' -f1)")
  read -r s kb < <(timed "$render" "$project" --gif "$shm/q.gif" --quiet "$@")
  gif+=("$s")
  ((kb > peak)) && peak=$kb
done
f=$(printf '%s\n' "${frames[@]}" | median) g=$(printf '%s\n' "${gif[@]}" | median)
echo "frames only ${f} ms, --gif ${g} ms ($(awk -v g="$g" -v f="$f" 'BEGIN {printf "%.1f", g / f}') x), peak $((peak / 1024)) MB"

mkdir "$work/seq"
n=$(ls "$shm"/frame*.bmp | wc -l) i=0
for k in $(seq 1 "$n") $(seq $((n - 1)) -1 2); do
  ln -s "$shm/$(printf 'frame%02d.bmp' "$k")" "$work/seq/$(printf 's%03d.bmp' $i)"
  i=$((i + 1))
done
ffmpeg -v error -y -framerate 10 -i "$work/seq/s%03d.bmp" \
  -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse" "$work/ffmpeg.gif"
"$quality" "$shm/q.gif" "$shm"
"$quality" "$work/ffmpeg.gif" "$shm"
