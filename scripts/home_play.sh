#!/usr/bin/env bash
# Opens the launcher already signed in to the stand-ins, so that it shows its home screen:
#   scripts/home_play.sh <bin folder> <bases-src folder> [arguments for skarnclient...]
# The identity service and the game server (on the base "ferrow" of the bases' sources folder)
# run on free loopback ports in sessions of their own, so that they are no part of this process
# group; they end when the launcher does. A fresh profile in a temporary folder holds the account
# and its session. This shell then becomes the launcher.
#
# Everything before the launcher starts is waiting on the stand-ins, so the waits start no
# program of their own: a look at a log is a read loop, a pause is a timed read on a pipe.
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
mkdir -p "$folder/world" "$folder/config" "$folder/library"
mkfifo "$folder/pause"
exec {pause}<>"$folder/pause"

# Sets `line` to the first line of the file that matches the pattern, within ten seconds.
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

setsid "$bin/idservice" 127.0.0.1:0 >"$folder/idservice.log" 2>&1 </dev/null {pause}>&- &
id=$!
await "$folder/idservice.log" "serving on ([^ ]+)"
url="${BASH_REMATCH[1]}"
await "$folder/idservice.log" "issuer key ([0-9a-f]+)"
issuer="${BASH_REMATCH[1]}"
setsid "$bin/standin" "$folder/world" 127.0.0.1:0 "$issuer" "$bases/ferrow" "$url" >"$folder/standin.log" 2>&1 </dev/null {pause}>&- &
game=$!
# Stops the stand-ins once this process (the launcher after the exec below) has ended.
setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.5; done; kill "$1" "$2" 2>/dev/null' \
  "$$" "$id" "$game" </dev/null >/dev/null 2>&1 {pause}>&- &

# A confirmed account and its session, as a sign-in would leave them, made with curl: it starts
# in a few milliseconds, where an interpreter's start would be most of this script's time.
email=jugador@ejemplo.com
password=sample-password-1
post() { curl -sSf -H 'Content-Type: application/json' -d "$2" "$url$1"; }
post /v1/accounts "{\"email\": \"$email\", \"name\": \"Jugador\", \"password\": \"$password\"}" >/dev/null
await "$folder/idservice.log" "mail to $email: code ([[:alnum:]_]+)"
code="${BASH_REMATCH[1]}"
post /v1/accounts/verify "{\"email\": \"$email\", \"code\": \"$code\"}" >/dev/null
answer="$(post /v1/sessions "{\"email\": \"$email\", \"password\": \"$password\"}")"
session=""
if [[ "$answer" =~ \"session\":\ *\"([^\"]*)\" ]]; then session="${BASH_REMATCH[1]}"; fi
if [ -z "$session" ]; then
  echo "home_play: the identity service gave no session" >&2
  exit 1
fi
(umask 077 && printf '{\n  "account": "%s",\n  "session": "%s"\n}\n' "$email" "$session" >"$folder/config/options.json")
await "$folder/standin.log" "listed as"
exec {pause}>&-

exec "$bin/skarnclient" --id "$url" --prefs "$folder/config/options.json" --library "$folder/library" \
  --no-update "$@"
