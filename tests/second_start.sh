#!/usr/bin/env bash
# Starts the application twice on a built checkout, as ./scripts/run.sh does: the second start
# must reach "Kestrune API start" without building the page again (no npm at all). Runs in a
# virtual X display on a fresh database and application data directory. Skips, saying why, while the desktop program is not built.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ! -x build/bin/kestrune ]]; then
  echo "Skipping the second start test: build/bin/kestrune is not built yet."
  exit 0
fi
command -v xvfb-run >/dev/null || { echo "second start test: xvfb-run is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/bin"

# The first start: whatever changed since the last build is built now.
bash scripts/build.sh >/dev/null

# From here on npm only writes down that it was asked for.
cat >"$work/bin/npm" <<STANDIN
#!/usr/bin/env bash
echo "npm \$*" >>"$work/npm-calls"
exit 1
STANDIN
chmod +x "$work/bin/npm"

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs inside the virtual display: start, wait for the start line, stop the program and its
# children by their ids.
set -uo pipefail
work=$1
source tests/stop_program.sh
./scripts/run.sh >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
ok=1
for _ in $(seq 1 1200); do
  if grep -q "^Kestrune API start$" "$work/stdout.txt"; then ok=0; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
stop_program "$pid"
exit $ok
INSIDE
chmod +x "$work/inside.sh"

if ! PATH="$work/bin:$PATH" XDG_DATA_HOME="$work/data" DATABASE_URL="$work/kestrune.sqlite" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$work/inside.sh" "$work"; then
  echo "Second start test failed: no \"Kestrune API start\". Output:" >&2
  cat "$work/stdout.txt" "$work/stderr.txt" >&2 || true
  exit 1
fi
if [[ -s $work/npm-calls ]]; then
  echo "Second start test failed: the second start ran npm:" >&2
  cat "$work/npm-calls" >&2
  exit 1
fi
echo "Second start test: the second start reused the build."
