#!/usr/bin/env bash
# debian-package.sh BUILD_DIR WORK_DIR [SANITIZERS]
# Makes the .deb with `cpack -G DEB`: its programs and libraries stripped,
# their debug information in the -dbgsym .ddeb under their build IDs. Checks it
# with lintian (no errors, and none of the warnings the package has been
# cleared of), installs it with dpkg -i, runs `tunebrix info` and
# `tunebrix-player --screenshot` from the installed files, and removes it
# again. The linker's cache follows the libraries through the ldconfig
# trigger, with no maintainer script calling ldconfig.
set -euo pipefail
build=$1 work=$2 sanitizers=${3:-}
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[[ -z $sanitizers ]] || skip "a package is made from a build without sanitizers"
for tool in cpack dpkg lintian readelf sox lame; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
rm -rf "$work"
mkdir -p "$work/system"
chmod 755 "$work/system"

cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >/dev/null
debs=("$work"/deb/tunebrix_*_amd64.deb)
[[ ${#debs[@]} == 1 && -s ${debs[0]} ]] || fail "cpack made no package"
deb=${debs[0]}
ddeb=${deb%_amd64.deb}_amd64.ddeb
ddeb=${ddeb/tunebrix_/tunebrix-dbgsym_}
[[ -s $ddeb ]] || fail "cpack made no $(basename "$ddeb")"
dpkg-deb -f "$deb" Depends | grep -q 'libmpg123-0' || fail "Depends lacks libmpg123"
# Listed whole before matching: grep -q leaving early would fail the pipe.
contents=$(dpkg-deb -c "$deb")
grep -q './usr/share/man/man1/tunebrix.1.gz' <<<"$contents" || fail "no manual page in the package"

# The ldconfig trigger renews the linker's cache; no maintainer script does.
dpkg-deb -e "$deb" "$work/control"
grep -qx 'activate-noawait ldconfig' "$work/control/triggers" || fail "no ldconfig trigger"
for script in preinst postinst prerm postrm; do
    [[ ! -e $work/control/$script ]] || ! grep -q ldconfig "$work/control/$script" ||
        fail "the $script calls ldconfig"
done

# Every ELF file of the package is stripped, and the -dbgsym package holds its
# debug information under its build ID.
dpkg-deb -x "$deb" "$work/files"
dpkg-deb -x "$ddeb" "$work/debug"
elf_files=0
while IFS= read -r -d '' file; do
    [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] || continue
    elf_files=$((elf_files + 1))
    name=${file#"$work/files"}
    # Read whole before matching: with pipefail, grep -q leaving early (or
    # readelf's complaint about a debug file's missing interpreter) would
    # fail the pipe whatever it found.
    sections=$(readelf -SW "$file" 2>/dev/null || true)
    grep -Eq ' \.(debug_info|symtab) ' <<<"$sections" && fail "$name is not stripped"
    id=$(readelf -nW "$file" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [[ -n $id ]] || fail "$name has no build ID"
    debug=$work/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [[ -s $debug ]] || fail "the -dbgsym package lacks the debug information of $name"
    sections=$(readelf -SW "$debug" 2>/dev/null || true)
    grep -q ' \.debug_info ' <<<"$sections" || fail "$debug holds no debug information"
done < <(find "$work/files" -type f -print0)
((elf_files >= 4)) || fail "the package holds only $elf_files ELF files"

lintian --allow-root --fail-on error "$deb" | tee "$work/lintian.txt"
cleared=(hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro
         unstripped-binary-or-object no-manual-page bad-whatis-entry manpage-has-useless-whatis-entry
         maintscript-calls-ldconfig maintainer-script-empty)
for tag in "${cleared[@]}"; do
    ! grep -q ": $tag " "$work/lintian.txt" || fail "lintian warns again: $tag"
done

((EUID == 0)) || skip "installing the package needs root (it is made and lint-checked)"
if dpkg-query -W -f='${Status}' tunebrix 2>/dev/null | grep -q "install ok installed"; then
    skip "a tunebrix package is installed already; it is left as it is"
fi
trap 'dpkg -P tunebrix >/dev/null' EXIT
dpkg -i "$deb" >/dev/null
# The trigger ran ldconfig: the cache names the libraries by their sonames.
cache=$(ldconfig -p)
for soname in libtunebrix_control.so.1 libtunebrix_qt.so.1; do
    grep -q "^[[:space:]]$soname " <<<"$cache" || fail "the linker's cache lacks $soname"
done
export TUNEBRIX_SYSTEM_DIR="$work/system"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 0.5 sine 440 vol 0.5
lame --quiet -b 128 --id3v2-only --tt "Packaged" "$work/tone.wav" "$work/tone.mp3"
info=$(/usr/bin/tunebrix info "$work/tone.mp3")
grep -qx '    title    Packaged' <<<"$info" || { echo "$info"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tunebrix-player "$work/tone.mp3" \
    --settings "$work/settings.json" --screenshot "$work/player.png"
[[ -s $work/player.png ]]
dpkg -P tunebrix >/dev/null
trap - EXIT
cache=$(ldconfig -p)
! grep -q "^[[:space:]]libtunebrix_control\.so\.1 " <<<"$cache" ||
    fail "the linker's cache keeps the removed library"
echo "$(basename "$deb") built, stripped beside its -dbgsym package, lint-free of errors and of the cleared warnings, installed, run and removed"
