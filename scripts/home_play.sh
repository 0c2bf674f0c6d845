#!/usr/bin/env bash
# Opens the launcher already signed in to the stand-ins, so that it shows its home screen:
#   scripts/home_play.sh <bin folder> <bases-src folder> [arguments for skarnclient...]
# The identity service and the game server (on the base "ferrow" of the bases' sources folder)
# run on free loopback ports in a session of their own, so that they are no part of this process
# group; they end when the launcher does. A fresh profile in a temporary folder holds the account
# and its session. This shell then becomes the launcher.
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

# The stand-ins, and a watcher that stops them once this process (the launcher after the exec
# below) has ended.
setsid bash -c '
  "$1/idservice" 127.0.0.1:0 >"$2/idservice.log" 2>&1 &
  id=$!
  for _ in $(seq 1 1000); do grep -q "issuer key" "$2/idservice.log" && break; sleep 0.01; done
  url=$(grep -m1 "serving on" "$2/idservice.log" | awk "{print \$4}")
  issuer=$(grep -m1 "issuer key" "$2/idservice.log" | awk "{print \$3}")
  echo "$url" >"$2/url"
  "$1/standin" "$2/world" 127.0.0.1:0 "$issuer" "$3" "$url" >"$2/standin.log" 2>&1 &
  game=$!
  while kill -0 "$4" 2>/dev/null; do sleep 0.5; done
  kill "$game" "$id" 2>/dev/null
  wait
' home-play "$bin" "$folder" "$bases/ferrow" "$$" </dev/null >/dev/null 2>&1 &

# A confirmed account and its session, as a sign-in would leave them, made with curl: it starts
# in a few milliseconds, where an interpreter's start would be most of this script's time.
for _ in $(seq 1 1000); do [ -s "$folder/url" ] && break; sleep 0.01; done
url="$(cat "$folder/url")"
email=jugador@ejemplo.com
password=sample-password-1
post() { curl -sSf -H 'Content-Type: application/json' -d "$2" "$url$1"; }
post /v1/accounts "{\"email\": \"$email\", \"name\": \"Jugador\", \"password\": \"$password\"}" >/dev/null
code=""
for _ in $(seq 1 500); do
  code="$(sed -n "s/.*mail to $email: code \([[:alnum:]_]*\).*/\1/p" "$folder/idservice.log" | tail -n 1)"
  [ -n "$code" ] && break
  sleep 0.01
done
post /v1/accounts/verify "{\"email\": \"$email\", \"code\": \"$code\"}" >/dev/null
session="$(post /v1/sessions "{\"email\": \"$email\", \"password\": \"$password\"}" |
  sed -n 's/.*"session": *"\([^"]*\)".*/\1/p')"
if [ -z "$session" ]; then
  echo "home_play: the identity service gave no session" >&2
  exit 1
fi
(umask 077 && printf '{\n  "account": "%s",\n  "session": "%s"\n}\n' "$email" "$session" >"$folder/config/options.json")
for _ in $(seq 1 1000); do grep -q "listed as" "$folder/standin.log" 2>/dev/null && break; sleep 0.01; done

exec "$bin/skarnclient" --id "$url" --prefs "$folder/config/options.json" --library "$folder/library" \
  --no-update "$@"
