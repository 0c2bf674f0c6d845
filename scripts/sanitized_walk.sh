#!/usr/bin/env bash
# One offline walk of the sample base by the sanitized program, ending with a screenshot: the
# program's own start and way out, which no test program covers, fail `make sanitize` when they
# fault or leak. The GL driver's own leaks are suppressed by name (tests/sanitizers/lsan.supp).
#
#   scripts/sanitized_walk.sh <bin folder>
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A bus address where nothing answers, as for the tests (see the Makefile's sanitize target).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"
if ! timeout 120 "$bin/skarnclient" --offline --screenshot "$scratch/walk.png"; then
  echo "sanitize: the offline walk failed" >&2
  exit 1
fi
if [ ! -s "$scratch/walk.png" ]; then
  echo "sanitize: the offline walk wrote no screenshot" >&2
  exit 1
fi
echo "sanitize: the offline walk wrote its screenshot and ended cleanly"
