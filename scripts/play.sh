#!/usr/bin/env bash
# Opens the client: scripts/play.sh <bin folder> [arguments for skarnclient...]
set -euo pipefail
bin="$1"
if [ ! -x "$bin/skarnclient" ]; then
  echo "play: $bin/skarnclient was not built" >&2
  exit 1
fi
exec "$bin/skarnclient" "${@:2}"
