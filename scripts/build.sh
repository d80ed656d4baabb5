#!/usr/bin/env bash
# Builds the web interface into web/dist, then configures and builds everything into build/
# (programs in build/bin/). The programs embed web/dist, so the interface comes first.
set -euo pipefail
cd "$(dirname "$0")/.."

# Dependencies are installed again only when node_modules is missing or the lockfile changed.
(
  cd web
  lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
  stamp=node_modules/.kestrune-lock-sum
  if [[ ! -d node_modules || ! -f $stamp || $(cat "$stamp") != "$lock_sum" ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    echo "$lock_sum" >"$stamp"
  fi
  npm run --silent build
)

# KESTRUNE_JOBS sets how many jobs build (and test) at once; every processor by default.
# Warnings are errors in CI only (CI=true), so a newer compiler's new warnings never stop a
# user's build.
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_WERROR="$werror" >/dev/null
cmake --build build -j "${KESTRUNE_JOBS:-$(nproc)}"
