#!/usr/bin/env bash
# `remove_duplicate_files` through kestrune-invoke against `jdupes -d -N` on the same folder:
# FILES files of 50-150 kB, every tenth a copy of an earlier one. Before each run the folder is
# restored from a template (not timed; the page cache stays warm for both). Each round runs
# both, in random order; medians. Not part of CI; needs jdupes (apt-get install -y jdupes).
# Usage: bench/duplicates_bench.sh [FILES] [ROUNDS]   (defaults 5000 and 9)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
files=${1:-5000}
rounds=${2:-9}
work=${TMPDIR:-/tmp}/kestrune-bench-duplicates
command -v jdupes >/dev/null || { echo "jdupes is not installed"; exit 1; }
cmake --build "$root/build" --target kestrune-invoke -j3 >/dev/null
mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data DATABASE_URL=$work/catalogue.sqlite

template=$work/template-$files
if [[ ! -d $template ]]; then
  mkdir -p "$template"
  for i in $(seq 0 $((files - 1))); do
    if (( i % 10 == 9 )); then
      cp "$template/file-$(( RANDOM % i )).bin" "$template/file-$i.bin"
    else
      head -c $(( 50000 + (RANDOM * 32768 + RANDOM) % 100000 )) /dev/urandom >"$template/file-$i.bin"
    fi
  done
fi
expected=$(( files - $(find "$template" -type f -exec sha256sum {} + | cut -c1-64 | sort -u | wc -l) ))

now() { date +%s%N; }
restore() { rm -rf "$work/run"; cp -r "$template" "$work/run"; cat "$work/run"/* >/dev/null; }
removed() { echo $(( files - $(ls "$work/run" | wc -l) )); }
ours=() theirs=() empty=() ours_removed=0 theirs_removed=0
mkdir -p "$work/empty"
# The same program on an empty folder: its start-up, the part of its time that is not the work.
run_empty() {
  local start=$(now)
  "$bin/kestrune-invoke" remove_duplicate_files "{\"input_folder\": \"$work/empty\"}" >/dev/null
  empty+=($(( ($(now) - start) / 1000 )))
}
run_ours() {
  restore
  local start=$(now)
  "$bin/kestrune-invoke" remove_duplicate_files "{\"input_folder\": \"$work/run\"}" >/dev/null
  ours+=($(( ($(now) - start) / 1000 ))) && ours_removed=$(removed)
}
run_jdupes() {
  restore
  local start=$(now)
  jdupes -q -d -N "$work/run" >/dev/null
  theirs+=($(( ($(now) - start) / 1000 ))) && theirs_removed=$(removed)
}
for _ in $(seq "$rounds"); do
  if (( RANDOM % 2 )); then run_ours; run_jdupes; else run_jdupes; run_ours; fi
  run_empty
done
median_ms() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
a=$(median_ms "${ours[@]}") b=$(median_ms "${theirs[@]}") c=$(median_ms "${empty[@]}")
echo "$files files ($(du -sm "$template" | cut -f1) MB, $expected copies), $rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "kestrune remove_duplicate_files:  $a ms   ($ours_removed removed)"
echo "jdupes -d -N:                     $b ms   ($theirs_removed removed)"
echo "kestrune on an empty folder:      $c ms   (start-up)"
awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
  printf "ratio:                            %.2fx (%.2fx without the start-up)\n", a / b, (a - c) / b }'
