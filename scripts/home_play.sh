#!/usr/bin/env bash
# Opens the launcher already signed in to the stand-ins, so that it shows its home screen:
#   scripts/home_play.sh <bin folder> <bases-src folder> [arguments for skarnclient...]
# The identity service and the game server (on the base "ferrow" of the bases' sources folder)
# run on free loopback ports in sessions of their own, so that they are no part of this process
# group; they end when the launcher does, and the temporary folder that holds the profile (the
# account and its session) and their logs goes with them. This shell then becomes the launcher.
#
# The launcher starts as it would on a player's machine whose services are already running, and
# this script waits for none of them: the identity service starts on a port chosen here, free
# when it was chosen, with the account confirmed and signed in with a session made here; its
# directory holds its list until the game server has registered, and the game server starts as
# soon as the identity service has printed the key that signs its tickets. The launcher asks the
# identity service for nothing before its window has shown its first frame, which is longer than
# that service takes to listen.
set -euo pipefail
cd "$1" && bin="$PWD" && cd "$OLDPWD"
cd "$2" && bases="$PWD" && cd "$OLDPWD"
shift 2
for program in skarnclient idservice standin; do
  if [ ! -x "$bin/$program" ]; then
    echo "home_play: $bin/$program was not built" >&2
    exit 1
  fi
done
folder="${TMPDIR:-/tmp}/home-play.$$.$SRANDOM"
mkdir -m 700 "$folder" "$folder/world" "$folder/config" "$folder/library"
# A port below the range the system hands out for outgoing connections, on which nothing listens.
for ((i = 0; ; ++i)); do
  port=$((20000 + SRANDOM % 12000))
  if ! { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null; then break; fi
  exec 3>&-
  if ((i == 20)); then
    echo "home_play: no free port" >&2
    exit 1
  fi
done
url="http://127.0.0.1:$port"
printf -v session '%08x%08x%08x%08x%08x%08x' "$SRANDOM" "$SRANDOM" "$SRANDOM" "$SRANDOM" "$SRANDOM" "$SRANDOM"
email=jugador@ejemplo.com
password=sample-password-1
setsid "$bin/idservice" "127.0.0.1:$port" --account "$email" Jugador "$password" "$session" --expect-servers 1 \
  >"$folder/idservice.log" 2>&1 </dev/null &
echo $! >>"$folder/stand-ins"
# The game server, once the identity service has printed its issuer key (within ten seconds).
setsid bash -c 'for ((i = 0; i < 2000; ++i)); do
    while IFS= read -r text; do
      if [[ "$text" =~ issuer\ key\ ([0-9a-f]+) ]]; then
        kill -0 "$4" 2>/dev/null || exit 0
        echo $$ >>"$1/stand-ins"
        exec "$0" "$1/world" 127.0.0.1:0 "${BASH_REMATCH[1]}" "$2" "$3" >"$1/standin.log" 2>&1
      fi
    done <"$1/idservice.log"
    sleep 0.005
  done' "$bin/standin" "$folder" "$bases/ferrow" "$url" "$$" </dev/null >/dev/null 2>&1 &
# Once this process (the launcher after the exec below) has ended, however it ends: stops the
# stand-ins, waits for them to go, and removes the folder.
setsid bash -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.5; done
  read -r -d "" -a ids <"$1/stand-ins" || true
  kill "${ids[@]}" 2>/dev/null
  for ((i = 0; i < 50; ++i)); do kill -0 "${ids[@]}" 2>/dev/null || break; sleep 0.1; done
  rm -rf "$1"' "$$" "$folder" </dev/null >/dev/null 2>&1 &
printf '{\n  "account": "%s",\n  "session": "%s"\n}\n' "$email" "$session" >"$folder/config/options.json"

exec "$bin/skarnclient" --id "$url" --prefs "$folder/config/options.json" --library "$folder/library" \
  --no-update "$@"
