#!/usr/bin/env bash
# The sources of the Windows cross build's outside libraries, from the two places that carry them:
# the locked crates of deps/windows (cargo fetches them into its registry and builds nothing), and
# Debian's source packages, fetched with apt under a private state in build/windows/apt (its own
# deb-src list of bookworm, bookworm-updates and bookworm-security, checked with the archive key;
# the system's own lists are untouched) and unpacked with Debian's patches by dpkg-source into
# build/windows/sources. Each package takes the newest version that the archive serves: a listed
# version that fails to download gives way to the next older one, and no version at all fails.
# Prints every version taken. Run by `scripts/deps.sh windows`; quick once everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

cargo=$(command -v cargo || echo "$HOME/.cargo/bin/cargo")
for manifest in deps/windows/Cargo.toml deps/windows/ogg/Cargo.toml; do
  if ! "$cargo" metadata --format-version 1 --locked --offline --manifest-path "$manifest" >/dev/null 2>&1; then
    echo "deps: fetching the crates of $manifest"
    "$cargo" fetch --locked --manifest-path "$manifest"
  fi
  "$cargo" metadata --format-version 1 --locked --offline --manifest-path "$manifest" |
    python3 -c '
import json, sys
wanted = {"openssl-src", "sdl2-sys", "freetype-sys", "harfbuzz-sys", "vorbis-sys", "ogg_next_sys"}
for p in json.load(sys.stdin)["packages"]:
    if p["name"] in wanted:
        print("deps: crate %s %s" % (p["name"], p["version"]))'
done

debian=(utf8proc libarchive libsdl2-image tiff curl cpp-httplib brotli libjpeg-turbo)
state=build/windows/apt
sources=build/windows/sources
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mkdir -p "$state"/{lists/partial,archives/partial,etc/preferences.d} "$sources"
cat >"$state/etc/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_private=(-o "Dir::State=$PWD/$state" -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$PWD/$state" -o "Dir::Etc::SourceList=$PWD/$state/etc/sources.list"
  -o "Dir::Etc::SourceParts=/nonexistent" -o "Dir::Etc::PreferencesParts=$PWD/$state/etc/preferences.d"
  -o "APT::Sandbox::User=root")

all_there=1
for package in "${debian[@]}"; do
  [ -f "$sources/$package.version" ] || all_there=0
done
if ((!all_there)); then
  if [ ! -f "$state/updated" ]; then
    echo "deps: reading Debian's source lists"
    apt-get "${apt_private[@]}" -qq update
    touch "$state/updated"
  fi
fi

for package in "${debian[@]}"; do
  if [ -f "$sources/$package.version" ]; then
    echo "deps: Debian source $package $(cat "$sources/$package.version")"
    continue
  fi
  mapfile -t versions < <(apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null |
    awk -v p="$package" '$1 == "Package:" { ours = ($2 == p) } ours && $1 == "Version:" { print $2 }' |
    sort -u | sort -r -V)
  if ((${#versions[@]} == 0)); then
    echo "deps: Debian lists no source of $package" >&2
    exit 1
  fi
  work="$sources/.download-$package"
  rm -rf "$work"
  mkdir -p "$work"
  taken=""
  for version in "${versions[@]}"; do
    if (cd "$work" && apt-get "${apt_private[@]}" -qq source --download-only "$package=$version" >/dev/null 2>log); then
      taken=$version
      break
    fi
    echo "deps: Debian source $package $version is listed but not served; trying an older one" >&2
    rm -f "$work"/*.dsc "$work"/*.tar.* "$work"/*.diff.gz
  done
  if [ -z "$taken" ]; then
    echo "deps: no listed version of Debian source $package could be fetched (${versions[*]})" >&2
    cat "$work/log" >&2
    exit 1
  fi
  # apt has checked every file against the archive's signed lists; dpkg-source checks them
  # against the .dsc once more and applies Debian's patches.
  rm -rf "${sources:?}/$package"
  # (The maintainers' own keys are not installed, so it warns that it cannot check the .dsc's
  # signature; the archive key's chain is the check.)
  if ! dpkg-source -x "$work"/*.dsc "$sources/$package" >"$work/unpack.log" 2>&1; then
    cat "$work/unpack.log" >&2
    exit 1
  fi
  rm -rf "$work"
  echo "$taken" >"$sources/$package.version"
  echo "deps: Debian source $package $taken"
done
