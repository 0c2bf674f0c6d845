#!/usr/bin/env bash
# Opens the client on the sample world.
set -euo pipefail
bin="$1"
exec "$bin/skarnclient" "${@:2}"
