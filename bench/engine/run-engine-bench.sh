#!/usr/bin/env bash
# The engine benchmark: whole-process conversions to WAV through the engine and
# with `mpg123 -w`, same files, same run, with hyperfine; then the time of
# Open on a long file without a VBR header and the mean time of Seek.
#   run-engine-bench.sh [--smoke] ENGINE_BENCH MEDIA_ROOT [RUNS]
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
    runs=${3:-5}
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

status=0
compare() {  # compare NAME: ours against mpg123 on $media/NAME.mp3
    local name=$1 csv=$out/$1.csv
    local in=$media/$1.mp3 ours=$out/$1.ours.wav theirs=$out/$1.mpg123.wav
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
        -n engine "$engine_bench convert $in $ours" \
        -n mpg123 "mpg123 -q -w $theirs $in" >/dev/null
    if ! cmp -s <(data_of "$ours") <(data_of "$theirs"); then
        echo "$name: the engine's WAV differs from mpg123's" >&2
        status=1
    fi
    # CSV columns: command,mean,stddev,median,user,system,min,max
    awk -F, -v name="$name" -v runs="$runs" '
        $1 == "engine" { em = $4; en = $7; eu = $5 + $6 }
        $1 == "mpg123" { mm = $4; mn = $7; mu = $5 + $6 }
        END {
            printf "%s: median of %d: engine %.0f ms, mpg123 %.0f ms, ratio %.3f (goal <= 1.05)\n",
                   name, runs, em * 1e3, mm * 1e3, em / mm
            printf "%s: best of %d:   engine %.0f ms, mpg123 %.0f ms, ratio %.3f\n",
                   name, runs, en * 1e3, mn * 1e3, en / mn
            printf "%s: mean CPU:     engine %.0f ms, mpg123 %.0f ms, ratio %.3f\n",
                   name, eu * 1e3, mu * 1e3, eu / mu
        }' "$csv"
    rm -f "$ours" "$theirs"
}

compare cbr128
compare vbr
"$engine_bench" open "$media/vbr_noxing.mp3" "$out/open.wav" "$open_rounds" || status=1
rm -f "$out/open.wav"
"$engine_bench" seek "$media/vbr.mp3" "$out/seek.wav" "$seek_rounds" || status=1
exit $status
