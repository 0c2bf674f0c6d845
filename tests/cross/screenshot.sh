#!/usr/bin/env bash
# The Windows client's offline walk under Wine, photographed in a real window, and compared pixel
# by pixel with the Linux client's picture of the same base when a Linux build is there.
#
# The sample base is made by the Windows build's own generator into a scratch folder, so both
# programs draw the same files. Under Wine SDL's offscreen driver has only the software renderer,
# which the client refuses (no custom blends), so the window is the system's own driver on the X
# display, with Direct3D 11 named: Direct3D 12 aborts in Wine's vkd3d on Mesa.
#
#   tests/cross/screenshot.sh <wine> <skarnclient.exe> <sampleworld.exe> [linux skarnclient]
#
# The Linux program defaults to build/debug/bin/skarnclient beside this tree; without one the
# Windows picture is only checked to be a picture of more than one colour.
set -euo pipefail
wine=$1
client=$(realpath "$2")
generator=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
linux=${4:-$here/../../build/debug/bin/skarnclient}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export WINEDEBUG=-all

cd "$folder"
start=$SECONDS
"$wine" "$generator" assets build/bases-src >generator.log 2>&1 || {
  tail -20 generator.log >&2
  echo "screenshot: the Windows generator made no sample base" >&2
  exit 1
}
echo "screenshot: sample base made by $(basename "$generator") in $((SECONDS - start)) s"

start=$SECONDS
SDL_VIDEODRIVER=windows SDL_RENDER_DRIVER=direct3d11 SDL_AUDIODRIVER=dummy \
  timeout 300 "$wine" "$client" --offline --screenshot windows.png >client.log 2>&1 || {
  tail -20 client.log >&2
  echo "screenshot: the Windows client failed" >&2
  exit 1
}
echo "screenshot: Windows picture taken in $((SECONDS - start)) s"
python3 "$here/png_compare.py" --check windows.png

if [ ! -x "$linux" ]; then
  echo "screenshot: no Linux client at $linux: the pictures were not compared"
  exit 0
fi
HOME=$folder/home XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 120 "$linux" --offline --screenshot linux.png >linux.log 2>&1 || {
  tail -20 linux.log >&2
  echo "screenshot: the Linux client failed" >&2
  exit 1
}
python3 "$here/png_compare.py" windows.png linux.png
