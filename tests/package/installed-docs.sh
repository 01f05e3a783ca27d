#!/usr/bin/env bash
# installed-docs.sh PREFIX SOURCE_DIR
# The package carries its reference and its examples: the HTML reference of
# the public classes and every file of examples/ under share/doc/tunebrix.
set -euo pipefail
prefix=$1 source=$2
doc=$prefix/share/doc/tunebrix
for page in index.html classtunebrix_1_1Player.html classtunebrix_1_1PlayerInterface.html; do
    [[ -s $doc/html/$page ]] || { echo "the reference lacks $page"; exit 1; }
done
grep -q 'wait_until_ended' "$doc/html/classtunebrix_1_1Player.html"
(cd "$source/examples" && find . -type f) | while read -r file; do
    cmp "$source/examples/$file" "$doc/examples/$file"
done
echo "reference and examples installed under $doc"
