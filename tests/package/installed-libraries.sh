#!/usr/bin/env bash
# installed-libraries.sh PREFIX [QT]
# Checks the installed shared libraries as the dynamic linker sees them: every
# name they export carries a version node (TUNEBRIX_1.0, or for what only the
# Qt component takes, TUNEBRIX_INTERNAL_1.0); with QT ("qt"), libtunebrix_qt
# needs libtunebrix_control by its SONAME and holds no copy of it (none of the
# control's names defined twice, a fraction of its code).
set -euo pipefail
prefix=$1 with_qt=${2:-}
. "$(dirname "$0")/common.sh"
needs objdump readelf size
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The defined dynamic names of a library (objdump -T), as "VERSION NAME"; the
# version nodes' own entries left out.
exported() {
    objdump -T "$1" |
        awk '$1 ~ /^[0-9a-f]+$/ && $0 !~ /\*UND\*/ && $(NF - 1) != $NF { print $(NF - 1), $NF }'
}

control=$prefix/lib/libtunebrix_control.so
exported "$control" >"$work/control.names"
grep -q '^TUNEBRIX_1.0 _ZN8tunebrix6Player4openE' "$work/control.names" ||
    fail "Player::open is not exported as TUNEBRIX_1.0"
libraries=("$control")
[[ $with_qt == qt ]] && libraries+=("$prefix/lib/libtunebrix_qt.so")
for library in "${libraries[@]}"; do
    names=$(exported "$library")
    unversioned=$(grep -Ev '^TUNEBRIX_(INTERNAL_)?1\.0 ' <<<"$names" || true)
    [[ -z $unversioned ]] || fail "$(basename "$library") exports names without a version:
$unversioned"
    grep -q '^TUNEBRIX_1.0 _ZN8tunebrix' <<<"$names" ||
        fail "$(basename "$library") exports no tunebrix:: name as TUNEBRIX_1.0"
done

if [[ $with_qt == qt ]]; then
    qt=$prefix/lib/libtunebrix_qt.so
    readelf -d "$qt" | grep -q 'NEEDED.*\[libtunebrix_control\.so\.1\]' ||
        fail "libtunebrix_qt does not need libtunebrix_control.so.1"
    exported "$qt" >"$work/qt.names"
    twice=$(cut -d' ' -f2 "$work/control.names" | grep -Fxf - <(cut -d' ' -f2 "$work/qt.names") || true)
    [[ -z $twice ]] || fail "libtunebrix_qt defines names of the control again:
$twice"
    # The code both load (text), debug information left aside.
    text() { size -A "$1" | awk '$1 == ".text" { print $2 }'; }
    control_text=$(text "$control") qt_text=$(text "$qt")
    echo "code: libtunebrix_control $control_text bytes, libtunebrix_qt $qt_text bytes"
    ((qt_text * 4 < control_text)) ||
        fail "libtunebrix_qt holds $qt_text bytes of code, not a fraction of the control's $control_text"
fi
((failures == 0)) && echo "the installed libraries export versioned names only; the Qt component links the control"
exit $((failures > 0))
