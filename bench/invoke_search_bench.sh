#!/usr/bin/env bash
# A folder's 500 products and the tag search as whole `kestrune-invoke` runs (start-up and
# catalogue preparation included) against the sqlite3 shell printing the same statements with
# -json (its own start-up included), on the generated catalogue of the catalogue benchmarks.
# Each round runs every contender once in random order; medians of wall time. Not part of CI.
# With BEFORE_BIN=DIR, DIR/kestrune-invoke (an earlier build) runs both commands as well.
# Usage: bench/invoke_search_bench.sh [ROUNDS] [PRODUCTS]   (defaults 21 and 100000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-21}
n=${2:-100000}
work=${TMPDIR:-/tmp}/kestrune-bench-catalogue
mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data
cmake --build "$root/build" --target kestrune-invoke -j3 >/dev/null
catalogue=$work/catalogue-$n.sqlite
if [[ ! -f $catalogue ]]; then
  "$root/bench/make_catalogue.sh" "$catalogue" "$n" "$bin/kestrune-invoke" >/dev/null
fi
export DATABASE_URL=$catalogue

folder_args='{"import_process_id": 100}'
folder_sql="SELECT p.* FROM products p JOIN product_import_processes l ON p.id = l.product_id
            WHERE l.import_process_id = 100 ORDER BY l.product_id DESC;
            SELECT id, product_id, url, is_featured FROM images WHERE product_id IN
            (SELECT product_id FROM product_import_processes WHERE import_process_id = 100)"
tags_args='{"search_term": "", "from_created_at": "", "tag_ids": [3, 7]}'
# The statement the command runs, with its values written in.
tags_sql="SELECT p.* FROM product_tags AS t CROSS JOIN products AS p ON p.id = t.product_id
          CROSS JOIN products_fts AS f ON p.id = f.rowid WHERE p.created_at >= ''
          AND (t.tag_id = 3 OR t.tag_id = 7) ORDER BY p.created_at DESC"

declare -A wall
now() { date +%s%N; }
run() {
  local label=$1 start
  shift
  start=$(now)
  "$@" >/dev/null
  wall[$label]+="$(( ($(now) - start) / 1000 )) "
}
for _ in $(seq "$rounds"); do
  for job in $(printf '%s\n' folder-ours folder-shell tags-ours tags-shell \
               ${BEFORE_BIN:+folder-before tags-before} | shuf); do
    case $job in
      folder-ours) run "$job" "$bin/kestrune-invoke" get_products_by_import_process "$folder_args" ;;
      folder-shell) run "$job" sqlite3 -json "$catalogue" "$folder_sql" ;;
      folder-before) run "$job" "$BEFORE_BIN/kestrune-invoke" get_products_by_import_process "$folder_args" ;;
      tags-ours) run "$job" "$bin/kestrune-invoke" query_products "$tags_args" ;;
      tags-shell) run "$job" sqlite3 -json "$catalogue" "$tags_sql" ;;
      tags-before) run "$job" "$BEFORE_BIN/kestrune-invoke" query_products "$tags_args" ;;
    esac
  done
done
median_ms() { printf '%s\n' $1 | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'; }
answer_bytes() { "$bin/kestrune-invoke" "$@" | tail -1 | wc -c; }
echo "catalogue: $n products, $rounds rounds, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for what in folder tags; do
  args_var=${what}_args
  name=$([[ $what == folder ]] && echo get_products_by_import_process || echo query_products)
  a=$(median_ms "${wall[$what-ours]}") b=$(median_ms "${wall[$what-shell]}")
  echo "$name ($what, answer of $(answer_bytes "$name" "${!args_var}") bytes):"
  echo "  kestrune-invoke:           $a ms"
  echo "  sqlite3 -json:             $b ms"
  [[ -z ${BEFORE_BIN:-} ]] || echo "  earlier build:             $(median_ms "${wall[$what-before]}") ms"
  awk -v a="$a" -v b="$b" 'BEGIN { printf "  ratio:                     %.2fx (target at most 1.2x)\n", a / b }'
done
