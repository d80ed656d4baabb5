#!/usr/bin/env bash
# `remove_duplicate_files` through kestrune-invoke against `jdupes -d -N` on the same folder:
# FILES files of 50-150 kB, every tenth a copy of an earlier one. Before each run the folder is
# restored from a template (not timed; the page cache stays warm for both). Each round runs
# both on one core (taskset -c 0) and on every core, the four runs in random order; medians.
# Not part of CI; needs jdupes (apt-get install -y jdupes). With BEFORE_BIN=DIR,
# DIR/kestrune-invoke (an earlier build) runs the same command in each round as well.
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
all_cores=0-$(( $(nproc) - 1 ))
declare -A times removed_by
mkdir -p "$work/empty"
# One timed run: $1 is the label (ours or jdupes), $2 the cores it may use.
run() {
  local what=$1 cores=$2 start
  if [[ $what == empty ]]; then
    start=$(now)
    taskset -c "$cores" "$bin/kestrune-invoke" remove_duplicate_files \
      "{\"input_folder\": \"$work/empty\"}" >/dev/null
  else
    restore
    start=$(now)
    if [[ $what == ours || $what == before ]]; then
      local program=$bin/kestrune-invoke
      [[ $what == ours ]] || program=$BEFORE_BIN/kestrune-invoke
      taskset -c "$cores" "$program" remove_duplicate_files \
        "{\"input_folder\": \"$work/run\"}" >/dev/null
    else
      taskset -c "$cores" jdupes -q -d -N "$work/run" >/dev/null
    fi
  fi
  times[$what@$cores]+="$(( ($(now) - start) / 1000 )) "
  [[ $what == empty ]] || removed_by[$what]=$(removed)
}
for _ in $(seq "$rounds"); do
  for job in $(printf '%s\n' ours@0 jdupes@0 empty@0 "ours@$all_cores" "jdupes@$all_cores" \
               "empty@$all_cores" ${BEFORE_BIN:+before@0 "before@$all_cores"} | shuf); do
    run "${job%@*}" "${job#*@}"
  done
done
median_ms() { printf '%s\n' $1 | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
echo "$files files ($(du -sm "$template" | cut -f1) MB, $expected copies), $rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "removed: kestrune ${removed_by[ours]}, jdupes ${removed_by[jdupes]}"
for cores in 0 "$all_cores"; do
  a=$(median_ms "${times[ours@$cores]}") b=$(median_ms "${times[jdupes@$cores]}")
  c=$(median_ms "${times[empty@$cores]}")
  label=$([[ $cores == 0 ]] && echo "one core" || echo "$(nproc) cores")
  echo "$label:"
  echo "  kestrune remove_duplicate_files:  $a ms"
  echo "  jdupes -d -N:                     $b ms"
  echo "  kestrune on an empty folder:      $c ms   (start-up)"
  [[ -z ${BEFORE_BIN:-} ]] || echo "  earlier build:                    $(median_ms "${times[before@$cores]}") ms"
  awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
    printf "  ratio:                            %.2fx (%.2fx without the start-up)\n", a / b, (a - c) / b }'
done
