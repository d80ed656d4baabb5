#!/usr/bin/env bash
# Runs every catalogue benchmark on generated catalogues under $TMPDIR (default /tmp) and prints
# our figure, the contender's figure and their ratio for each. Medians; not part of CI.
# Usage: bench/catalogue_bench.sh [N]   (default 100000 products; the file is generated once)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
n=${1:-100000}
work=${TMPDIR:-/tmp}/kestrune-bench-catalogue
mkdir -p "$work/data"
export XDG_DATA_HOME=$work/data
cmake --build "$root/build" --target kestrune-invoke kestrune-testhost kestrune-bench-catalogue \
  -j3 >/dev/null

catalogue=$work/catalogue-$n.sqlite
unindexed=$work/catalogue-$n-unindexed.sqlite
if [[ ! -f $catalogue ]]; then
  "$root/bench/make_catalogue.sh" "$catalogue" "$n" "$bin/kestrune-invoke" >/dev/null
fi
cp "$catalogue" "$unindexed"
sqlite3 "$unindexed" "$(sqlite3 "$unindexed" \
  "SELECT group_concat('DROP INDEX ' || name, '; ') FROM sqlite_master WHERE name LIKE 'kestrune_idx_%'")"
echo "catalogue: $n products, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

# The in-process measures; the search's own printing (term, tag ids) is left out.
for measure in tags dashboard folder dispatch; do
  "$bin/kestrune-bench-catalogue" "$measure" "$catalogue" "$unindexed" | grep -E ': |^rows'
done

now() { date +%s%N; }
# Median wall time in ms of a command run 9 times (the machine this runs on is often shared).
median_ms() {
  local times=()
  for _ in $(seq 9); do
    local start=$(now)
    "$@" >/dev/null
    times+=($(( ($(now) - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 5p | awk '{printf "%.1f", $1 / 1000}'
}
invoke() { DATABASE_URL=$catalogue "$bin/kestrune-invoke" "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
startup=$(median_ms invoke get_design '{"design_id": 1}')
echo "kestrune-invoke start-up (get_design): $startup ms, subtracted below (net)"

net() { awk -v a="$1" -v b="$startup" 'BEGIN { printf "%.1f", a - b }'; }
year_args='{"search_term": "", "from_created_at": "2024-12-31T00:00:00.000Z",
            "to_created_at": "2025-12-31T00:00:00.000Z", "tag_ids": []}'
year_sql="SELECT p.* FROM products AS p INNER JOIN products_fts AS f ON p.id = f.rowid WHERE
          p.created_at >= '2024-12-31T00:00:00.000Z' AND p.created_at <= '2025-12-31T00:00:00.000Z'
          ORDER BY p.created_at DESC"
term_args='{"search_term": "cat", "from_created_at": "", "tag_ids": []}'
term_sql="SELECT p.* FROM products AS p INNER JOIN products_fts AS f ON p.id = f.rowid WHERE
          p.created_at >= '' AND f.title MATCH 'cat' ORDER BY p.created_at DESC"
rows() { invoke query_products "$1" | tail -1 | grep -o '{"id":' | wc -l; }
for search in year term; do
  args_var=${search}_args sql_var=${search}_sql
  ours=$(net "$(median_ms invoke query_products "${!args_var}")")
  theirs=$(median_ms sqlite3 -json "$catalogue" "${!sql_var}")
  echo "query_products ($search, $(rows "${!args_var}") rows): ${ours} ms net   sqlite3 -json: ${theirs} ms   ratio $(ratio "$ours" "$theirs")x"
done
for command in get_all_products_count query_import_processes; do
  echo "$command: $(net "$(median_ms invoke "$command" '{}')") ms net (reported, no target)"
done

fresh=$work/fresh.sqlite
migrate() { rm -f "$fresh"; DATABASE_URL=$fresh "$bin/kestrune-invoke" --migrate; }
ours=$(median_ms migrate)
echo "kestrune-invoke --migrate, fresh file: $ours ms   target: 300 ms   ratio $(ratio "$ours" 300)x"

# Round trips through the test host's loopback transport, over one kept-alive connection.
info=$work/testhost.json
rm -f "$info"
DATABASE_URL=$catalogue "$bin/kestrune-testhost" --info-file "$info" &
host=$!
trap 'kill $host 2>/dev/null' EXIT
for _ in $(seq 100); do [[ -s $info ]] && break; sleep 0.1; done
url=$(sqlite3 :memory: "SELECT json_extract(readfile('$info'), '$.url')")
token=$(sqlite3 :memory: "SELECT json_extract(readfile('$info'), '$.token')")
jar=$work/cookies
curl -s -o /dev/null -c "$jar" "${url}?token=$token"
urls=()
for _ in $(seq 200); do urls+=(-o /dev/null "${url}__invoke"); done
trip=$(curl -s -b "$jar" -H 'Content-Type: application/json' \
  -d '{"cmd": "get_design", "args": {"design_id": 1}}' -w '%{time_total}\n' \
  "${urls[@]}" | sort -n | sed -n 100p | awk '{printf "%.3f", $1 * 1000}')
echo "get_design through the loopback transport: $trip ms   target: 1 ms   ratio $(ratio "$trip" 1)x"
