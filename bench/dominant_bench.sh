#!/usr/bin/env bash
# The colour report of one 1000x1200 RGBA design (the textured design of
# `kestrune-bench-images --make`): `kestrune-invoke extract_dominant_color` against ImageMagick's
# `convert IN -thumbnail 200x +dither -colors 16 -format %c histogram:info:-` on the same file.
# Each round runs every contender once, in random order; medians of wall and CPU time (user +
# system). With BEFORE_BIN=DIR, DIR/kestrune-invoke (an earlier build, its modules beside it)
# runs in each round as well. Not part of CI; needs ImageMagick.
# Usage: [BEFORE_BIN=DIR] bench/dominant_bench.sh [ROUNDS]   (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-21}
work=${TMPDIR:-/tmp}/kestrune-bench-dominant
mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data DATABASE_URL=$work/catalogue.sqlite
design=$work/design/design-0.png
[[ -f $design ]] || "$bin/kestrune-bench-images" --make textured 1 1000 1200 "$work/design"
args="{\"image_path\":\"$design\"}"

declare -A wall cpu
# One timed run of contender $1; wall and CPU time in ms.
run() {
  local what=$1 out
  case $what in
    ours) out=$( { /usr/bin/time -f '%e %U %S' "$bin/kestrune-invoke" extract_dominant_color "$args" >/dev/null; } 2>&1 ) ;;
    before) out=$( { /usr/bin/time -f '%e %U %S' "$BEFORE_BIN/kestrune-invoke" extract_dominant_color "$args" >/dev/null; } 2>&1 ) ;;
    convert) out=$( { /usr/bin/time -f '%e %U %S' convert "$design" -thumbnail 200x +dither -colors 16 -format %c histogram:info:- >/dev/null; } 2>&1 ) ;;
  esac
  out=$(tail -1 <<<"$out")
  read -r e u s <<<"$out"
  wall[$what]+="$(awk -v e="$e" 'BEGIN { printf "%d", e * 1000 }') "
  cpu[$what]+="$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }') "
}
echo "$rounds rounds, $(nproc) cores, load at start $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$rounds"); do
  for what in $(printf '%s\n' ours convert ${BEFORE_BIN:+before} | shuf); do run "$what"; done
done
median() { printf '%s\n' $1 | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
echo "load at end $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-48s %9s %9s\n' "" "wall ms" "cpu ms"
for what in ours convert ${BEFORE_BIN:+before}; do
  label=$(case $what in ours) echo "kestrune-invoke extract_dominant_color";; convert) echo "convert -thumbnail 200x ... histogram:info:-";; before) echo "the same command, earlier build";; esac)
  printf '%-48s %9s %9s\n' "$label" "$(median "${wall[$what]}")" "$(median "${cpu[$what]}")"
done
awk -v a="$(median "${wall[ours]}")" -v b="$(median "${wall[convert]}")" \
  -v c="$(median "${cpu[ours]}")" -v d="$(median "${cpu[convert]}")" \
  'BEGIN { printf "ratio to convert: wall %.2fx, cpu %.2fx\n", a / b, c / d }'
