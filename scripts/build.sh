#!/usr/bin/env bash
# Builds the web interface into web/dist, then configures and builds everything into build/
# (programs in build/bin/). The programs embed web/dist, so the interface comes first.
# Whatever is already built and unchanged is kept, so a second run with nothing changed takes
# seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

# The sum of what the page is built from: its sources, its configuration, the lockfile, the
# .env files and VITE_ variables Vite reads, and the Node version that builds it.
page_sources_sum() {
  local inputs=() path
  for path in src index.html public package.json package-lock.json tsconfig.json vite.config.ts \
    .env .env.*; do
    [[ -e $path ]] && inputs+=("$path")
  done
  {
    find "${inputs[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    env | grep '^VITE_' | LC_ALL=C sort || true
    node --version
  } | sha256sum | cut -d' ' -f1
}

page_built=false
# Dependencies are installed again only when node_modules is missing or the lockfile changed;
# the page is built again only when the sum of its sources differs from the last build's.
cd web
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
stamp=node_modules/.kestrune-lock-sum
if [[ ! -d node_modules || ! -f $stamp || $(cat "$stamp") != "$lock_sum" ]]; then
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_sum" >"$stamp"
fi
page_sum=$(page_sources_sum)
page_stamp=node_modules/.kestrune-page-sum
if [[ ! -f dist/index.html || ! -f $page_stamp || $(cat "$page_stamp") != "$page_sum" ]]; then
  # Dropped first: a build cut short leaves no stamp that would vouch for a half-written dist.
  rm -f "$page_stamp"
  npm run --silent build
  echo "$page_sum" >"$page_stamp"
  page_built=true
fi
cd ..

# KESTRUNE_JOBS sets how many jobs build (and test) at once; every processor by default.
# Warnings are errors in CI only (CI=true), so a newer compiler's new warnings never stop a
# user's build.
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
# A configured tree configures itself again when a CMake file changes, so it is configured here
# only when it is new, was configured with other options, or the page was just built (the
# interface embedded is web/dist only when it existed at configure time).
cache=build/CMakeCache.txt
if $page_built || [[ ! -f $cache ]] ||
  ! grep -qx "KESTRUNE_WERROR:BOOL=$werror" "$cache" ||
  ! grep -qx "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo" "$cache"; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_WERROR="$werror" >/dev/null
fi
cmake --build build -j "${KESTRUNE_JOBS:-$(nproc)}"
