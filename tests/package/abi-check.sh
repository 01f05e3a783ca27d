#!/usr/bin/env bash
# abi-check.sh BASELINE LIBRARY [BASELINE LIBRARY...]
# Compares the exported interface of each built LIBRARY with its committed ABI
# BASELINE (package/abi; the types behind the opaque Impl and sites are not
# part of it, so they may change). Any difference fails: an
# intended addition takes a new baseline (`cmake --build build --target
# abi-baseline`), an incompatible change also a new SONAME.
set -euo pipefail
command -v abidiff >/dev/null || { echo "SKIP: abidiff is not installed"; exit 77; }
status=0
while (($#)); do
    baseline=$1 library=$2
    shift 2
    result=0
    abidiff --exported-interfaces-only "$baseline" "$library" || result=$?
    if ((result == 0)); then
        echo "$(basename "$library"): the ABI matches $(basename "$baseline")"
    else
        echo "$(basename "$library") differs from $baseline (abidiff status $result)"
        status=1
    fi
done
exit $status
