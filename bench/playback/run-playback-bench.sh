#!/usr/bin/env bash
# The playback benchmark: `tunebrix play` against `mpg123 -q -o pulse` on the
# same clip, played to a null sink of a private PulseAudio server (or, with
# TUNEBRIX_SOUND_SERVER=pipewire, of a private PipeWire with its PulseAudio
# service), in alternating pairs. Per run: the client's CPU time and voluntary context
# switches (/usr/bin/time), the server's CPU time (/proc/PID/stat before and
# after, summed over its processes) and the wall time. Then the same with a host that reads MP3GetVolume
# every 350 ms (`tunebrix script`), as the Qt player does, so that the peak
# meter's cost counts. Last, how promptly playback answers (PLAYBACK_LATENCY:
# first sound, pause, stop, seek, position, end, the gap between two files).
#   run-playback-bench.sh [--smoke] TUNEBRIX PLAYBACK_LATENCY MEDIA_DIR [PAIRS]
# MEDIA_DIR keeps the clips between runs. --smoke: a three-second clip, one
# pair, one round of latencies; checks the chain, its figures mean nothing
# (latencies are shown, not held to their limits).
# Exits non-zero when a run fails or a latency passes its limit; a missed CPU
# goal is only reported.
set -euo pipefail

smoke=false
if [[ ${1:-} == --smoke ]]; then
    smoke=true
    shift
fi
tunebrix=$(realpath "${1:?tunebrix program}")
latency=$(realpath "${2:?playback_latency program}")
media=${3:?media directory}
here=$(cd "$(dirname "$0")" && pwd)
# The full run's server moves sound in shared memory, as a desktop's does;
# the smoke, run beside the suite, takes the tests' steadier copy.
seconds=30 pairs=${4:-7} rounds=5 judge=() server_options=(--shared-memory)
$smoke && seconds=3 pairs=${4:-1} rounds=1 judge=(--limits-reported-only) server_options=()

server=${TUNEBRIX_SOUND_SERVER:-pulseaudio}
server_tools=(pulseaudio)
[[ $server == pipewire ]] && server_tools=(pipewire pipewire-pulse wireplumber dbus-daemon)
for tool in sox lame mpg123 pactl "${server_tools[@]}" /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "playback bench: $tool is missing" >&2; exit 1; }
done

mkdir -p "$media"
clip=$media/clip-$seconds.mp3
if [[ ! -s $clip ]]; then
    # A VBR clip: pink noise under a sweep, with a slow tremolo.
    sox -n -r 44100 -c 2 -b 16 "$media/clip.wav" synth "$seconds" pinknoise synth "$seconds" \
        sine mix 100-4000 tremolo 0.5 40 vol 0.5
    lame --quiet -V2 "$media/clip.wav" "$clip"
    rm -f "$media/clip.wav"
