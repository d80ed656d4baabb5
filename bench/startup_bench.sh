#!/usr/bin/env bash
# Start-up of a catalogue command: `kestrune-invoke get_design` on a migrated file against
# `sqlite3 :memory: 'select 1'`. Each round runs both in random order; medians. Not part of CI.
# Usage: bench/startup_bench.sh [ROUNDS]   (default 61)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-61}
work=${TMPDIR:-/tmp}/kestrune-bench-startup
rm -rf "$work" && mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data DATABASE_URL=$work/catalogue.sqlite
cmake --build "$root/build" --target kestrune-invoke -j3 >/dev/null
"$bin/kestrune-invoke" --migrate >/dev/null

now() { date +%s%N; }
ours=() shell=()
run_ours() {
  local start=$(now)
  "$bin/kestrune-invoke" get_design '{"design_id":1}' >/dev/null
  ours+=($(( ($(now) - start) / 1000 )))
}
run_shell() {
  local start=$(now)
  sqlite3 :memory: 'select 1' >/dev/null
  shell+=($(( ($(now) - start) / 1000 )))
}
for _ in $(seq "$rounds"); do
  if (( RANDOM % 2 )); then run_ours; run_shell; else run_shell; run_ours; fi
done
median_ms() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
a=$(median_ms "${ours[@]}") b=$(median_ms "${shell[@]}")
echo "$rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "kestrune-invoke get_design:   $a ms"
echo "sqlite3 :memory: 'select 1':  $b ms"
awk -v a="$a" -v b="$b" 'BEGIN { printf "target 2 x shell + 10 ms:     %.1f ms (%s)\n", 2 * b + 10, (a <= 2 * b + 10) ? "met" : "not met" }'
