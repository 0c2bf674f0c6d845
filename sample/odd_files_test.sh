#!/usr/bin/env bash
# The program's offline walk over the sample base with one odd file put in each time: a named
# pipe, a folder, a link to an endless device or out of the base, a file that claims 4 GiB. Each
# run ends within a second in a clear error naming the file (or in a normal run that logs it),
# using no more than twice the memory of a walk over the untouched base. A sanitized build's
# program takes TARVIK_TIME_SCALE seconds for that second (and for a walk's second to spare).
#   odd_files_test.sh <sampleworld> <skarnclient>
set -uo pipefail
sampleworld="$1"
program="$2"
timer=/usr/bin/time
[ -x "$timer" ] || { echo "FAIL: $timer is missing (scripts/deps.sh installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

"$sampleworld" assets "$work/made" >/dev/null || { echo "FAIL: the sample base was not made" >&2; exit 1; }
sample="$work/made/ferrow"
printf 'outside the base' >"$work/outside.map"

# walk <setup>: a fresh copy of the base, changed by the setup, walked once with a fresh home;
# leaves the exit status in $code, "seconds kilobytes" in $cost and the log in $log.
walk() {
  rm -rf "$work/base" "$work/home"
  cp -r "$sample" "$work/base"
  mkdir -p "$work/home"
  (cd "$work/base" && eval "$1") || fail "setup failed: $1"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" timeout $((20 * ${TARVIK_TIME_SCALE:-1})) "$timer" -f '%e %M' -o "$work/cost" \
    "$program" --offline --base "$work/base" --screenshot "$work/shot.png" >"$work/out" 2>&1
  code=$?
  cost="$(tail -1 "$work/cost")"
  log="$(cat "$work/home/config/tarvik/client.log" "$work/out" 2>/dev/null)"
}

walk ':'
[ "$code" = 0 ] || fail "the untouched base does not walk: $log"
plainSeconds="${cost% *}"
plain="${cost#* }"

# relist FILE: the listing's entry for FILE made true again after the setup changed it.
relist() {
  local sha size
  sha="$(sha256sum "$1" | cut -d' ' -f1)"
  size="$(stat -c %s "$1")"
  awk -v f="\"$1\": {" -v s="$sha" -v z="$size" '
    index($0, f) { on = 1 }
    on && /"sha256"/ { sub(/"sha256": "[0-9a-f]*"/, "\"sha256\": \"" s "\"") }
    on && /"size"/ { sub(/"size": [0-9]+/, "\"size\": " z); on = 0 }
    { print }' assets.manifest >assets.manifest.new && mv assets.manifest.new assets.manifest
}
# dense FILE COUNT PREFIX SUFFIX: FILE holds PREFIX, COUNT zeros parted by commas, then SUFFIX.
dense() { awk -v n="$2" -v p="$3" -v s="$4" 'BEGIN { printf "%s", p; for (i = 1; i < n; i++) printf "0,"; print "0" s }' >"$1"; }

# name | exit | setup | what the log must say
rows=(
  "pipe for a picture|0|rm ui/panel.png; mkfifo ui/panel.png|image ui/panel.png: open ui/panel.png: a named pipe, not a regular file"
  "pipe for a graphic|0|rm graphics/1.png; mkfifo graphics/1.png|open graphics/1.png: a named pipe, not a regular file"
  "pipe for an unlisted map|1|mkfifo shared/maps/5.map|open shared/maps/5.map: a named pipe, not a regular file"
  "pipe for the listing|1|rm assets.manifest; mkfifo assets.manifest|assets.manifest: a named pipe, not a regular file"
  "pipe for the layout|1|rm ui/layout.toml; mkfifo ui/layout.toml|open ui/layout.toml: a named pipe, not a regular file"
  "pipe for a script|1|rm client/main.lua; mkfifo client/main.lua|open client/main.lua: a named pipe, not a regular file"
  "folder for a picture|0|rm ui/panel.png; mkdir ui/panel.png|open ui/panel.png: a folder, not a regular file"
  "endless map|1|ln -s /dev/zero shared/maps/5.map|open shared/maps/5.map: leads outside its folder"
  "endless listing|1|rm assets.manifest; ln -s /dev/zero assets.manifest|open assets.manifest: leads outside its folder"
  "manifest from outside|1|mv base.toml ../base.toml.out; ln -s ../base.toml.out base.toml|open base.toml: leads outside its folder"
  "dense listing|1|dense assets.manifest 1000000 '{\"files\": {}, \"more\": [' ']}'|assets.manifest: json: 1000001 values or more"
  "dense world file|1|dense shared/world.toml 400000 'sheets = [' ']'; relist shared/world.toml|shared/world.toml: toml: the values may take"
  "endless picture|0|rm ui/panel.png; ln -s /dev/zero ui/panel.png|open ui/panel.png: leads outside its folder"
  "map from outside|1|ln -s ../../../outside.map shared/maps/5.map|open shared/maps/5.map: leads outside its folder"
  "picture of 4 GiB|0|rm ui/panel.png; truncate -s 4G ui/panel.png|ui/panel.png: not a PNG, JPEG or TIFF picture"
  "map of 4 GiB|1|truncate -s 4G shared/maps/5.map|read shared/maps/5.map: more than"
  "listed animations of 4 GiB|1|truncate -s 4G shared/anim.json|shared/anim.json changed since the base was made"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name want setup says <<<"$row"
  walk "$setup"
  seconds="${cost% *}"
  kilobytes="${cost#* }"
  echo "$name: exit $code, $seconds s, $kilobytes KB"
  [ "$code" = "$want" ] || fail "$name: exit $code, want $want; log: $log"
  [[ "$log" == *"$says"* ]] || fail "$name: the log does not say \"$says\": $log"
  # An error comes within a second; a walk that only logs the file takes what a walk takes.
  limit="${TARVIK_TIME_SCALE:-1}"
  [ "$want" = 0 ] && limit="$(awk -v p="$plainSeconds" -v l="$limit" 'BEGIN { print p + l }')"
  awk -v s="$seconds" -v l="$limit" 'BEGIN { exit !(s <= l) }' || fail "$name: took $seconds s (at most $limit)"
  [ "$kilobytes" -le $((2 * plain)) ] || fail "$name: $kilobytes KB, more than twice the plain walk's $plain KB"
done
exit $failed
