#!/usr/bin/env bash
# The program's entry as a player meets it: the mode choice, the options, the exit codes, the
# configuration folder and its log. entry_test.sh <skarnclient>
set -uo pipefail
program="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config"
unset VEXAL_SCRIPT_HOST VEXAL_ID VEXAL_NO_UPDATE VEXAL_STUDIO_SOCKET VEXAL_STUDIO_TOKEN
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# expect <code> <args...>: runs the program, keeping its output in $out and $err.
expect() {
  local want="$1"; shift
  out="$("$program" "$@" 2>"$home/err")"; local got=$?
  err="$(cat "$home/err")"
  [ "$got" = "$want" ] || fail "skarnclient $*: exit $got, want $want; stderr: $err"
}

# The old configuration folder is taken over even by --version, which starts nothing else.
mkdir -p "$XDG_CONFIG_HOME/skarn-classic" && echo '{}' > "$XDG_CONFIG_HOME/skarn-classic/options.json"
expect 0 --version
[[ "$out" =~ ^Tarvik\ [^\ ]+\ [a-z]+-[a-z0-9]+$ ]] || fail "version line: $out"
[ -f "$XDG_CONFIG_HOME/tarvik/options.json" ] || fail "the old configuration folder was not moved"
[ ! -e "$XDG_CONFIG_HOME/skarn-classic" ] || fail "the old configuration folder is still there"
[ ! -e "$XDG_CONFIG_HOME/tarvik/client.log" ] || fail "--version opened the log"

expect 0 -h
[[ "$err" == *"-offline"*"walk the maps of a base without a server"* ]] || fail "-h lists no options: $err"
expect 2 --bogus
[[ "$err" == *"unknown option: -bogus"*"-screenshot text"* ]] || fail "a bad option: $err"
expect 2 --play
expect 2 --map=north
# Play mode: its usage, and a request that cannot be read, before anything else starts.
expect 1 play
[[ "$err" == "usage: skarnclient play --entrega FILE [--scripts-here]" ]] || fail "play without a request: $err"
expect 1 play --entrega x.json stray
[[ "$err" == "usage: skarnclient play"* ]] || fail "play with a stray argument: $err"
expect 1 play --entrega nowhere.json
[[ "$err" == "entrega: "* ]] || fail "an unreadable request: $err"
echo '{"version": 2}' > "$home/entrega.json"
expect 1 play --entrega "$home/entrega.json"
[[ "$err" == "entrega: version 2, newer than 1" ]] || fail "a newer request: $err"
# The tool relay, started by hand: without its settings, and with no game behind the socket.
expect 1 studio-mcp </dev/null
[ "$err" = "bridge: no socket or token: this program is run by Claude Code, for Tarvik Studio" ] ||
  fail "the relay without its settings: $err"
[ -z "$out" ] || fail "the relay without its settings wrote: $out"
VEXAL_STUDIO_TOKEN=abc expect 1 studio-mcp </dev/null
[[ "$err" == "bridge: no socket or token:"* ]] || fail "the relay with a token alone: $err"
VEXAL_STUDIO_SOCKET="$home/no-socket" VEXAL_STUDIO_TOKEN=abc expect 1 studio-mcp </dev/null
[[ "$err" == "bridge: the game is not there: "* ]] || fail "the relay with no game: $err"
VEXAL_SCRIPT_HOST=1 expect 1 --version
[ -z "$out" ] || fail "the script host setting did not win over --version"

# A walk of a base that is nowhere fails before any window opens, and says what to do.
expect 1 --offline --base no-such-base
grep -q 'no-such-base.*(run `make assets` first)' "$XDG_CONFIG_HOME/tarvik/client.log" ||
  fail "client.log lacks the walk's error: $(cat "$XDG_CONFIG_HOME/tarvik/client.log")"

# A playback whose recording or base cannot be opened also ends before any window opens.
expect 1 --playback "$home/nowhere.skrec"
grep -q "open $home/nowhere.skrec" "$XDG_CONFIG_HOME/tarvik/client.log" ||
  fail "client.log lacks the recording's error: $(cat "$XDG_CONFIG_HOME/tarvik/client.log")"
recording="$(dirname "$0")/../../build/bases-src/recordings/ferrow-bots.skrec"
if [ -f "$recording" ]; then  # the one `make assets` leaves
  expect 1 --playback "$recording" --base no-such-base
  grep -q 'the base of the recording: base "no-such-base" not found' "$XDG_CONFIG_HOME/tarvik/client.log" ||
    fail "client.log lacks the playback's base error: $(cat "$XDG_CONFIG_HOME/tarvik/client.log")"
fi

exit $failed
