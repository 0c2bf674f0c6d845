#!/usr/bin/env bash
# Makes the sample world with its generator, which lives in sample/ and builds the program
# `sampleworld`: `assets` lays out the sample world's assets, `bases` lays out its bases under
# build/bases.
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
exec "$bin/sampleworld" "$what" build/bases
