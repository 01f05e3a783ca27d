#!/usr/bin/env bash
# The engine library exports exactly its flat functions, and nothing else.
#   check-exports.sh LIBRARY
set -euo pipefail
expected="Close deinit GetBitrate GetCurrentPos GetEndError GetFrequency GetLayer GetLength GetPlayerMode
GetStereoMode init Open Pause Play Seek Seekable SetOutputDevice SetPriority Stop"
actual=$(nm -D --defined-only "${1:?library}" | awk '{print $3}' | sort)
wanted=$(tr ' ' '\n' <<<"$expected" | sort)
if [[ $actual != "$wanted" ]]; then
    echo "exported symbols differ (< expected, > exported):" >&2
    diff <(echo "$wanted") <(echo "$actual") >&2 || true
    exit 1
fi
# Every export is a function.
if nm -D --defined-only "$1" | awk '{print $2}' | grep -qv '^T$'; then
    echo "an export is not a function" >&2
    exit 1
fi
