#!/usr/bin/env bash
# make-icons.sh TUNEBRIX OUT_DIR
# The player's icon is the control's face: rendered at 48 x 48 by `tunebrix
# about --face` (no display needed), and as a scalable SVG that holds the
# same picture, drawn with sharp pixels at any size.
set -euo pipefail
tunebrix=$1 out=$2
mkdir -p "$out/48x48/apps" "$out/scalable/apps"
"$tunebrix" about --face "$out/48x48/apps/tunebrix-player.png"
{
    printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
    printf 'width="48" height="48" viewBox="0 0 48 48">\n'
    printf '<image width="48" height="48" style="image-rendering:pixelated" '
    printf 'xlink:href="data:image/png;base64,'
    base64 -w0 "$out/48x48/apps/tunebrix-player.png"
    printf '"/>\n</svg>\n'
} >"$out/scalable/apps/tunebrix-player.svg"
