#!/usr/bin/env bash
# without-qt.sh SOURCE_DIR WORK_DIR
# Configures SOURCE_DIR in WORK_DIR as on a machine without Qt (CMake cannot
# find it, and TUNEBRIX_WITH_QT is left to its default), builds the `tunebrix`
# target and checks the program: it lists its subcommands without `about`,
# refuses `about` as unknown, links no Qt library and answers `typelib`.
set -euo pipefail
source=$1 work=$2
# Build type "None": no optimisation and no debug information, the quickest
# to compile (this checks what builds, not how fast it runs).
options=(-G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
command -v ccache >/dev/null &&
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source" -B "$work" "${options[@]}" >"$work.configure.log" 2>&1 ||
    { cat "$work.configure.log"; exit 1; }
grep -q '^TUNEBRIX_WITH_QT:BOOL=OFF$' "$work/CMakeCache.txt" ||
    { echo "TUNEBRIX_WITH_QT is not off without Qt"; exit 1; }
cmake --build "$work" --target tunebrix -j2 >"$work.build.log" 2>&1 ||
    { tail -50 "$work.build.log"; exit 1; }

tunebrix=$work/bin/tunebrix
help=$("$tunebrix" --help)
grep -q '^  typelib ' <<<"$help" || { echo "no typelib in: $help"; exit 1; }
if grep -q '^  about ' <<<"$help"; then echo "about offered without Qt"; exit 1; fi
status=0
"$tunebrix" about 2>/dev/null || status=$?
((status == 2)) || { echo "about answered $status, not 2 (unknown command)"; exit 1; }
if ldd "$tunebrix" | grep -q libQt6; then echo "tunebrix links Qt"; exit 1; fi
"$tunebrix" typelib >/dev/null
echo "tunebrix built and ran without Qt"
