#!/usr/bin/env bash
# Formats the C++ (clang-format 19) and Luau (StyLua) sources; with --check, only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = "--check" ] && check=1

mapfile -t cpp < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^deps/')
mapfile -t luau < <(git ls-files -co --exclude-standard -- '*.lua' '*.luau' | grep -v '^deps/')
stylua=deps/npm/node_modules/.bin/stylua

status=0
if ((check)); then
  if ((${#cpp[@]})); then clang-format-19 --dry-run --Werror "${cpp[@]}" || status=1; fi
  if ((${#luau[@]})); then "$stylua" --check "${luau[@]}" || status=1; fi
  ((status == 0)) && echo "format: clean" || echo "format: run 'make format'" >&2
else
  if ((${#cpp[@]})); then clang-format-19 -i "${cpp[@]}"; fi
  if ((${#luau[@]})); then "$stylua" "${luau[@]}"; fi
fi
exit $status
