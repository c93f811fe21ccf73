#!/usr/bin/env bash
# Draws the GDI test scene twice into docs/pictures: with the emulation (native build) and
# with the real GDI (the win64 build under Wine, its BMP turned into PNG by the native
# build). Needs the gdiscene target of both presets built, an X server for Wine (run it
# under xvfb-run -a), and leaves the pictures for a look before they are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
native=build/native/tools/gdiscene/gdiscene
windows=build/win64/tools/gdiscene/gdiscene.exe
if [ ! -x "$native" ] || [ ! -f "$windows" ]; then
  echo "gdiscene-pictures: build gdiscene first: cmake --build --preset native --target gdiscene" \
    "&& cmake --build --preset win64 --target gdiscene" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/pictures
"$native" docs/pictures/gdiscene-emulation.png
scripts/wine-run.sh "$windows" "Z:$work/scene.bmp"
"$native" --convert "$work/scene.bmp" docs/pictures/gdiscene-wine.png
echo "gdiscene-pictures: docs/pictures/gdiscene-emulation.png docs/pictures/gdiscene-wine.png"
