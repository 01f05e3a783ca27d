#!/usr/bin/env bash
# The engine library exports exactly the functions of its list of calls, and
# nothing else.
#   check-exports.sh LIBRARY NAMES_PROGRAM
set -euo pipefail
actual=$(nm -D --defined-only "${1:?library}" | awk '{print $3}' | sort)
wanted=$("${2:?program printing the names}" | sort)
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
