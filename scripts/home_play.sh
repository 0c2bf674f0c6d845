#!/usr/bin/env bash
# Opens the launcher already signed in to the stand-ins, so that it shows its home screen:
#   scripts/home_play.sh <bin folder> <bases-src folder> [arguments for skarnclient...]
# The identity service and the game server (on the base "ferrow" of the bases' sources folder)
# run on free loopback ports in sessions of their own, so that they are no part of this process
# group; they end when the launcher does, and the temporary folder that holds the profile (the
# account and its session) and their logs goes with them. This shell then becomes the launcher.
#
# The launcher starts as it would on a player's machine whose services are already running: the
# identity service starts with the account confirmed and signed in, and its directory holds its
# list until the game server has registered, so that the launcher need not wait for the game
# server at all. The one wait is for the identity service's address, a read loop on its log.
set -euo pipefail
bin="$(cd "$1" && pwd)"
bases="$(cd "$2" && pwd)"
shift 2
for program in skarnclient idservice standin; do
  if [ ! -x "$bin/$program" ]; then
    echo "home_play: $bin/$program was not built" >&2
    exit 1
  fi
done
folder="$(mktemp -d "${TMPDIR:-/tmp}/home-play.XXXXXX")"
email=jugador@ejemplo.com
password=sample-password-1
setsid "$bin/idservice" 127.0.0.1:0 --account "$email" Jugador "$password" --expect-servers 1 \
  >"$folder/idservice.log" 2>&1 </dev/null &
echo $! >>"$folder/stand-ins"
# Once this process (the launcher after the exec below) has ended, however it ends: stops the
# stand-ins, waits for them to go, and removes the folder.
setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.5; done
  read -r -d "" -a ids <"$1/stand-ins" || true
  kill "${ids[@]}" 2>/dev/null
  for ((i = 0; i < 50; ++i)); do kill -0 "${ids[@]}" 2>/dev/null || break; sleep 0.1; done
  rm -rf "$1"' "$$" "$folder" </dev/null >/dev/null 2>&1 &
mkdir -p "$folder/world" "$folder/config" "$folder/library"
mkfifo "$folder/pause"
exec {pause}<>"$folder/pause"

# Sets `line` to the first line of the file that matches the pattern, within ten seconds. A
# pause is a timed read on a pipe, so that the wait starts no program of its own.
await() {
  local file="$1" pattern="$2" text
  for ((i = 0; i < 5000; ++i)); do
    if [ -f "$file" ]; then
      while IFS= read -r text; do
        if [[ "$text" =~ $pattern ]]; then
          line="$text"
          return 0
        fi
      done <"$file"
    fi
    read -r -t 0.002 -u "$pause" || true
  done
  echo "home_play: no \"$pattern\" in $file" >&2
  exit 1
}

# The address, the key and the session are printed together, the session last.
await "$folder/idservice.log" "session of $email: ([0-9a-f]+)"
session="${BASH_REMATCH[1]}"
await "$folder/idservice.log" "serving on ([^ ]+)"
url="${BASH_REMATCH[1]}"
await "$folder/idservice.log" "issuer key ([0-9a-f]+)"
issuer="${BASH_REMATCH[1]}"
exec {pause}>&-
setsid "$bin/standin" "$folder/world" 127.0.0.1:0 "$issuer" "$bases/ferrow" "$url" \
  >"$folder/standin.log" 2>&1 </dev/null &
echo $! >>"$folder/stand-ins"
(umask 077 && printf '{\n  "account": "%s",\n  "session": "%s"\n}\n' "$email" "$session" >"$folder/config/options.json")

exec "$bin/skarnclient" --id "$url" --prefs "$folder/config/options.json" --library "$folder/library" \
  --no-update "$@"
