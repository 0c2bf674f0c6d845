#!/usr/bin/env bash
# Opens the client: scripts/play.sh <bin folder> [--offline | arguments for skarnclient...]
#
# Without --offline it plays against the sample's stand-ins on free loopback ports: a game
# server on the sample base (listed in the directory), an identity service with a ready account
# and a store of artifacts. The launcher runs with a profile of its own under build/play/, and
# the stand-ins are stopped when it ends.
set -euo pipefail
bin="$1"
shift
if [ ! -x "$bin/skarnclient" ]; then
  echo "play: $bin/skarnclient was not built" >&2
  exit 1
fi
if [ "${1:-}" = "--offline" ]; then
  exec "$bin/skarnclient" "$@"
fi
for program in idservice standin artifacts; do
  if [ ! -x "$bin/$program" ]; then
    echo "play: $bin/$program was not built" >&2
    exit 1
  fi
done

cd "$(dirname "$0")/.."
base="${SKARN_BASES_SRC:-build/bases-src}/ferrow"
profile=build/play
mkdir -p "$profile/world" "$profile/store" "$profile/config" "$profile/library"
logs="$profile/logs"
mkdir -p "$logs"

pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT

# Waits until the program's log holds a line matching the pattern; prints that line.
await() {
  local file="$1" pattern="$2"
  for _ in $(seq 1 100); do
    if grep -q "$pattern" "$file" 2>/dev/null; then
      grep -m1 "$pattern" "$file"
      return 0
    fi
    sleep 0.1
  done
  echo "play: no \"$pattern\" in $file" >&2
  return 1
}

"$bin/idservice" 127.0.0.1:0 >"$logs/idservice.log" 2>&1 &
pids+=($!)
id_url=$(await "$logs/idservice.log" "serving on" | awk '{print $4}')
issuer=$(await "$logs/idservice.log" "issuer key" | awk '{print $3}')

"$bin/artifacts" "$profile/store" --address 127.0.0.1:0 >"$logs/artifacts.log" 2>&1 &
pids+=($!)
artifacts_url=$(await "$logs/artifacts.log" "^serving" | awk '{print $2}')

email="jugador@ejemplo.com"
password="sample-$RANDOM$RANDOM"
python3 - "$id_url" "$email" "$password" "$logs/idservice.log" <<'EOF'
import json, re, sys, time, urllib.request
url, email, password, log = sys.argv[1:5]
def post(path, body):
    request = urllib.request.Request(url + path, json.dumps(body).encode(), {"Content-Type": "application/json"})
    return json.load(urllib.request.urlopen(request))
post("/v1/accounts", {"email": email, "name": "Jugador", "password": password})
for _ in range(50):
    codes = re.findall(r"mail to " + re.escape(email) + r": code (\w+)", open(log).read())
    if codes:
        break
    time.sleep(0.1)
post("/v1/accounts/verify", {"email": email, "code": codes[-1]})
EOF

"$bin/standin" "$profile/world" 127.0.0.1:0 "$issuer" "$base" "$id_url" >"$logs/standin.log" 2>&1 &
pids+=($!)
await "$logs/standin.log" "listed as" >/dev/null

# The account's e-mail is filled in on the log-in screen; its password is only told here.
python3 - "$profile/config/options.json" "$email" <<'EOF'
import json, os, sys
path, email = sys.argv[1:3]
prefs = json.load(open(path)) if os.path.exists(path) else {}
prefs["account"] = email
prefs.pop("session", None)  # the identity service is new on every run
prefs.pop("resume", None)
with open(path, "w") as f:
    json.dump(prefs, f, indent=2)
os.chmod(path, 0o600)
EOF
echo "play: sign in as $email with the password $password"

VEXAL_LOCAL_ARTIFACTS=1 "$bin/skarnclient" --id "$id_url" --artifacts-url "$artifacts_url" \
  --prefs "$profile/config/options.json" --library "$profile/library" "$@"
