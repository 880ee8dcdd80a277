#!/usr/bin/env bash
# The zip for Windows users (tools/make-zip): made from the Windows build,
# unpacked, it holds the program, README.txt and LICENSE.txt with CR LF
# line ends, and the examples; the unpacked program prints its version
# and its help under wine.
#
# Usage: zip_test.sh WIN_BUILD_DIR WINE_PREFIX
set -euo pipefail
build=$(realpath "$1")
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bausatz-zip-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "zip_test: $*" >&2; exit 1; }

zip_file=$("$src/tools/make-zip" "$build" "$work")
[[ $(basename "$zip_file") == bausatz-*-win64.zip ]] || fail "the zip is named $zip_file"
(cd "$work" && unzip -q "$zip_file")
top=$(basename "$zip_file" -win64.zip)
listed=$(cd "$work/$top" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
expected=$(cd "$src" && { printf './LICENSE.txt\n./README.txt\n./bausatz.exe\n'; git ls-files examples | sed 's|^|./|'; } |
  LC_ALL=C sort | tr '\n' ' ')
[[ $listed == "$expected" ]] || fail "files: $listed, expected: $expected"
cmp -s "$work/$top/bausatz.exe" "$build/bausatz.exe" || fail "bausatz.exe is not the build's"
for text in README.txt LICENSE.txt; do
  lines=$(wc -l < "$work/$top/$text")
  crlf=$(grep -c $'\r$' "$work/$top/$text" || true)
  [[ $lines -gt 0 && $lines == "$crlf" ]] || fail "$text: $crlf of $lines lines end with CR LF"
done
cmp -s <(tr -d '\r' < "$work/$top/README.txt") "$src/README.md" || fail "README.txt is not the README"

cd "$work/$top"
version=$("$here/run-wine" "$prefix" ./bausatz.exe --version </dev/null 2>/dev/null | head -n 1 | tr -d '\r')
[[ $version == "bausatz ${top#bausatz-}" ]] || fail "--version says: $version"
help=$("$here/run-wine" "$prefix" ./bausatz.exe /? </dev/null 2>/dev/null | tr -d '\r')
first=$(sed -n '/^text HelpFirst$/{n;s/^ *|\(.*\)|$/\1/p}' "$src/src/texts/stored_texts.txt")
[[ -n $first && $help == "$first"* ]] || fail "/? says: ${help:0:200}"
echo "zip_test: $(basename "$zip_file") unpacks to a program that runs"
