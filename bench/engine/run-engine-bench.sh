#!/usr/bin/env bash
# The engine benchmark: whole-process conversions to WAV through the engine and
# with `mpg123 -w`, same files, same run, timed in pairs with hyperfine; the
# same for the command line's `tunebrix convert`, which converts through the
# control; then the time of Open on a long file without a VBR header and the
# mean time of Seek.
#   run-engine-bench.sh [--smoke] [--cli TUNEBRIX] ENGINE_BENCH MEDIA_ROOT [PAIRS]
# TUNEBRIX is the command line program (default: the tunebrix beside
# ENGINE_BENCH; without one the command line's pairs are left out).
# MEDIA_ROOT keeps the generated MP3 files between runs (full/ or smoke/).
# The WAV files go to a temporary directory in TUNEBRIX_BENCH_OUT (default
# /dev/shm, so that the disk does not set the pace) and are removed.
# --smoke: five-second files, two pairs each; checks that everything works and
# that the conversions hold mpg123's samples, but its figures mean nothing.
# Exits non-zero when a step fails or the conversions differ; a missed speed
# goal is only reported.
set -euo pipefail

smoke=false
tunebrix=
while [[ ${1:-} == --* ]]; do
    case $1 in
        --smoke) smoke=true; shift ;;
        --cli) tunebrix=${2:?--cli needs the tunebrix program}; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
engine_bench=${1:?engine_bench program}
media_root=${2:?media directory}
here=$(cd "$(dirname "$0")" && pwd)
[[ -n $tunebrix ]] || tunebrix=$(dirname "$engine_bench")/tunebrix
if [[ ! -x $tunebrix ]]; then
    echo "no tunebrix program at $tunebrix: the command line's pairs are left out" >&2
    tunebrix=
fi

# The five-second files: the smoke run's, and the full run's measure of what
# the command line costs whatever the file's length.
short_media=$media_root/smoke
"$here/make-bench-media.sh" "$short_media" 5 5
if $smoke; then
    media=$short_media
    runs=${3:-2}
    short_runs=3
    open_rounds=3
    seek_rounds=10
else
    media=$media_root/full
    runs=${3:-9}
    short_runs=15
    open_rounds=21
    seek_rounds=200
    echo "making the media in $media (once; a few minutes)" >&2
    "$here/make-bench-media.sh" "$media" 1200 3600
fi

