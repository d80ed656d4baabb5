#!/usr/bin/env bash
# The benchmark figures to take on a quiet machine, one benchmark after the other. Each runs its
# contenders interleaved (every contender once per round, in random order) and prints medians:
#   the home dashboard's 600 counts: in-process against the sqlite3 shell's same counts, and
#     over the desktop bridge in the real window (under xvfb-run)
#   a folder's 500 products and the tag search through kestrune-invoke against sqlite3 -json
#   an image command's start-up against ImageMagick's identify
#   mockups and design resizing (PNG size and speed) against ImageMagick
#   duplicate removal against jdupes
# With OLD_BIN (a build/bin folder of an earlier build, with its modules beside its programs),
# that build runs as a third contender wherever it can: the process-level benchmarks run its
# kestrune-invoke in the same rounds; the in-process dashboard runs its kestrune-bench-catalogue,
# when it has one, just after ours (a program of its own cannot share our rounds).
# Meant to take under 15 minutes on a quiet 8-core machine once the generated inputs exist (the
# first run makes them: a 100,000-product catalogue, designs and photos under $TMPDIR); the
# rounds of each benchmark are the knob if it does not. Not part of CI; needs sqlite3,
# ImageMagick, jdupes, xvfb-run and the built web interface (scripts/build.sh).
# Usage: bench/quiet_figures.sh [OLD_BIN]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
old=${1:-}
if [[ -n $old ]]; then
  old=$(cd "$old" && pwd)
  [[ -x $old/kestrune-invoke ]] || { echo "$old has no kestrune-invoke"; exit 1; }
fi
for tool in sqlite3 identify convert jdupes xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
started=$(date +%s)
load() { cut -d' ' -f1-3 /proc/loadavg; }
section() { echo; echo "== $1  ($(( $(date +%s) - started )) s in, load $(load))"; }
# A benchmark that fails says so, and the next one runs.
failed=()
run() { "$@" || { failed+=("$*"); echo "FAILED: $*"; }; }

echo "quiet figures: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load at start $(load)"
echo "build: $(git -C "$root" rev-parse --short HEAD)${old:+, earlier build: $old}"
cmake --build "$root/build" -j3 --target kestrune-invoke kestrune-image-library kestrune-http \
  kestrune-bench-catalogue kestrune-bench-bridge kestrune-bench-mockups kestrune-bench-images \
  >/dev/null

work=${TMPDIR:-/tmp}/kestrune-bench-catalogue
catalogue=$work/catalogue-100000.sqlite
mkdir -p "$work/data"
if [[ ! -f $catalogue ]]; then
  "$root/bench/make_catalogue.sh" "$catalogue" 100000 "$bin/kestrune-invoke" >/dev/null
fi

section "Home dashboard, 600 counts, in-process against the sqlite3 shell (11 rounds)"
XDG_DATA_HOME=$work/data run "$bin/kestrune-bench-catalogue" dashboard "$catalogue" |
  grep -v '^load'
if [[ -n $old && -x $old/kestrune-bench-catalogue ]]; then
  echo "earlier build:"
  XDG_DATA_HOME=$work/data run "$old/kestrune-bench-catalogue" dashboard "$catalogue" |
    grep -v '^load'
fi

section "Home dashboard, 600 counts over the desktop bridge (7 rounds)"
run "$root/bench/bridge_bench.sh" 7 | grep -v '^load'

section "A folder's 500 products and the tag search through kestrune-invoke (21 rounds)"
BEFORE_BIN=$old run "$root/bench/invoke_search_bench.sh" 21

section "Image command start-up against identify (41 rounds)"
BEFORE_BIN=$old run "$root/bench/image_startup_bench.sh" 41

section "Mockups against ImageMagick (3 rounds)"
run python3 "$root/bench/mockups_bench.py" --rounds 3 ${old:+--old "$old"}

section "Design resizing, PNG size and speed, against ImageMagick (3 rounds)"
run python3 "$root/bench/png_bench.py" --rounds 3 ${old:+--old "$old"}

section "Duplicate removal against jdupes (5,000 files, 5 rounds)"
BEFORE_BIN=$old run "$root/bench/duplicates_bench.sh" 5000 5

echo
echo "done in $(( $(date +%s) - started )) s, load at end $(load)"
if ((${#failed[@]})); then
  printf 'failed: %s\n' "${failed[@]}"
  exit 1
fi
