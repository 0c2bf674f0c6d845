#!/usr/bin/env bash
# Plays the sample world from a hand-off, as the launcher would start the game process:
#   scripts/handed_play.sh <bin folder> [arguments for skarnclient play...]
# Lays out the sample base in a fresh folder, starts the stand-in server on loopback in a session
# of its own (so that it is no part of this process group, and ends when the game process does),
# waits for its hand-off, and then becomes `skarnclient play` on that hand-off: the character
# "Ana", the server's client scripts trusted, the interface kit on, a 1280 x 720 window. The fresh
# folder is removed once both have ended.
set -euo pipefail
bin="$(cd "$1" && pwd)"
for program in skarnclient handedstandin; do
  if [ ! -x "$bin/$program" ]; then
    echo "handed_play: $bin/$program was not built" >&2
    exit 1
  fi
done
folder="$(mktemp -d "${TMPDIR:-/tmp}/handed-play.XXXXXX")"
# After the exec below this shell's process id is the game process's.
setsid "$bin/handedstandin" "$folder" --while "$$" </dev/null >"$folder/standin.out" 2>"$folder/standin.err" &
standin=$!
setsid bash -c 'while kill -0 "$0" 2>/dev/null || kill -0 "$1" 2>/dev/null; do sleep 0.5; done; rm -rf "$2"' \
  "$$" "$standin" "$folder" </dev/null >/dev/null 2>&1 &
entrega=""
for _ in $(seq 1 600); do
  entrega="$(sed -n 's/^entrega //p' "$folder/standin.out")"
  [ -n "$entrega" ] && break
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "handed_play: the stand-in ended before handing over:" >&2
    cat "$folder/standin.err" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$entrega" ]; then
  echo "handed_play: no hand-off within 60 s" >&2
  exit 1
fi
exec "$bin/skarnclient" play --entrega "$entrega" "${@:2}"
