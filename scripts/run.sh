#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrune in its desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display: Kestrune needs a desktop session (or run it under xvfb-run)." >&2
  echo "Preparing the catalogue database only." >&2
  exec build/bin/kestrune-invoke --migrate
fi
exec build/bin/kestrune
