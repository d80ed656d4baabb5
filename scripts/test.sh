#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "${KESTRUNE_JOBS:-$(nproc)}"

# The page's command map must be what the command table produces now.
generated=$(mktemp)
trap 'rm -f "$generated"' EXIT
build/bin/kestrune-commands-ts >"$generated"
if ! cmp -s "$generated" web/src/platform/commands.ts; then
  echo "web/src/platform/commands.ts is stale: regenerate it with" >&2
  echo "  build/bin/kestrune-commands-ts > web/src/platform/commands.ts" >&2
  diff -u web/src/platform/commands.ts "$generated" >&2 || true
  exit 1
fi

# The interface: lint and format checks, logic tests, then the browser suite. The browser suite
# starts the stand-in upload server on port 59978, so it runs only after ctest has finished with
# that port.
(
  cd web
  # The build checks the types only when the page's own sources changed; the tests' are
  # checked here.
  npm run --silent typecheck
  npm run --silent lint
  npm run --silent format:check
  npm run --silent test
  npm run --silent test:browser
)

# The real desktop window under a virtual display (also uses port 59978 through the upload
# server it starts, so it too runs last).
bash tests/desktop_smoke.sh
# A second start on this built checkout builds nothing again (it too starts the upload server).
bash tests/second_start.sh
