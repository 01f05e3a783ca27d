#!/usr/bin/env bash
# The engine benchmark: whole-process conversions to WAV through the engine and
# with `mpg123 -w`, same files, same run, timed in pairs with hyperfine; then
# the time of Open on a long file without a VBR header and the mean time of
# Seek.
#   run-engine-bench.sh [--smoke] ENGINE_BENCH MEDIA_ROOT [PAIRS]
# MEDIA_ROOT keeps the generated MP3 files between runs (full/ or smoke/).
# The WAV files go to a temporary directory in TUNEBRIX_BENCH_OUT (default
# /dev/shm, so that the disk does not set the pace) and are removed.
# --smoke: five-second files, one run each; checks that everything works and
# that the two conversions are identical, but its figures mean nothing.
# Exits non-zero when a step fails or the conversions differ; a missed speed
# goal is only reported.
set -euo pipefail

smoke=false
if [[ ${1:-} == --smoke ]]; then
    smoke=true
    shift
fi
engine_bench=${1:?engine_bench program}
media_root=${2:?media directory}
here=$(cd "$(dirname "$0")" && pwd)

if $smoke; then
    media=$media_root/smoke
    runs=${3:-2}
    open_rounds=3
    seek_rounds=10
    "$here/make-bench-media.sh" "$media" 5 5
else
    media=$media_root/full
    runs=${3:-9}
    open_rounds=21
    seek_rounds=200
    echo "making the media in $media (once; a few minutes)" >&2
    "$here/make-bench-media.sh" "$media" 1200 3600
fi

out_root=${TUNEBRIX_BENCH_OUT:-/dev/shm}
[[ -d $out_root && -w $out_root ]] || out_root=$media_root
out=$(mktemp -d "$out_root/engine-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT

# The sample data of a WAV file: everything after its 44-byte header (both
# writers put the data chunk right after "fmt ").
data_of() { tail -c +45 "$1"; }

# The median of the numbers on stdin, one a line.
sort_median() { sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }

status=0
compare() {  # compare NAME: ours against mpg123 on $media/NAME.mp3
    local name=$1 pairs=$out/$1.pairs
    local in=$media/$1.mp3 ours=$out/$1.ours.wav theirs=$out/$1.mpg123.wav
    local engine_cmd="$engine_bench convert $in $ours" mpg123_cmd="mpg123 -q -w $theirs $in"
    # A warm-up of each, then pairs of runs, the order alternating, so that
    # a change in the machine's load falls on both alike; each pair gives a
    # ratio.
    hyperfine --style none --runs 1 "$engine_cmd" "$mpg123_cmd" >/dev/null 2>&1 ||
        { echo "$name: a conversion failed: $engine_cmd; $mpg123_cmd" >&2; exit 1; }
    : >"$pairs"
    for ((i = 0; i < runs; i++)); do
        local first=engine second=mpg123 csv=$out/$1.$i.csv
        ((i % 2)) && first=mpg123 second=engine
        local -A cmd=([engine]=$engine_cmd [mpg123]=$mpg123_cmd)
        hyperfine --style none --runs 1 --export-csv "$csv" \
            -n "$first" "${cmd[$first]}" -n "$second" "${cmd[$second]}" >/dev/null 2>&1 ||
            { echo "$name: a conversion failed: ${cmd[engine]}; ${cmd[mpg123]}" >&2; exit 1; }
        # CSV columns: command,mean,stddev,median,user,system,min,max
        awk -F, '$1 == "engine" { e = $2; ec = $5 + $6 } $1 == "mpg123" { m = $2; mc = $5 + $6 }
                 END { print e, m, ec, mc }' "$csv" >>"$pairs"
    done
    if ! cmp -s <(data_of "$ours") <(data_of "$theirs"); then
        echo "$name: the engine's WAV differs from mpg123's" >&2
        status=1
    fi
    local engine_s mpg123_s ratio cpu_ratio best_e best_m
    engine_s=$(awk '{ print $1 }' "$pairs" | sort_median)
    mpg123_s=$(awk '{ print $2 }' "$pairs" | sort_median)
    ratio=$(awk '{ print $1 / $2 }' "$pairs" | sort_median)
    cpu_ratio=$(awk '{ print $3 / $4 }' "$pairs" | sort_median)
    best_e=$(awk '{ print $1 }' "$pairs" | sort -g | head -1)
    best_m=$(awk '{ print $2 }' "$pairs" | sort -g | head -1)
    awk -v n="$name" -v r="$runs" -v e="$engine_s" -v m="$mpg123_s" -v q="$ratio" \
        -v c="$cpu_ratio" -v be="$best_e" -v bm="$best_m" 'BEGIN {
        printf "%s: %d pairs, median: engine %.0f ms, mpg123 %.0f ms; ratio %.3f (median of the pairs; goal <= 1.05)\n", n, r, e * 1e3, m * 1e3, q
        printf "%s: best: engine %.0f ms, mpg123 %.0f ms, ratio %.3f; CPU time ratio %.3f (median of the pairs)\n", n, be * 1e3, bm * 1e3, be / bm, c
    }'
    rm -f "$ours" "$theirs"
}

compare cbr128
compare vbr
"$engine_bench" open "$media/vbr_noxing.mp3" "$out/open.wav" "$open_rounds" || status=1
rm -f "$out/open.wav"
"$engine_bench" seek "$media/vbr.mp3" "$out/seek.wav" "$seek_rounds" || status=1
exit $status
