#!/usr/bin/env bash
# examples.sh PREFIX SOURCE_DIR WORK_DIR TUNEBRIX [SANITIZERS]
# Builds the README's ten-line program, examples/host and examples/qt-widget
# against the package installed in PREFIX (found by CMake; pkg-config finds it
# too), plays a short MP3 with the first two to the sound server and into a
# WAV file, and with the Qt example into a WAV file; each WAV must equal
# `tunebrix convert` of the same file.
set -euo pipefail
prefix=$1 source=$2 work=$3 tunebrix=$4 sanitizers=${5:-}
. "$(dirname "$0")/common.sh"
needs sox lame pkg-config
fresh_work_dir "$work"

PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists tunebrix
options=(-DCMAKE_PREFIX_PATH="$prefix")
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A sanitized library needs the sanitizer's runtime in the program.
[[ -n $sanitizers ]] && options+=(-DCMAKE_CXX_FLAGS="-fsanitize=$sanitizers"
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers")
# The README's program, as a reader would copy it, next to examples/host.
mkdir -p "$work/readme-src"
sed -n '/^## Embed it/,/^## /p' "$source/README.md" | sed -n '/^```cpp/,/^```/p' | sed '1d;$d' \
    >"$work/readme-src/main.cpp"
sed 's/tunebrix-example-host/ten-lines/' "$source/examples/host/CMakeLists.txt" \
    >"$work/readme-src/CMakeLists.txt"
examples=("$source/examples/host" "$work/readme-src")
# The Qt widget is installed when the build has Qt.
with_qt=false
[[ -e $prefix/lib/libtunebrix_qt.so ]] && with_qt=true && examples+=("$source/examples/qt-widget")
$with_qt && PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists tunebrix-qt
for example in "${examples[@]}"; do
    name=$(basename "$example")
    cmake -S "$example" -B "$work/build-$name" "${options[@]}" >/dev/null
    cmake --build "$work/build-$name" >/dev/null
done

sox -n -r 44100 -c 2 "$work/tone.wav" synth 1.5 sine 440 sine 550 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
"$tunebrix" convert "$work/tone.mp3" "$work/cli.wav" >/dev/null
# 1.5 s of 16-bit stereo at 44.1 kHz, less the first millisecond, and a header.
size=$(stat -c %s "$work/cli.wav")
((size > 250000)) || { echo "the WAV holds only $size bytes"; exit 1; }

"$work/build-readme-src/ten-lines" "$work/tone.mp3" "$work/ten-lines.wav"
cmp "$work/ten-lines.wav" "$work/cli.wav"
"$work/build-readme-src/ten-lines" "$work/tone.mp3"
"$work/build-host/tunebrix-example-host" "$work/tone.mp3" "$work/host.wav"
cmp "$work/host.wav" "$work/cli.wav"
"$work/build-host/tunebrix-example-host" "$work/tone.mp3" | tee "$work/host-sound.txt"
grep -q "played to the end" "$work/host-sound.txt"

if $with_qt; then
    QT_QPA_PLATFORM=offscreen "$work/build-qt-widget/tunebrix-qt-widget-example" \
        "$work/tone.mp3" "$work/qt.wav"
    cmp "$work/qt.wav" "$work/cli.wav"
fi
echo "the README program and both examples built against the installed package; they played and converted the file"
