#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian's packages first, then the locked
# packages of cargo (Luau's sources) and npm (Luau packages, fonts, the Luau formatter, the
# MCP client SDK that the tool bridge's tests drive).
# Quick when everything is there already. Without the right to install, prints the exact
# command that would and fails.
#
#   scripts/deps.sh            what every preset needs
#   scripts/deps.sh windows    also the MinGW cross compiler of the windows preset, Wine, and
#                              the outside libraries' sources (scripts/windows_sources.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git
  clang-19 clang-format-19 clang-tidy-19 libclang-rt-19-dev llvm-19
  libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev libarchive-dev libcurl4-openssl-dev libasio-dev libcpp-httplib-dev
  nlohmann-json3-dev libtomlplusplus-dev libutf8proc-dev
  libsdl2-dev libsdl2-image-dev libpng-dev libjpeg-dev libtiff-dev
  libfreetype-dev libharfbuzz-dev libvorbis-dev fonts-inter-variable
  libseccomp-dev libsecret-1-dev
  xvfb xauth libgl1-mesa-dri openssl time curl
  chromium
)
for extra in "$@"; do
  case "$extra" in
    windows) packages+=(mingw-w64 libz-mingw-w64-dev wine wine64 dpkg-dev) ;;
    *) echo "deps: unknown extra '$extra' (known: windows)" >&2; exit 2 ;;
  esac
done

# cargo and npm may come from rustup and from Node's own packages rather than Debian's; only
# when neither is found is Debian's package asked for.
cargo=$(command -v cargo || true)
[ -z "$cargo" ] && [ -x "$HOME/.cargo/bin/cargo" ] && cargo="$HOME/.cargo/bin/cargo"
[ -z "$cargo" ] && packages+=(cargo)
command -v npm >/dev/null 2>&1 || packages+=(npm)

mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null |
  awk '$1 == "ii" { print $2 }')
declare -A have=()
for package in "${installed[@]}"; do have[$package]=1; done
missing=()
for package in "${packages[@]}"; do
  [ -n "${have[$package]:-}" ] || missing+=("$package")
done

if ((${#missing[@]})); then
  command=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo)
  else
    echo "deps: these packages are missing: ${missing[*]}" >&2
    echo "deps: install them with:" >&2
    echo "  sudo apt-get update && sudo ${command[*]}" >&2
    exit 1
  fi
  echo "deps: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${command[@]}" -q
  [ -z "$cargo" ] && cargo=$(command -v cargo)
fi

if ! "$cargo" metadata --format-version 1 --locked --offline --manifest-path deps/luau/Cargo.toml >/dev/null 2>&1; then
  echo "deps: fetching Luau's sources"
  "$cargo" fetch --locked --manifest-path deps/luau/Cargo.toml
fi

stamp=deps/npm/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ deps/npm/package-lock.json -nt "$stamp" ]; then
  echo "deps: installing the locked npm packages"
  (cd deps/npm && npm ci --no-audit --no-fund --loglevel=error)
fi

for extra in "$@"; do
  [ "$extra" = windows ] && scripts/windows_sources.sh
done
