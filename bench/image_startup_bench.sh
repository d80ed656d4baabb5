#!/usr/bin/env bash
# Start-up of an image command: `kestrune-invoke extract_dominant_color` on an 8 x 8 PNG against
# ImageMagick's `identify` on the same file, with `get_design` (a command that opens no image)
# beside them. Each round runs the three in random order; medians of wall time from spawn to
# exit, and of CPU time (user + system), which moves less on a busy machine. Not part of CI;
# needs ImageMagick (apt-get install -y imagemagick).
# Usage: bench/image_startup_bench.sh [ROUNDS]   (default 41)
# With BEFORE_BIN=DIR, DIR/kestrune-invoke (an earlier build, with its modules beside it) runs
# the same image command in each round as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-41}
work=${TMPDIR:-/tmp}/kestrune-bench-image-startup
rm -rf "$work" && mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data DATABASE_URL=$work/catalogue.sqlite
command -v identify >/dev/null || { echo "ImageMagick is not installed"; exit 1; }
cmake --build "$root/build" --target kestrune-invoke kestrune-image-library -j3 >/dev/null
"$bin/kestrune-invoke" --migrate >/dev/null
convert -size 8x8 xc:red "$work/red.png"

declare -A wall cpu
TIMEFORMAT='%3R %3U %3S'
# One timed run of the command after the label: wall, and user + system time, in microseconds.
run() {
  local label=$1 real user sys
  shift
  read -r real user sys < <({ time "$@" >/dev/null 2>&1; } 2>&1)
  wall[$label]+="$(awk -v r="$real" 'BEGIN { print int(r * 1000000) }') "
  cpu[$label]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { print int((u + s) * 1000000) }') "
}
image='{"image_path": "'"$work/red.png"'"}'
for _ in $(seq "$rounds"); do
  for job in $(printf '%s\n' image identify design ${BEFORE_BIN:+before} | shuf); do
    case $job in
      image) run image "$bin/kestrune-invoke" extract_dominant_color "$image" ;;
      identify) run identify identify "$work/red.png" ;;
      design) run design "$bin/kestrune-invoke" get_design '{"design_id":1}' ;;
      before) run before "$BEFORE_BIN/kestrune-invoke" extract_dominant_color "$image" ;;
    esac
  done
done
median_ms() { printf '%s\n' $1 | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
echo "$rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %10s %10s\n' "" "wall" "cpu"
for label in image identify design ${BEFORE_BIN:+before}; do
  case $label in
    image) name="kestrune-invoke extract_dominant_color:" ;;
    identify) name="identify (same 8 x 8 PNG):" ;;
    design) name="kestrune-invoke get_design (no image):" ;;
    before) name="the same image command, earlier build:" ;;
  esac
  printf '%-44s %7s ms %7s ms\n' "$name" "$(median_ms "${wall[$label]}")" "$(median_ms "${cpu[$label]}")"
done
awk -v a="$(median_ms "${wall[image]}")" -v b="$(median_ms "${wall[identify]}")" 'BEGIN {
  printf "ratio (wall):                                %.2fx identify (target at most 2x)\n", a / b }'
