#!/usr/bin/env bash
# example-host.sh BUILD_DIR HOST_SOURCE WORK_DIR TUNEBRIX [SANITIZERS]
# Installs BUILD_DIR into WORK_DIR/prefix, builds the example host against the
# installed package (CMake and pkg-config both find it), converts a short MP3
# with it and checks the WAV against `tunebrix convert` of the same file.
set -euo pipefail
build=$1 source=$2 work=$3 tunebrix=$4 sanitizers=${5:-}
for tool in sox lame pkg-config; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/system"
chmod 755 "$work/system"
export TUNEBRIX_SYSTEM_DIR="$work/system"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --exists tunebrix
host_options=()
command -v ccache >/dev/null && host_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A sanitized control library needs the sanitizer's runtime in the host.
[[ -n $sanitizers ]] && host_options+=(-DCMAKE_CXX_FLAGS="-fsanitize=$sanitizers"
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers")
cmake -S "$source" -B "$work/host" -DCMAKE_PREFIX_PATH="$work/prefix" "${host_options[@]}" >/dev/null
cmake --build "$work/host" >/dev/null

sox -n -r 44100 -c 2 "$work/tone.wav" synth 1.5 sine 440 sine 550 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
"$work/host/tunebrix-example-host" "$work/tone.mp3" "$work/host.wav"
"$tunebrix" convert "$work/tone.mp3" "$work/cli.wav" >/dev/null
cmp "$work/host.wav" "$work/cli.wav"
# 1.5 s of 16-bit stereo at 44.1 kHz, less the first millisecond, and a header.
size=$(stat -c %s "$work/host.wav")
((size > 250000)) || { echo "the WAV holds only $size bytes"; exit 1; }
echo "example host built against the installed package and converted the file"