fi
# For the latencies: a tone, silence, a tone (4 s each); two one-second tones.
tone() { sox -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine 440 vol 0.5; }
if [[ ! -s $media/b.mp3 ]]; then
    tone "$media/t4.wav" 4
    sox -n -r 44100 -c 2 -b 16 "$media/s4.wav" trim 0 4
    sox "$media/t4.wav" "$media/s4.wav" "$media/t4.wav" "$media/marks.wav"
    lame --quiet -b 128 "$media/marks.wav" "$media/marks.mp3"
    tone "$media/t1.wav" 1
    lame --quiet -b 128 "$media/t1.wav" "$media/a.mp3"
    cp "$media/a.mp3" "$media/b.mp3"
    rm -f "$media"/*.wav
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/playback-bench-XXXXXX")
server_dir=$work/server
cleanup() {
    "$here/../../tests/support/pulse-server.sh" stop "$server_dir" || true
    rm -rf "$work"
}
trap cleanup EXIT
PULSE_SERVER=$("$here/../../tests/support/pulse-server.sh" start "$server_dir" "${server_options[@]}")
export PULSE_SERVER
# The engine each run uses is the one inside this tunebrix, not one deployed
# earlier.
export TUNEBRIX_SYSTEM_DIR=$work/system
# PulseAudio is one process; PipeWire is pipewire, its session manager,
# its PulseAudio service and their session bus: all of them count.
server_pids=$(cat "$server_dir/pid" 2>/dev/null || cat "$server_dir/pids")
ticks=$(getconf CLK_TCK)

# The meter host: open, play, read the level every 350 ms until a second
# before the end, then wait for the end.
meter_script=$work/meter.jsonl
{
    echo '{"op":"create"}'
    printf '{"op":"call","name":"MP3Open","args":["%s"]}\n' "$(realpath "$clip")"
    echo '{"op":"call","name":"MP3Play"}'
    for ((i = 0; i < (seconds - 1) * 1000 / 350; i++)); do
        echo '{"op":"get","name":"MP3GetVolume"}'
        echo '{"op":"pump","ms":350}'
    done
    echo '{"op":"wait","event":"PlayFinished","timeout_ms":5000}'
} >"$meter_script"

declare -A cmd=(
    [play]="$tunebrix play $clip"
    [meter]="$tunebrix script $meter_script"
    [mpg123]="mpg123 -q -o pulse $clip"
)

server_ticks() {
    local pid sum=0
    for pid in $server_pids; do
        sum=$((sum + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
    done
    echo "$sum"
}

# One run: prints "client_s server_s voluntary_switches wall_s".
run_one() {
    local name=$1 before after
    before=$(server_ticks)
    /usr/bin/time -o "$work/time" -f '%U %S %w %e' ${cmd[$name]} >"$work/out" 2>"$work/err" ||
        { echo "playback bench: $name failed:" >&2; cat "$work/err" >&2; exit 1; }
    if [[ $name == meter ]] && ! grep -q '"event":"PlayFinished"' "$work/out"; then
        echo "playback bench: the meter host saw no PlayFinished" >&2
        exit 1
    fi
    after=$(server_ticks)
    awk -v b="$before" -v a="$after" -v t="$ticks" '{ printf "%.3f %.3f %d %.3f\n", $1 + $2, (a - b) / t, $3, $4 }' "$work/time"
}

# The median of the numbers on stdin, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }

# compare OURS: alternating pairs of OURS and mpg123; prints the medians and
# the median of the pairs' ratios of client+server CPU.
compare() {
    local ours=$1 rows=$work/$1.rows
    : >"$rows"
    run_one "$ours" >/dev/null
    run_one mpg123 >/dev/null
    for ((i = 0; i < pairs; i++)); do
        local a b
        if ((i % 2)); then
            b=$(run_one mpg123)
            a=$(run_one "$ours")
        else
            a=$(run_one "$ours")
            b=$(run_one mpg123)
        fi
        echo "$a $b" >>"$rows"
    done
    local col
    for col in 1 2 3 4 5 6 7 8; do
        awk -v c=$col '{ print $c }' "$rows" | median
    done | paste -sd' ' | awk -v n="$ours" -v p="$pairs" '{
        printf "%-6s %d pairs, medians: client CPU %.2f s, server CPU %.2f s, voluntary switches %d, wall %.2f s\n", n, p, $1, $2, $3, $4
        printf "mpg123 (same pairs):    client CPU %.2f s, server CPU %.2f s, voluntary switches %d, wall %.2f s\n", $5, $6, $7, $8
    }'
    local ratio
    ratio=$(awk '{ print ($1 + $2) / ($5 + $6) }' "$rows" | median)
    awk -v n="$ours" -v r="$ratio" 'BEGIN {
        printf "%s: client+server CPU ratio against mpg123 %.3f (median of the pairs; goal <= 0.5)\n", n, r
    }'
}

echo "clip: $seconds s VBR -V2; server: private $server, null sink (pids $(paste -sd' ' <<<"$server_pids"))"
compare play
compare meter
echo "latencies on the null sink's monitor (playback_latency, $rounds rounds):"
"$latency" "$media" "$tunebrix" "$rounds" "${judge[@]}"
