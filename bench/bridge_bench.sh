#!/usr/bin/env bash
# The desktop bridge's cost per call: kestrune-bench-bridge in a virtual X display, on the
# generated catalogue of the catalogue benchmarks (bench/make_catalogue.sh, 200 folders). See
# bench/bridge_bench.cpp for the measures. Not part of CI; needs xvfb-run and the built web
# interface (scripts/build.sh builds it).
# Usage: bench/bridge_bench.sh [ROUNDS] [PRODUCTS]   (defaults 11 and 100000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
rounds=${1:-11}
n=${2:-100000}
work=${TMPDIR:-/tmp}/kestrune-bench-catalogue
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 1; }
cmake --build "$root/build" --target kestrune-invoke kestrune-bench-bridge -j3 >/dev/null
catalogue=$work/catalogue-$n.sqlite
mkdir -p "$work"
if [[ ! -f $catalogue ]]; then
  "$root/bench/make_catalogue.sh" "$catalogue" "$n" "$bin/kestrune-invoke" >/dev/null
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME=$data KESTRUNE_HARDWARE_ACCELERATION=never \
  xvfb-run -a -s "-screen 0 1400x900x24" "$bin/kestrune-bench-bridge" "$catalogue" "$data" "$rounds"
