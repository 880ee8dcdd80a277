#!/usr/bin/env bash
# Installs the Debian package with dpkg -i, runs the installed program as
# the user nobody (/?, --version, a /K run whose files lie in the user's
# data directory) and removes the package again. Needs root.
#
# Usage: tests/package/package_test.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "$1")
[[ $(id -u) -eq 0 ]] || { echo "package test: needs root (dpkg -i)" >&2; exit 1; }

# One package test at a time on the machine: dpkg has one database.
exec 9>/run/lock/bausatz-package-test.lock
flock 9

work=$(mktemp -d "${TMPDIR:-/tmp}/bausatz-package-XXXXXX")
chmod 0755 "$work"  # the user reaches its home inside
cleanup() {
  dpkg -r bausatz >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package test FAILED: $*" >&2
  exit 1
}

# As nobody, without a controlling terminal, with a home of its own.
home=$work/home
mkdir -p "$home"
chown nobody:nogroup "$home"
as_user() {
  (cd "$home" && setsid -w setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" "$@")
}

dpkg -s bausatz >/dev/null 2>&1 && fail "bausatz is installed already; remove it first (dpkg -r bausatz)"
before=$(ls -A /usr/bin | sort)
dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
for f in /usr/bin/bausatz /usr/bin/bausatz-trailer /usr/bin/bausatz-editor /usr/share/man/man1/bausatz.1.gz \
  /usr/share/doc/bausatz/copyright /usr/share/doc/bausatz/changelog.gz /usr/share/doc/bausatz/examples/brief.dat; do
  [[ -e $f ]] || fail "$f not installed"
done
[[ $(stat -c %U:%G /usr/bin/bausatz) == root:root ]] || fail "/usr/bin/bausatz not owned by root"

version=$(dpkg-deb -f "$deb" Version)
out=$(as_user bausatz --version 2>/dev/null) || fail "bausatz --version: exit code $?"
[[ $(head -n 1 <<<"$out") == "bausatz $version" && $out == *"MIT (Expat)"* ]] || fail "bausatz --version printed '$out'"

help=$(as_user bausatz /? 2>/dev/null) || fail "bausatz /?: exit code $?"
[[ $help == Aufruf:\ bausatz* ]] || fail "bausatz /? printed '$help'"

# A /K run: a definition file by its bare name comes from the data
# directory, the output file goes into the current directory.
data=$home/.config/bausatz
as_user mkdir -p "$data"
printf 'gruss.txt\r\n_!\r\nHallo %%JAH\r\n' | as_user tee "$data/gruss.dat" >/dev/null
as_user bausatz /K gruss.dat 2>"$work/screen" || fail "bausatz /K gruss.dat: exit code $?; $(cat "$work/screen")"
[[ $(head -c 5 "$home/gruss.txt") == Hallo ]] || fail "gruss.txt holds '$(cat "$home/gruss.txt")'"

# Mode X writes the macro file into the data directory, never into /usr/bin.
printf 'BAUSATZ gruss\r\n%%NAME=Eva\r\n\r\nText\r\n' | as_user tee "$home/post.txt" >/dev/null
as_user bausatz /K /X:post.txt 2>>"$work/screen" || fail "bausatz /X: exit code $?; $(cat "$work/screen")"
[[ -f $data/bausatz.MAK ]] || fail "no macro file in $data"

# Root too keeps its files in its own data directory.
roothome=$work/root
mkdir -p "$roothome"
printf 'BAUSATZ gruss\r\n%%NAME=Ute\r\n\r\nText\r\n' >"$roothome/post.txt"
(cd "$roothome" && setsid -w env -i PATH=/usr/bin:/bin HOME="$roothome" bausatz /K /X:post.txt 2>>"$work/screen") ||
  fail "root: bausatz /X: exit code $?; $(cat "$work/screen")"
[[ -f $roothome/.config/bausatz/bausatz.MAK ]] || fail "root: no macro file in $roothome/.config/bausatz"

after=$(ls -A /usr/bin | sort)
new=$(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')
[[ $new == "bausatz bausatz-editor bausatz-trailer " ]] || fail "new files in /usr/bin: $new"

dpkg -r bausatz >/dev/null || fail "dpkg -r bausatz"
[[ ! -e /usr/bin/bausatz ]] || fail "/usr/bin/bausatz left after dpkg -r"
echo "package test passed: $(basename "$deb")"
