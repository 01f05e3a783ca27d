#!/usr/bin/env bash
# Makes the MP3 files the engine benchmark converts, with real encoders from a
# synthesised signal, into DIR (kept there between runs).
#   make-bench-media.sh DIR [SECONDS LONG_SECONDS]
# Files: cbr128.mp3 and vbr.mp3 (lame -V2) of SECONDS (default 1200, twenty
# minutes), and vbr_noxing.mp3 (-V2 without the VBR header, so that its
# length takes a scan) of LONG_SECONDS (default 3600).
set -euo pipefail
dir=${1:?directory}
seconds=${2:-1200}
long_seconds=${3:-3600}
mkdir -p "$dir"
cd "$dir"
exec 9>lock
flock 9

# Something music-like rather than a pure tone, so that the encoder spends its
# bits as it would on real sound: pink noise under a sweep and a slow tremolo.
signal() {  # signal SECONDS: raw 16-bit stereo at 44.1 kHz on stdout
    sox -q -n -r 44100 -b 16 -c 2 -e signed -t raw - \
        synth "$1" pinknoise synth "$1" sine mix 220-1760 synth "$1" sine amod 0.5 gain -4
}
encode() {  # encode SECONDS OUT LAME_OPTIONS...
    local seconds=$1 out=$2
    shift 2
    [[ -f $out ]] && return
    # (lame warns that it reads raw input through libsndfile; it reads it right.)
    signal "$seconds" |
        lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian "$@" - "$out.part" 2>/dev/null
    mv "$out.part" "$out"
}
encode "$seconds" cbr128.mp3 -b 128
encode "$seconds" vbr.mp3 -V2
encode "$long_seconds" vbr_noxing.mp3 -V2 -t