out_root=${TUNEBRIX_BENCH_OUT:-/dev/shm}
[[ -d $out_root && -w $out_root ]] || out_root=$media_root
out=$(mktemp -d "$out_root/engine-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT
# The engine `tunebrix convert` uses is the one inside this tunebrix, not one
# deployed earlier (and nothing is deployed into the user's own directory).
export TUNEBRIX_SYSTEM_DIR=$out/system
mkdir -p -m 755 "$TUNEBRIX_SYSTEM_DIR"

# The sample data of a WAV file: everything after its 44-byte header (both
# writers put the data chunk right after "fmt ").
data_of() { tail -c +45 "$1"; }

# The median of the numbers on stdin, one a line.
sort_median() { sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }

# The control's status poll period (control/tunebrix_player.cpp). The control
# reports the end of a play at its first poll after the engine has written the
# last sample, on average half a period later, and `tunebrix convert` waits
# for that report.
poll_ms=350

# What `tunebrix convert` costs over mpg123 whatever the file's length (its
# start, loading the control and the engine, its end): its median time over
# mpg123's on a five-second file, which converts in a few ms. Sets
# cli_fixed_ms.
measure_cli_fixed_cost() {
    local in=$short_media/vbr.mp3 csv=$out/cli-fixed.csv
    hyperfine --style none --warmup 1 --runs "$short_runs" --export-csv "$csv" \
        -n ours "$tunebrix convert $in $out/short.ours.wav" \
        -n mpg123 "mpg123 -q -w $out/short.mpg123.wav $in" >/dev/null 2>&1 ||
        { echo "cli-fixed: a conversion of $in failed" >&2; exit 1; }
    cli_fixed_ms=$(awk -F, '$1 == "ours" { o = $4 } $1 == "mpg123" { m = $4 }
                   END { printf "%.0f", (o - m) * 1e3 }' "$csv")
    echo "cli-fixed: 5 s file, $short_runs runs each: the command's fixed cost is $cli_fixed_ms ms over mpg123 (the difference of the medians; about $poll_ms more means it waited for the control's first poll)"
    rm -f "$out/short.ours.wav" "$out/short.mpg123.wav"
}

status=0
# compare NAME KIND: one program against mpg123 on $media/NAME.mp3. KIND
# engine: engine_bench, which plays the whole file from 0; cli: `tunebrix
# convert`, which plays it through the control, and the control plays a
# whole file from 1 ms, so its WAV lacks mpg123's first millisecond.
compare() {
    local name=$1 kind=$2 tag=$1 label=engine program=$engine_bench
    if [[ $kind == cli ]]; then
        tag=cli-$name label=tunebrix program=$tunebrix
    fi
    local pairs=$out/$tag.pairs in=$media/$name.mp3
    local ours=$out/$tag.ours.wav theirs=$out/$tag.mpg123.wav
    local ours_cmd="$program convert $in $ours" mpg123_cmd="mpg123 -q -w $theirs $in"
    # A warm-up of each, then pairs of runs, the order alternating, so that
    # a change in the machine's load falls on both alike; each pair gives a
    # ratio.
    hyperfine --style none --runs 1 "$ours_cmd" "$mpg123_cmd" >/dev/null 2>&1 ||
        { echo "$tag: a conversion failed: $ours_cmd; $mpg123_cmd" >&2; exit 1; }
    : >"$pairs"
    for ((i = 0; i < runs; i++)); do
        local first=ours second=mpg123 csv=$out/$tag.$i.csv
        ((i % 2)) && first=mpg123 second=ours
        local -A cmd=([ours]=$ours_cmd [mpg123]=$mpg123_cmd)
        hyperfine --style none --runs 1 --export-csv "$csv" \
            -n "$first" "${cmd[$first]}" -n "$second" "${cmd[$second]}" >/dev/null 2>&1 ||
            { echo "$tag: a conversion failed: $ours_cmd; $mpg123_cmd" >&2; exit 1; }
        # CSV columns: command,mean,stddev,median,user,system,min,max
        awk -F, '$1 == "ours" { o = $2; oc = $5 + $6 } $1 == "mpg123" { m = $2; mc = $5 + $6 }
                 END { print o, m, oc, mc }' "$csv" >>"$pairs"
    done
    # The format fields (bytes 21 to 36), then the samples.
    if ! cmp -s <(head -c 36 "$ours" | tail -c +21) <(head -c 36 "$theirs" | tail -c +21) ||
        ! cmp -s <(data_of "$ours") <(data_of "$theirs"); then
        echo "$tag: the WAV differs from mpg123's" >&2
        status=1
    fi
    local ours_s mpg123_s ratio cpu_ratio best_o best_m
    ours_s=$(awk '{ print $1 }' "$pairs" | sort_median)
    mpg123_s=$(awk '{ print $2 }' "$pairs" | sort_median)
    ratio=$(awk '{ print $1 / $2 }' "$pairs" | sort_median)
    cpu_ratio=$(awk '{ print $3 / $4 }' "$pairs" | sort_median)
    best_o=$(awk '{ print $1 }' "$pairs" | sort -g | head -1)
    best_m=$(awk '{ print $2 }' "$pairs" | sort -g | head -1)
    awk -v n="$tag" -v l="$label" -v r="$runs" -v o="$ours_s" -v m="$mpg123_s" -v q="$ratio" \
        -v c="$cpu_ratio" -v bo="$best_o" -v bm="$best_m" 'BEGIN {
        printf "%s: %d pairs, median: %s %.0f ms, mpg123 %.0f ms; ratio %.3f (median of the pairs; goal <= 1.05)\n", n, r, l, o * 1e3, m * 1e3, q
        printf "%s: best: %s %.0f ms, mpg123 %.0f ms, ratio %.3f; CPU time ratio %.3f (median of the pairs)\n", n, l, bo * 1e3, bm * 1e3, bo / bm, c
    }'
    if [[ $kind == cli ]]; then
        # What the fixed cost leaves of the extra time is the wait for the
        # control's poll, 0 to 350 ms in one run by where the end falls between
        # two polls (half the period on average over lengths and paces); plus
        # the engine's decoding time against mpg123's (its own pairs above).
        local extra_median
        extra_median=$(awk '{ print ($1 - $2) * 1e3 }' "$pairs" | sort_median)
        awk -v n="$tag" -v e="$extra_median" -v f="$cli_fixed_ms" -v p="$poll_ms" 'BEGIN {
            printf "%s: extra wall time over mpg123 %.0f ms (median of the pairs), the command'"'"'s fixed cost %d ms: %.0f ms left for the wait for the control'"'"'s poll and the engine'"'"'s decoding against mpg123'"'"'s; the wait for the poll adds %.0f ms on average (half its %d ms period)\n", n, e, f, e - f, p / 2, p
        }'
    fi
    rm -f "$ours" "$theirs"
}

compare cbr128 engine
compare vbr engine
if [[ -n $tunebrix ]]; then
    measure_cli_fixed_cost
    compare cbr128 cli
    compare vbr cli
fi
"$engine_bench" open "$media/vbr_noxing.mp3" "$out/open.wav" "$open_rounds" || status=1
rm -f "$out/open.wav"
"$engine_bench" seek "$media/vbr.mp3" "$out/seek.wav" "$seek_rounds" || status=1
exit $status
