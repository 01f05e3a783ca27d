#!/usr/bin/env bash
# debian-package.sh BUILD_DIR WORK_DIR [SANITIZERS]
# Makes the .deb with `cpack -G DEB`, checks it with lintian (no errors),
# installs it with dpkg -i, runs `tunebrix info` and `tunebrix-player
# --screenshot` from the installed files, and removes it again.
set -euo pipefail
build=$1 work=$2 sanitizers=${3:-}
skip() { echo "SKIP: $*"; exit 77; }
[[ -z $sanitizers ]] || skip "a package is made from a build without sanitizers"
((EUID == 0)) || skip "installing the package needs root"
for tool in cpack dpkg lintian sox lame; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
if dpkg-query -W -f='${Status}' tunebrix 2>/dev/null | grep -q "install ok installed"; then
    skip "a tunebrix package is installed already; it is left as it is"
fi
rm -rf "$work"
mkdir -p "$work/system"
chmod 755 "$work/system"

cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >/dev/null
debs=("$work"/deb/tunebrix_*_amd64.deb)
[[ ${#debs[@]} == 1 && -s ${debs[0]} ]] || { echo "cpack made no package"; exit 1; }
deb=${debs[0]}
dpkg-deb -f "$deb" Depends | grep -q 'libmpg123-0' || { echo "Depends lacks libmpg123"; exit 1; }
dpkg-deb -c "$deb" | grep -q './usr/share/man/man1/tunebrix.1.gz'
lintian --allow-root --fail-on error "$deb"

trap 'dpkg -P tunebrix >/dev/null' EXIT
dpkg -i "$deb" >/dev/null
export TUNEBRIX_SYSTEM_DIR="$work/system"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
lame --quiet -b 128 --id3v2-only --tt "Packaged" "$work/tone.wav" "$work/tone.mp3"
info=$(/usr/bin/tunebrix info "$work/tone.mp3")
grep -qx '    title    Packaged' <<<"$info" || { echo "$info"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tunebrix-player "$work/tone.mp3" \
    --settings "$work/settings.json" --screenshot "$work/player.png"
[[ -s $work/player.png ]]
echo "$(basename "$deb") built, lint-free of errors, installed and run"
