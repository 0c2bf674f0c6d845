#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian's packages first, then the locked
# packages of cargo (Luau's sources) and npm (Luau packages, fonts, the Luau formatter).
# Quick when everything is there already.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git
  clang-19 clang-format-19 clang-tidy-19 libclang-rt-19-dev
  libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev libarchive-dev libcurl4-openssl-dev libasio-dev libcpp-httplib-dev
  nlohmann-json3-dev libtomlplusplus-dev libutf8proc-dev
  libsdl2-dev libsdl2-image-dev libpng-dev libjpeg-dev libtiff-dev
  libfreetype-dev libharfbuzz-dev libvorbis-dev fonts-inter-variable
  libseccomp-dev libsecret-1-dev
  xvfb xauth libgl1-mesa-dri openssl
  cargo npm
)

missing=()
for package in "${packages[@]}"; do
  case "$package" in
    cargo) command -v cargo >/dev/null 2>&1 || missing+=(cargo) ;;
    npm) command -v npm >/dev/null 2>&1 || missing+=(npm) ;;
    *) dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package") ;;
  esac
done

if ((${#missing[@]})); then
  command=(apt-get install -y --no-install-recommends "${missing[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    echo "deps: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${command[@]}"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    echo "deps: installing ${missing[*]}"
    sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive "${command[@]}"
  else
    echo "deps: these packages are missing; install them with:" >&2
    echo "  sudo apt-get update && sudo ${command[*]}" >&2
    exit 1
  fi
fi

cargo=cargo
command -v cargo >/dev/null 2>&1 || cargo="$HOME/.cargo/bin/cargo"
if ! "$cargo" metadata --format-version 1 --locked --offline --manifest-path deps/luau/Cargo.toml >/dev/null 2>&1; then
  echo "deps: fetching Luau's sources"
  "$cargo" fetch --locked --manifest-path deps/luau/Cargo.toml
fi

stamp=deps/npm/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ deps/npm/package-lock.json -nt "$stamp" ]; then
  echo "deps: installing the locked npm packages"
  (cd deps/npm && npm ci --no-audit --no-fund --loglevel=error)
fi
