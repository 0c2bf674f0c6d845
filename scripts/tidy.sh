#!/usr/bin/env bash
# Runs clang-tidy 19 (checks in .clang-tidy) over our C++ sources, as a build's compilation
# database compiles them; fails on any finding.
#
#   scripts/tidy.sh <build folder> [-j N] [--windows <Windows build folder>] [files or folders...]
#
# Without paths it checks the whole tree; a folder stands for the C++ files beneath it. With a
# Windows build (MinGW's) as well, the files that it compiles apart from the first build are
# checked as it compiles them: those the first build does not compile, and those with a Windows
# branch of their own (_WIN32). Finding no file at all to check is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
jobs=$(nproc)
if [ "${1:-}" = "-j" ]; then
  jobs="$2"
  shift 2
fi
windows=
if [ "${1:-}" = "--windows" ]; then
  windows="$2"
  shift 2
fi
for folder in "$build" $windows; do
  if [ ! -f "$folder/compile_commands.json" ]; then
    echo "tidy: no $folder/compile_commands.json; configure the build first" >&2
    exit 1
  fi
done
compiles() { grep -qF "\"file\": \"$PWD/$2\"" "$1/compile_commands.json"; }
mapfile -t candidates < <(git ls-files -co --exclude-standard -- "${@:-.}" |
  grep -E '^(src|apps|bench|tests|sample)/.*\.cpp$')
# Only files that a build compiles: the others (another platform's, the fuzz targets of another
# preset) have no flags there.
files=()
windows_files=()
for file in "${candidates[@]}"; do
  compiles "$build" "$file" && files+=("$file")
  if [ -n "$windows" ] && compiles "$windows" "$file" &&
    { ! compiles "$build" "$file" || grep -q _WIN32 "$file"; }; then
    windows_files+=("$file")
  fi
done
if ((${#files[@]} + ${#windows_files[@]} == 0)); then
  echo "tidy: nothing to check" >&2
  exit 1
fi

# The test programs' precompiled header is GCC's; clang reads the header itself instead. Clang
# reports GCC 12's own std::stable_sort for calling its deprecated get_temporary_buffer under
# C++23; nothing of ours is deprecated.
extra=(--extra-arg=-Wno-ignored-gch --extra-arg=-Wno-deprecated-declarations)
# For the Windows build clang is told MinGW's target. Left to itself it then takes MinGW's
# win32-threaded C++ library, which has no std::jthread: the build's compiler names the folders of
# its own, the posix-threaded one, and they come before clang's.
windows_extra=("${extra[@]}" --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
if [ -n "$windows" ]; then
  compiler=$(grep -m 1 -o '"command": "[^ ]*' "$windows/compile_commands.json" | cut -d '"' -f 4)
  while read -r folder; do
    [[ $folder == */include/c++* ]] && windows_extra+=(--extra-arg=-isystem --extra-arg="$folder")
  done < <(echo | "$compiler" -std=c++23 -E -x c++ - -v 2>&1 | sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/p')
fi

# Checks the files given after the build folder, with the extra arguments named; its status.
check() {
  local folder=$1 arguments=$2
  shift 2
  (($# > 0)) || return 0
  local -n with=$arguments
  printf '%s\n' "$@" |
    xargs -P "$jobs" -n 1 clang-tidy-19 -p "$folder" --quiet "${with[@]}" 2>&1 |
    grep --line-buffered -v -E '^\[[0-9]+/[0-9]+\] Processing file|^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter=|warnings? treated as errors$'
  return "${PIPESTATUS[1]}"
}
status=0
check "$build" extra "${files[@]}" || status=1
check "$windows" windows_extra "${windows_files[@]}" || status=1
if ((status != 0)); then
  echo "tidy: findings above (${#files[@]} files checked${windows:+, and ${#windows_files[@]} as the Windows build compiles them})" >&2
  exit 1
fi
echo "tidy: clean (${#files[@]} files${windows:+, and ${#windows_files[@]} as the Windows build compiles them})"
