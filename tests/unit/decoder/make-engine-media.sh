#!/usr/bin/env bash
# Makes the MPEG audio files the engine tests play, with real encoders, into
# DIR. Every test process calls it; the first makes the files (under a lock,
# so that parallel tests wait for it) and the others find them done.
#   make-engine-media.sh DIR
set -euo pipefail
dir=${1:?directory}
mkdir -p "$dir"
cd "$dir"
# The marker's name changes when files are added, so that older sets are
# completed.
[[ -f complete-4 ]] && exit 0
exec 9>lock
flock 9
[[ -f complete-4 ]] && exit 0

# A stereo signal with different tones left and right, so that swapped or
# dropped channels show.
tone() {  # tone SECONDS RATE OUT.wav
    [[ -f $3 ]] || sox -q -n -r "$2" -b 16 -c 2 "$3" synth "$1" sine 440 sine 660 gain -3
}
tone 2 44100 tone2.wav
tone 3 44100 tone3.wav
tone 1 22050 tone1_22k.wav
tone 1 8000 tone1_8k.wav
tone 1 48000 tone1_48k.wav

make() {  # make OUT COMMAND...
    local out=$1
    shift
    [[ -f $out ]] || "$@" >/dev/null 2>&1
}
make cbr128.mp3 lame --quiet -b 128 -m j tone2.wav cbr128.mp3
make stereo.mp3 lame --quiet -b 160 -m s tone2.wav stereo.mp3
make dual.mp3 lame --quiet -b 128 -m d tone2.wav dual.mp3
make mono.mp3 lame --quiet -b 64 -m m tone2.wav mono.mp3
make vbr.mp3 lame --quiet -V2 tone3.wav vbr.mp3
make vbr_noxing.mp3 lame --quiet -V2 -t tone3.wav vbr_noxing.mp3
make mpeg2.mp3 lame --quiet -b 64 -m j tone1_22k.wav mpeg2.mp3
make mpeg25.mp3 lame --quiet -b 24 -m j tone1_8k.wav mpeg25.mp3
# Noise in small MPEG-1 frames: the encoder fills the bit reservoir, whose
# reach back over many frames a seek must make up for.
[[ -f noise32k.wav ]] ||
    sox -q -n -r 32000 -b 16 -c 2 noise32k.wav synth 3 pinknoise synth 3 sine mix 220-1760 gain -4
make noise_lowrate.mp3 lame --quiet -b 32 --resample 32 noise32k.wav noise_lowrate.mp3
# Noise in MPEG-2 and MPEG-2.5 frames (576 samples each), where a seek's
# preroll must also begin in step with a decode from the start.
[[ -f noise22k.wav ]] || sox -q -n -r 22050 -b 16 -c 2 noise22k.wav synth 3 whitenoise gain -3
[[ -f noise11k.wav ]] || sox -q -n -r 11025 -b 16 -c 2 noise11k.wav synth 3 pinknoise gain -3
make noise_mpeg2.mp3 lame --quiet -b 32 --resample 22.05 noise22k.wav noise_mpeg2.mp3
make noise_mpeg25.mp3 lame --quiet -b 16 --resample 11.025 noise11k.wav noise_mpeg25.mp3
make layer2.mp2 twolame --quiet -b 192 tone1_48k.wav layer2.mp2

# Layer I: no encoder at hand, so frames with every subband unallocated
# (silence), written by hand: MPEG-1, no CRC, 32 kbit/s, 48 kHz, mono;
# 32 bytes a frame.
if [[ ! -f layer1.mp1 ]]; then
    for _ in $(seq 100); do
        printf '\xff\xff\x14\xc0'
        head -c 28 /dev/zero
    done >layer1.mp1
fi

# Broken and foreign input.
[[ -f truncated.mp3 ]] || head -c 20000 cbr128.mp3 >truncated.mp3
if [[ ! -f corrupt.mp3 ]]; then
    { head -c 16000 cbr128.mp3; head -c 16000 /dev/urandom | tr '\377' '\000'; } >corrupt.mp3
fi
# Cut mid-frame, as a download that stopped leaves a file: by 1, 150 and 400
# bytes (a frame of cbr128.mp3 is 417 or 418 bytes).
for cut in 1 150 400; do
    [[ -f cut$cut.mp3 ]] || head -c -$cut cbr128.mp3 >cut$cut.mp3
done
# Streams whose rate changes mid-stream: files of another rate joined on.
make tone1_48k.mp3 lame --quiet -b 128 -m j tone1_48k.wav tone1_48k.mp3
[[ -f joined_48k.mp3 ]] || cat cbr128.mp3 tone1_48k.mp3 >joined_48k.mp3
[[ -f joined_22k.mp3 ]] || cat cbr128.mp3 mpeg2.mp3 >joined_22k.mp3
[[ -f text.txt ]] || printf 'Just some text, not audio at all.\n%.0s' $(seq 200) >text.txt
[[ -f empty.mp3 ]] || : >empty.mp3
touch complete-4
