#!/usr/bin/env bash
# Runs clang-tidy 19 (checks in .clang-tidy) over our C++ sources, as a build's compilation
# database compiles them; fails on any finding.
#
#   scripts/tidy.sh <build folder> [-j N] [files or folders...]
#
# Without paths it checks the whole tree; a folder stands for the C++ files beneath it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
jobs=$(nproc)
if [ "${1:-}" = "-j" ]; then
  jobs="$2"
  shift 2
fi
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy: no $database; configure the build first" >&2
  exit 1
fi
mapfile -t candidates < <(git ls-files -co --exclude-standard -- "${@:-.}" |
  grep -E '^(src|apps|bench|tests|sample)/.*\.cpp$')
# Only files that this build compiles: the others (another platform's, the fuzz targets of
# another preset) have no flags here.
files=()
for file in "${candidates[@]}"; do
  grep -qF "\"file\": \"$PWD/$file\"" "$database" && files+=("$file")
done
if ((${#files[@]} == 0)); then
  echo "tidy: nothing to check" >&2
  exit 1
fi
# The test programs' precompiled header is GCC's; clang reads the header itself instead. Clang
# reports GCC 12's own std::stable_sort for calling its deprecated get_temporary_buffer under
# C++23; nothing of ours is deprecated.
set +e
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy-19 -p "$build" --quiet --extra-arg=-Wno-ignored-gch \
    --extra-arg=-Wno-deprecated-declarations 2>&1 |
  grep --line-buffered -v -E '^\[[0-9]+/[0-9]+\] Processing file|^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter=|warnings? treated as errors$'
status=${PIPESTATUS[1]}
set -e
if ((status != 0)); then
  echo "tidy: findings above" >&2
  exit 1
fi
echo "tidy: clean (${#files[@]} files)"
