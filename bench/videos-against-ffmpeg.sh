#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# qvelor-render --video of one project against the ffmpeg command line encoding the same
# frames, in the same order 1 ... N ... 2 at the same rate, with the encoder settings the
# renderer uses (a key frame every 2 s; the command line keeps its own defaults for threads and
# look-ahead): wall time, peak and size of each. The renderer's time includes computing the frames.
# Usage: bench/videos-against-ffmpeg.sh BUILD_DIR PROJECT.qvx [ROUNDS] [EXTENSION ...]
# Projects: `build/bench/render-ratios 1 --keep` leaves three in /tmp/qvrNNN.
set -euo pipefail
build=$1 project=$2 rounds=${3:-3}
shift $(($# < 3 ? $# : 3))
extensions=("$@")
((${#extensions[@]} > 0)) || extensions=(webm mp4 avif webp)
render=$build/tools/qvelor-render
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-video-vs.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
timed() {  # COMMAND...: milliseconds and peak KB of one whole run
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/t" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(cat "$work/t")"
}
encoder() {  # EXTENSION: the ffmpeg options of the renderer's encoder for it
  case $1 in
    webm) echo "-g 20 -c:v libvpx-vp9 -b:v 0 -crf 28 -deadline good -cpu-used 4 -row-mt 1 -pix_fmt yuv420p" ;;
    mp4) echo "-g 20 -c:v libx264 -crf 18 -preset medium -pix_fmt yuv420p -movflags +faststart" ;;
    avif) echo "-g 20 -c:v libsvtav1 -crf 35 -preset 8 -pix_fmt yuv420p" ;;
    webp) echo "-c:v libwebp_anim -lossless 0 -quality 75 -loop 0" ;;
    apng) echo "-c:v apng -pred mixed -plays 0" ;;
  esac
}

mkdir "$work/frames" "$work/seq"
"$render" "$project" -o "$work/frames" --quiet
n=$(ls "$work/frames"/frame*.bmp | wc -l) i=0
for k in $(seq 1 "$n") $(seq $((n - 1)) -1 2); do
  ln -s "$work/frames/$(printf 'frame%02d.bmp' "$k")" "$work/seq/$(printf 's%03d.bmp' $i)"
  i=$((i + 1))
done
printf '| format | qvelor-render | peak | size | ffmpeg command line | peak | size |\n|---|---|---|---|---|---|---|\n'
for ext in "${extensions[@]}"; do
  ours=() theirs=() ourPeak=0 theirPeak=0
  for ((r = 0; r < rounds; r++)); do
    read -r ms kb < <(timed "$render" "$project" --video "$work/q.$ext" --quiet)
    ours+=("$ms"); ((kb > ourPeak)) && ourPeak=$kb
    # shellcheck disable=SC2046
    read -r ms kb < <(timed ffmpeg -v error -y -framerate 10 -i "$work/seq/s%03d.bmp" $(encoder "$ext") "$work/f.$ext")
    theirs+=("$ms"); ((kb > theirPeak)) && theirPeak=$kb
  done
  printf '| %s | %s ms | %s MB | %s KB | %s ms | %s MB | %s KB |\n' "$ext" \
    "$(printf '%s\n' "${ours[@]}" | median)" $((ourPeak / 1024)) $(($(stat -c %s "$work/q.$ext") / 1024)) \
    "$(printf '%s\n' "${theirs[@]}" | median)" $((theirPeak / 1024)) $(($(stat -c %s "$work/f.$ext") / 1024))
done
