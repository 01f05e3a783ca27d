#!/usr/bin/env bash
# The hand-over benchmark: three files of one format played one after another
# to the null sink of a private PulseAudio server, `tunebrix play a b c`
# against `mpg123 -q -o pulse a b c` in alternating pairs. Per run: the wall
# time and the sink inputs (streams) the play opened, counted from
# `pactl subscribe`. Prints the streams of tunebrix (goal: 1) and the median
# of the pairs' wall-time differences (goal: <= 150 ms).
#   run-queue-bench.sh [--smoke] TUNEBRIX MEDIA_DIR [PAIRS]
# --smoke: one-second files, one pair; checks the chain and the one stream,
# its times mean nothing. Exits non-zero when a run fails or tunebrix opens
# more than one stream; a missed time goal is only reported.
set -euo pipefail

smoke=false
if [[ ${1:-} == --smoke ]]; then
    smoke=true
    shift
fi
tunebrix=$(realpath "${1:?tunebrix program}")
media=${2:?media directory}
here=$(cd "$(dirname "$0")" && pwd)
seconds=5 pairs=${3:-5}
$smoke && seconds=1 pairs=${3:-1}

for tool in sox lame mpg123 pactl pulseaudio; do
    command -v "$tool" >/dev/null || { echo "queue bench: $tool is missing" >&2; exit 1; }
done

mkdir -p "$media"
files=()
for name in a b c; do
    mp3=$media/${name}_${seconds}s.mp3
    if [[ ! -f $mp3 ]]; then
        sox -q -n -r 44100 -b 16 -c 2 "$media/$name.wav" synth "$seconds" pinknoise gain -6
        lame --quiet -b 128 "$media/$name.wav" "$mp3"
        rm -f "$media/$name.wav"
    fi
    files+=("$mp3")
done

work=$(mktemp -d "${TMPDIR:-/tmp}/queue-bench-XXXXXX")
server_dir=$work/server
subscriber=
cleanup() {
    [[ -n $subscriber ]] && kill "$subscriber" 2>/dev/null || true
    "$here/../../tests/support/pulse-server.sh" stop "$server_dir" || true
    rm -rf "$work"
}
trap cleanup EXIT
PULSE_SERVER=$("$here/../../tests/support/pulse-server.sh" start "$server_dir")
export PULSE_SERVER
export TUNEBRIX_SYSTEM_DIR=$work/system

# Every new sink input of the server, one line each, from now on.
pactl subscribe >"$work/events" 2>/dev/null &
subscriber=$!
sleep 0.5 # until it is connected
new_streams() { grep -c "'new' on sink-input" "$work/events" || true; }

# run NAME COMMAND...: prints "wall_ms streams".
run() {
    local before after start end
    shift # the name
    before=$(new_streams)
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
    end=$(date +%s%N)
    sleep 0.3 # the last events reach the subscriber
    after=$(new_streams)
    echo "$(((end - start) / 1000000)) $((after - before))"
}

"$tunebrix" info "${files[0]}" >/dev/null # deploys the engine before the timing
diffs=() streams_max=0
for ((pair = 0; pair < pairs; pair++)); do
    if ((pair % 2 == 0)); then
        read -r ours ours_streams < <(run tunebrix "$tunebrix" play "${files[@]}")
        read -r theirs theirs_streams < <(run mpg123 mpg123 -q -o pulse "${files[@]}")
    else
        read -r theirs theirs_streams < <(run mpg123 mpg123 -q -o pulse "${files[@]}")
        read -r ours ours_streams < <(run tunebrix "$tunebrix" play "${files[@]}")
    fi
    printf 'pair %d: tunebrix %d ms, %d stream(s); mpg123 %d ms, %d stream(s)\n' \
        "$pair" "$ours" "$ours_streams" "$theirs" "$theirs_streams"
    diffs+=($((ours - theirs)))
    ((ours_streams > streams_max)) && streams_max=$ours_streams
done
median=$(printf '%s\n' "${diffs[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
echo "streams opened by tunebrix for 3 files of one format: $streams_max (goal: 1)"
echo "tunebrix play minus mpg123 -o pulse, median of $pairs pair(s): $median ms (goal: <= 150 ms)"
((streams_max == 1)) || { echo "queue bench: more than one stream" >&2; exit 1; }
if $smoke; then exit 0; fi
((median <= 150)) || echo "queue bench: the time goal is missed"
