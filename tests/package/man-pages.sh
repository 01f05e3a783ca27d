#!/usr/bin/env bash
# man-pages.sh PREFIX PACKAGING_DIR
# The installed manual pages as man-db sees them: `whatis` (on an index made
# in a temporary copy of PREFIX's man folder) gives each program the one-line
# description of PACKAGING_DIR/PROGRAM.name, and the page of tunebrix has a
# section for every command its --help lists, with every option the command's
# own --help names.
set -euo pipefail
prefix=$1 packaging=$2
. "$(dirname "$0")/common.sh"
needs man whatis mandb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp -r "$prefix/share/man" "$work/man"
mandb --quiet --create "$work/man" 2>/dev/null
pages=("$work"/man/man1/*.1.gz)
((${#pages[@]} >= 1)) || fail "no manual page installed"
for page in "${pages[@]}"; do
    program=$(basename "$page" .1.gz)
    expected="$program (1) - $(head -n 1 "$packaging/$program.name")"
    found=$(whatis --long --manpath="$work/man" "$program" 2>&1 | tr -s ' ') || true
    [[ $found == "$expected" ]] || fail "whatis $program says \"$found\", not \"$expected\""
done

# The page as man shows it, without the typesetting, one line per paragraph.
page_text=$(MANWIDTH=1000 man --local-file "$work/man/man1/tunebrix.1.gz" 2>/dev/null | col -bx)
tunebrix=$prefix/bin/tunebrix
commands=$("$tunebrix" --help | sed -n '/^commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[[ -n $commands ]] || fail "tunebrix --help lists no commands"
for command in $commands; do
    grep -q "^   tunebrix $command\$" <<<"$page_text" || fail "no section for tunebrix $command"
    options=$("$tunebrix" "$command" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u)
    section=$(sed -n "/^   tunebrix $command\$/,/^   tunebrix /p" <<<"$page_text")
    for option in $options; do
        grep -q -- "$option" <<<"$section" || fail "the section of tunebrix $command lacks $option"
    done
done
((failures == 0)) && echo "whatis names ${#pages[@]} pages rightly; tunebrix's page has every command's options"
exit $((failures > 0))
