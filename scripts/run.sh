#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrune.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -x build/bin/kestrune ]]; then
  exec build/bin/kestrune
fi
echo "The desktop window is not built yet: preparing the catalogue database only."
exec build/bin/kestrune-invoke --migrate
