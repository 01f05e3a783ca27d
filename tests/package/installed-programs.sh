#!/usr/bin/env bash
# installed-programs.sh BUILD_DIR WORK_DIR
# Installs BUILD_DIR into WORK_DIR/prefix and checks what a desktop needs:
# both programs, the launcher (valid for desktop-file-validate when that is
# installed) and the icon; then runs `tunebrix info` and `tunebrix-player
# --screenshot` from the installed files on a file that carries only an
# ID3v2 tag.
set -euo pipefail
build=$1 work=$2
. "$(dirname "$0")/common.sh"
needs sox lame
fresh_work_dir "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/tunebrix-player.desktop
for file in "$prefix/bin/tunebrix" "$prefix/bin/tunebrix-player" "$desktop" \
    "$prefix/share/icons/hicolor/48x48/apps/tunebrix-player.png" \
    "$prefix/share/icons/hicolor/scalable/apps/tunebrix-player.svg"; do
    [[ -s $file ]] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Exec=tunebrix-player %U' "$desktop"
grep -qx 'MimeType=audio/mpeg;audio/x-mpegurl;' "$desktop"  # MP3 files and M3U playlists
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop"
else
    echo "desktop-file-validate is not installed: the launcher is not validated"
fi
head -c 8 "$prefix/share/icons/hicolor/48x48/apps/tunebrix-player.png" | od -An -tx1 |
    grep -q '89 50 4e 47 0d 0a 1a 0a' || { echo "the icon is no PNG"; exit 1; }

sox -n -r 44100 -c 2 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
lame --quiet -b 128 --id3v2-only --tt "Installed" --ta "Prefix" "$work/tone.wav" "$work/tone.mp3"
info=$("$prefix/bin/tunebrix" info "$work/tone.mp3")
grep -qx '  tag:       none' <<<"$info"
grep -qx '    title    Installed' <<<"$info" || { echo "$info"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tunebrix-player" "$work/tone.mp3" \
    --settings "$work/settings.json" --screenshot "$work/player.png"
[[ -s $work/player.png ]]
grep -q 'files=' "$work/player-queue.ini"
echo "installed programs, launcher and icon work from $prefix"
