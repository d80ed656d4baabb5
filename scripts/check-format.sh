#!/usr/bin/env bash
# Fails, naming each file, when a C++ file under src/, tests/ or tools/ differs from what the
# repository's .clang-format makes of it. The layout is clang-format 14's (Debian's); CI runs this.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format
command -v clang-format-14 >/dev/null 2>&1 && format=clang-format-14

mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'tools/*' |
  grep -E '\.(cpp|hpp|cc|h)$')

unformatted=()
for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done

if ((${#unformatted[@]})); then
  echo "Not formatted with .clang-format ($("$format" --version)):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Fix with: $format -i <file>..." >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted."
