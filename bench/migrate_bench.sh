#!/usr/bin/env bash
# `kestrune-invoke --migrate` on a new file against restoring a dump of the same migrated file
# with the sqlite3 shell. Each round runs both, in random order; medians. Not part of CI.
# Usage: bench/migrate_bench.sh [ROUNDS]   (default 21)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-21}
work=${TMPDIR:-/tmp}/kestrune-bench-migrate
rm -rf "$work" && mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data
cmake --build "$root/build" --target kestrune-invoke -j3 >/dev/null

DATABASE_URL=$work/reference.sqlite "$bin/kestrune-invoke" --migrate >/dev/null
sqlite3 "$work/reference.sqlite" .dump >"$work/dump.sql"

now() { date +%s%N; }
ours=() shell=() again=()
run_ours() {
  local file=$work/ours-$1.sqlite start=$(now)
  DATABASE_URL=$file "$bin/kestrune-invoke" --migrate >/dev/null
  ours+=($(( ($(now) - start) / 1000 )))
}
# The same program on a file that is migrated already: its start-up and the version check.
run_again() {
  local start=$(now)
  DATABASE_URL=$work/reference.sqlite "$bin/kestrune-invoke" --migrate >/dev/null
  again+=($(( ($(now) - start) / 1000 )))
}
run_shell() {
  local file=$work/shell-$1.sqlite start=$(now)
  sqlite3 "$file" <"$work/dump.sql"
  shell+=($(( ($(now) - start) / 1000 )))
}
for i in $(seq "$rounds"); do
  if (( RANDOM % 2 )); then run_ours "$i"; run_shell "$i"; else run_shell "$i"; run_ours "$i"; fi
  run_again
done
median_ms() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
a=$(median_ms "${ours[@]}") b=$(median_ms "${shell[@]}") c=$(median_ms "${again[@]}")
same=$([[ $(sqlite3 "$work/ours-1.sqlite" .schema) == $(sqlite3 "$work/reference.sqlite" .schema) ]] && echo yes || echo NO)
echo "$rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "kestrune-invoke --migrate (new file):  $a ms   (schema as the reference: $same)"
echo "sqlite3 restore of its dump:           $b ms"
echo "kestrune-invoke --migrate (migrated):  $c ms   (start-up and the version check)"
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio:                                 %.2fx\n", a / b }'
