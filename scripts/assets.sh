#!/usr/bin/env bash
# Makes the sample world with its generator, which lives in sample/ and builds the program
# `sampleworld`: `assets` lays out the sample base "ferrow" and its mod in the bases' sources
# folder (SKARN_BASES_SRC, else build/bases-src), where the program looks first; `bases` lays
# them out under build/bases. Both are deterministic, and a second run rewrites nothing.
#
#   scripts/assets.sh assets|bases <bin folder>
set -euo pipefail
cd "$(dirname "$0")/.."
what="$1"
bin="$2"
if [ ! -f sample/CMakeLists.txt ]; then
  echo "$what: the sample world generator (sample/) is not part of this tree yet; nothing was made" >&2
  exit 1
fi
if [ ! -x "$bin/sampleworld" ]; then
  echo "$what: sample/ builds no $bin/sampleworld; nothing was made" >&2
  exit 1
fi
case "$what" in
  assets) target="${SKARN_BASES_SRC:-build/bases-src}" ;;
  bases) target=build/bases ;;
  *) echo "usage: scripts/assets.sh assets|bases <bin folder>" >&2; exit 2 ;;
esac
exec "$bin/sampleworld" "$what" "$target"
