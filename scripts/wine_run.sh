#!/usr/bin/env bash
# Runs a Windows program under Wine (TARVIK_WINE, else wine64 or wine on the search path) in the
# prefix WINEPREFIX: the Windows build's tests and the configure-time checks of its outside
# libraries run through it.
#
#   scripts/wine_run.sh <program.exe> [arguments...]
#
# The first Wine program of a prefix starts Wine's server and its system processes (services.exe,
# explorer.exe, winedevice.exe, rpcss.exe, ...), and they hold that program's standard error for
# as long as they run: until every Wine program of the prefix has ended, and a few seconds more.
# A test under ctest, which waits for the end of a test's output rather than of its process,
# then seemed to run until the longest of the tests beside it had finished. So the server is
# started here, with none of any caller's streams, and a program without them starts the system
# processes; a lock lets one caller do it while the others wait. Once started, the server stays
# for 10 s after the last Wine program ends, so the program run next finds it.
set -euo pipefail
wine=${TARVIK_WINE:-$(command -v wine64 || command -v wine)}
prefix=${WINEPREFIX:-$HOME/.wine}
if command -v wineserver >/dev/null && command -v flock >/dev/null; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  # The server says 2 when one already serves this prefix. A prefix not made yet is made by the
  # program without streams, whose server then stays the usual 3 s.
  if [ ! -d "$prefix" ] || WINEPREFIX=$prefix wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
    WINEPREFIX=$prefix "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
  exec 9>&-
fi
exec "$wine" "$@"
