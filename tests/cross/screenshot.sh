#!/usr/bin/env bash
# The Windows client's offline walk under Wine, photographed in a real window, and compared with
# the Linux client's picture of the same base.
#
# The sample base is made by the Windows build's own generator into a scratch folder, so both
# programs draw the same files. Under Wine SDL's offscreen driver has only the software renderer,
# which the client refuses (no custom blends), so the window is the system's own driver on the X
# display, with Direct3D 11 named: Direct3D 12 aborts in Wine's vkd3d on Mesa.
#
#   tests/cross/screenshot.sh <wine> <skarnclient.exe> <sampleworld.exe> [linux skarnclient]
#
# The Linux program defaults to build/debug/bin/skarnclient beside this tree; without one the
# check is skipped (exit 77), the Windows picture only checked to be a picture of more than one
# colour. The pictures are left in the working folder: windows.png, linux.png, and difference.png
# where they differ. They must be of one size, and every channel of every pixel within 2 of the
# other's: room for another driver's rounding of a blend, none for a sprite, a letter or a frame
# drawn elsewhere, in another colour or not at all.
set -euo pipefail
wine=$1
client=$(realpath "$2")
generator=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
linux=${4:-$here/../../build/debug/bin/skarnclient}
out=$PWD
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export WINEDEBUG=-all
rm -f "$out/windows.png" "$out/linux.png" "$out/difference.png"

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
cp windows.png "$out/"
python3 "$here/png_compare.py" --check windows.png

if [ ! -x "$linux" ]; then
  echo "screenshot: no Linux client at $linux: the pictures were not compared"
  exit 77
fi
HOME=$folder/home XDG_CONFIG_HOME=$folder/config XDG_CACHE_HOME=$folder/cache \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  timeout 120 "$linux" --offline --screenshot linux.png >linux.log 2>&1 || {
  tail -20 linux.log >&2
  echo "screenshot: the Linux client failed" >&2
  exit 1
}
cp linux.png "$out/"
python3 "$here/png_compare.py" --channel 2 --difference "$out/difference.png" windows.png linux.png
