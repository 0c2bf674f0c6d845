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

# A confirmed account and its session, as a sign-in would leave them. Python starts while the
# identity service does, and waits for its address itself.
python3 - "$folder/url" "$folder/idservice.log" "$folder/config/options.json" <<'EOF'
import json, os, re, sys, time, urllib.request
where, log, prefs = sys.argv[1:4]
for _ in range(1000):
    if os.path.exists(where) and open(where).read().strip():
        break
    time.sleep(0.01)
url = open(where).read().strip()
email, password = "jugador@ejemplo.com", "sample-password-1"
def post(path, body):
    request = urllib.request.Request(url + path, json.dumps(body).encode(), {"Content-Type": "application/json"})
    return json.load(urllib.request.urlopen(request))
post("/v1/accounts", {"email": email, "name": "Jugador", "password": password})
codes = []
for _ in range(500):
    codes = re.findall(r"mail to " + re.escape(email) + r": code (\w+)", open(log).read())
    if codes:
        break
    time.sleep(0.01)
post("/v1/accounts/verify", {"email": email, "code": codes[-1]})
session = post("/v1/sessions", {"email": email, "password": password})["data"]["session"]
with open(prefs, "w") as f:
    json.dump({"account": email, "session": session}, f, indent=2)
os.chmod(prefs, 0o600)
EOF
url="$(cat "$folder/url")"
for _ in $(seq 1 1000); do grep -q "listed as" "$folder/standin.log" 2>/dev/null && break; sleep 0.01; done

exec "$bin/skarnclient" --id "$url" --prefs "$folder/config/options.json" --library "$folder/library" \
  --no-update "$@"
