#!/usr/bin/env bash
# The batch benchmark, side by side in one run with hyperfine:
# - batch: `tunebrix convert F1..F6 --into DIR` (a control per core) against
#   `mpg123 -w` over the same six files one after another (a shell loop);
#   goal: at least 1.8 times as fast on two cores;
# - single: `tunebrix convert FILE OUT` against `mpg123 -w` on one long file.
# Every WAV file must hold mpg123's samples; the script fails if one does not.
#   run-batch-bench.sh [--smoke] TUNEBRIX MEDIA_ROOT [RUNS]
# MEDIA_ROOT keeps the generated MP3 files between runs (full/ or smoke/):
# six 2-minute VBR files and a 10-minute one (--smoke: 5 and 10 seconds, two
# runs; it checks that everything works, its figures mean nothing). The WAV
# files go to a temporary directory in TUNEBRIX_BENCH_OUT (default /dev/shm,
# so that the disk does not set the pace) and are removed. A missed speed
# goal is only reported.
set -euo pipefail

smoke=false
if [[ ${1:-} == --smoke ]]; then
    smoke=true
    shift
fi
tunebrix=${1:?tunebrix program}
media_root=${2:?media directory}
if $smoke; then
    media=$media_root/smoke batch_seconds=5 single_seconds=10 runs=${3:-2}
else
    media=$media_root/full batch_seconds=120 single_seconds=600 runs=${3:-5}
fi

# Something music-like rather than a pure tone, so that the encoder spends its
# bits as it would on real sound: pink noise under a sweep and a slow tremolo.
encode() {  # encode SECONDS OUT: VBR -V2, kept between runs
    local seconds=$1 out=$2
    [[ -f $out ]] && return
    sox -q -n -r 44100 -b 16 -c 2 -e signed -t raw - \
        synth "$seconds" pinknoise synth "$seconds" sine mix 220-1760 \
        synth "$seconds" sine amod 0.5 gain -4 |
        lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -V2 - "$out.part" 2>/dev/null
    mv "$out.part" "$out"
}
mkdir -p "$media"
(
    flock 9
    for i in 1 2 3 4 5 6; do encode "$batch_seconds" "$media/batch$i.mp3"; done
    encode "$single_seconds" "$media/single.mp3"
) 9>"$media/lock"
batch=("$media"/batch[1-6].mp3)

out_root=${TUNEBRIX_BENCH_OUT:-/dev/shm}
[[ -d $out_root && -w $out_root ]] || out_root=$media_root
out=$(mktemp -d "$out_root/batch-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT
# The engine the command uses is the one inside this tunebrix, not one
# deployed earlier (and nothing is deployed into the user's own directory).
export TUNEBRIX_SYSTEM_DIR=$out/system
mkdir -p -m 755 "$TUNEBRIX_SYSTEM_DIR" "$out/ours" "$out/mpg123"

status=0
# same OURS THEIRS: the format fields (bytes 21 to 36) and the samples agree.
same() {
    if ! cmp -s <(head -c 36 "$1" | tail -c +21) <(head -c 36 "$2" | tail -c +21) ||
        ! cmp -s <(tail -c +45 "$1") <(tail -c +45 "$2"); then
        echo "$(basename "$1"): the WAV differs from mpg123's" >&2
        status=1
    fi
}

# compare NAME OURS MPG123: hyperfine both, a warm-up each, then RUNS each;
# prints the medians and how many times as fast ours is.
compare() {
    local name=$1 csv=$out/$1.csv
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
        -n ours "$2" -n mpg123 "$3" >/dev/null 2>&1 ||
        { echo "$name: a conversion failed: $2; $3" >&2; exit 1; }
    # CSV columns: command,mean,stddev,median,user,system,min,max
    awk -F, -v n="$name" -v r="$runs" -v g="$4" '
        $1 == "ours" { o = $4; oc = $5 + $6 } $1 == "mpg123" { m = $4; mc = $5 + $6 }
        END { printf "%s: %d runs each, median: tunebrix %.0f ms, mpg123 %.0f ms; tunebrix is %.2fx as fast (%s); CPU time tunebrix %.0f ms, mpg123 %.0f ms\n", n, r, o * 1e3, m * 1e3, m / o, g, oc * 1e3, mc * 1e3 }' "$csv"
}

echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
loop="for f in ${batch[*]}; do mpg123 -q -w $out/mpg123/\$(basename \$f .mp3).wav \$f; done"
compare batch "$tunebrix convert ${batch[*]} --into $out/ours" "$loop" "goal >= 1.8 on 2 cores"
for mp3 in "${batch[@]}"; do
    name=$(basename "$mp3" .mp3)
    same "$out/ours/$name.wav" "$out/mpg123/$name.wav"
done
compare single "$tunebrix convert $media/single.mp3 $out/single.ours.wav" \
    "mpg123 -q -w $out/single.mpg123.wav $media/single.mp3" "one file, $single_seconds s"
same "$out/single.ours.wav" "$out/single.mpg123.wav"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg) (the machine may be shared: figures vary with its load)"
exit $status
