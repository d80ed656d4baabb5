#!/usr/bin/env bash
# Opens build/bin/kestrune in a virtual X display and checks that the window shows the
# interface: a screenshot of the screen must not be one flat colour, and must differ from
# the empty display's screenshot. Runs on a fresh database and application data directory.
# Skips, saying why, while the desktop program is not built.
set -euo pipefail
cd "$(dirname "$0")/.."

app=build/bin/kestrune
if [[ ! -x $app ]]; then
  echo "Skipping the desktop smoke test: $app is not built yet."
  exit 0
fi
for tool in xvfb-run import identify; do
  command -v "$tool" >/dev/null || { echo "desktop smoke test: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs inside the virtual display: start the program, wait for a non-blank screen, stop it.
set -uo pipefail
app=$1 work=$2
source tests/stop_program.sh
import -window root "$work/empty.png"
"$app" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
ok=1
for _ in $(seq 1 60); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || { echo "kestrune exited early" >&2; break; }
  import -window root "$work/shot.png" 2>/dev/null || continue
  spread=$(identify -format '%[fx:standard_deviation]' "$work/shot.png")
  if awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' && ! cmp -s "$work/empty.png" "$work/shot.png"; then
    ok=0
    break
  fi
done
stop_program "$pid"
exit $ok
INSIDE
chmod +x "$work/inside.sh"

if XDG_DATA_HOME="$work/data" DATABASE_URL="$work/kestrune.sqlite" \
   xvfb-run -a -s "-screen 0 1400x900x24" "$work/inside.sh" "$PWD/$app" "$work"; then
  echo "Desktop smoke test: the window shows the interface."
else
  echo "Desktop smoke test failed: the screen stayed blank. Program output:" >&2
  cat "$work/stdout.txt" "$work/stderr.txt" >&2 || true
  exit 1
fi
