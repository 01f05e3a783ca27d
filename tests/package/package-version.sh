#!/usr/bin/env bash
# package-version.sh PREFIX WORK_DIR [SANITIZERS]
# The version check of the installed CMake package (SameMajorVersion): a
# program asking find_package(Tunebrix VERSION) for a version of major 1 no
# newer than the package configures, and the one of them built against it
# runs; a request for another major version, or a newer 1.x, is refused.
set -euo pipefail
prefix=$1 work=$2 sanitizers=${3:-}
. "$(dirname "$0")/common.sh"
needs cmake c++
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat >"$work/main.cpp" <<'CPP'
#include <tunebrix/player.h>

#include <cstdio>

int main() {
    void (tunebrix::Player::*open)(const std::filesystem::path&) = &tunebrix::Player::open;
    std::puts(open != nullptr ? "linked against the control" : "no control");
}
CPP

# request            outcome
cases="
1.0                  accepted
1                    accepted
1.0.0_EXACT          accepted
1.0...<2.0           accepted
0.9                  refused
1.1                  refused
2.0                  refused
2.0_EXACT            refused
0.5...<1.0           refused"
options=(-DCMAKE_PREFIX_PATH="$prefix")
# A sanitized library needs the sanitizer's runtime in the program.
[[ -n $sanitizers ]] && options+=(-DCMAKE_CXX_FLAGS="-fsanitize=$sanitizers"
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers")
index=0
while read -r request outcome; do
    [[ -n $request ]] || continue
    index=$((index + 1))
    project=$work/case-$index
    mkdir -p "$project"
    cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(version_check LANGUAGES CXX)
find_package(Tunebrix ${request/_/ } REQUIRED)
add_executable(version_check ../main.cpp)
target_link_libraries(version_check PRIVATE Tunebrix::control)
CMAKE
    if cmake -S "$project" -B "$project/build" "${options[@]}" >"$project/configure.log" 2>&1; then
        result=accepted
    elif grep -q 'requested version' "$project/configure.log"; then
        result=refused
    else
        result="failed otherwise"
    fi
    [[ $result == "$outcome" ]] || { fail "find_package(Tunebrix ${request/_/ }) $result"; cat "$project/configure.log"; }
done <<<"$cases"

# The first case's program, built and run against the installed library.
cmake --build "$work/case-1/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
[[ $("$work/case-1/build/version_check") == "linked against the control" ]] ||
    fail "the program built against the package does not run"
((failures == 0)) && echo "find_package(Tunebrix) takes 1.x requests up to the package's version, refuses the rest"
exit $((failures > 0))
