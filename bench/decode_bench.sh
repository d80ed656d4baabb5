#!/usr/bin/env bash
# The colour report (`extract_dominant_color`, one decode to 8-bit RGBA and the palette) of a
# 4500x5400 RGBA PNG and of a JPEG of the same picture, through kestrune-invoke, ROUNDS times
# each; medians. With OTHER_BIN set to another build's bin folder (kestrune-invoke and
# kestrune-image-library.so side by side), both run in each round, in turn, for a comparison.
# Not part of CI; the pictures are made once with ImageMagick's convert.
# Usage: [OTHER_BIN=dir] bench/decode_bench.sh [ROUNDS]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
work=${TMPDIR:-/tmp}/kestrune-bench-decode
mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data DATABASE_URL=$work/catalogue.sqlite
if [[ ! -f $work/design.png ]]; then
  convert -size 4500x5400 plasma:fractal -blur 0x1 -depth 8 -alpha on "$work/design.png"
  convert "$work/design.png" -quality 90 "$work/design.jpg"
fi

bins=("$root/build/bin")
[[ -n ${OTHER_BIN:-} ]] && bins+=("$OTHER_BIN")
declare -A times
for _ in $(seq "$rounds"); do
  for bin in "${bins[@]}"; do
    for picture in design.png design.jpg; do
      start=$(date +%s%N)
      "$bin/kestrune-invoke" extract_dominant_color "{\"image_path\":\"$work/$picture\"}" \
        >/dev/null 2>&1
      times["$bin $picture"]+="$(( ($(date +%s%N) - start) / 1000000 )) "
    done
  done
done
for key in "${!times[@]}"; do
  median=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$key: median ${median} ms (runs ${times[$key]% })"
done | sort
