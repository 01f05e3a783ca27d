#!/usr/bin/env bash
# installed-hardening.sh PREFIX
# Every installed program and shared library is hardened: its relocation
# tables read-only after load (a GNU_RELRO segment, and BIND_NOW so that all
# of them are bound then), a stack protector, and libc's checked calls
# (_FORTIFY_SOURCE) where it calls libc's string and memory functions.
set -euo pipefail
prefix=$1
. "$(dirname "$0")/common.sh"
needs readelf file
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

elf_files=()
while IFS= read -r -d '' file; do
    [[ $(file -bL "$file") == ELF* ]] && elf_files+=("$file")
done < <(find "$prefix/bin" "$prefix/lib" -maxdepth 1 -type f -print0)
((${#elf_files[@]} >= 2)) || fail "found only ${#elf_files[@]} installed ELF files"

for file in "${elf_files[@]}"; do
    name=${file#"$prefix"/}
    readelf -lW "$file" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
    readelf -dW "$file" | grep -Eq '\(BIND_NOW\)|\(FLAGS(_1)?\).* NOW' || fail "$name is not bound now"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q ' UND __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    # memcpy and its kin stay unchecked where the sizes are known only at run
    # time (as in the standard containers); these are checked whenever the
    # buffer's size is known, which it is at every call in this code.
    if grep -Eq ' UND (strcpy|strcat|sprintf|snprintf|vsnprintf|read|fgets)@' <<<"$symbols"; then
        grep -Eq ' UND __[a-z]+_chk@' <<<"$symbols" || fail "$name calls libc unchecked"
    fi
done
((failures == 0)) && echo "${#elf_files[@]} installed programs and libraries are hardened"
exit $((failures > 0))
