#!/usr/bin/env bash
# Checks the Debian package with lintian, installs it with dpkg -i, runs the
# installed programs as the user nobody (/?, --version, a /K run whose files
# lie in the user's data directory, bausatz-trailer) and removes the package
# again. Needs root.
#
# A bausatz that is installed already is left as it is: the test then does
# not run, says so and ends with exit code 77 (skipped).
#
# Usage: tests/package/package_test.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "package test: needs root (dpkg -i)" >&2; exit 1; }

# One package test at a time on the machine: dpkg has one database. The run
# this test starts inside itself (below) shares its lock.
if [[ -z ${BAUSATZ_PACKAGE_TEST_LOCKED:-} ]]; then
  exec 9>/run/lock/bausatz-package-test.lock
  flock 9
fi

# Before anything is set up to remove the package at the end: a package that
# is not this test's own is never touched.
installed_status() { dpkg-query -W -f '${db:Status-Status}' bausatz 2>/dev/null || true; }
status=$(installed_status)
case $status in
  "" | not-installed | config-files) ;;
  *)
    echo "package test did NOT run: bausatz is installed already (dpkg status: $status) and was left as it is;" \
      "remove it first (dpkg -r bausatz) to run the package test" >&2
    exit 77
    ;;
esac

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

# No lintian error, and the programs built with every hardening flag that
# Debian expects (bind-now included).
lint=$(lintian -I --fail-on error "$deb" 2>/dev/null) || fail "lintian: $lint"
[[ $lint != *hardening-* ]] || fail "lintian: $lint"

before=$(ls -A /usr/bin | sort)
dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
doc=/usr/share/doc/bausatz
for f in /usr/bin/bausatz /usr/bin/bausatz-trailer /usr/bin/bausatz-editor /usr/share/man/man1/bausatz.1.gz \
  $doc/copyright $doc/changelog.gz $doc/README.md.gz $doc/examples/brief.dat $doc/examples/mail/README.md; do
  [[ -e $f ]] || fail "$f not installed"
done
[[ $(stat -c %U:%G /usr/bin/bausatz) == root:root ]] || fail "/usr/bin/bausatz not owned by root"
grep -qx "License: Expat" $doc/copyright || fail "$doc/copyright names no Expat licence"
cmp -s $doc/copyright "$src/tools/deb/copyright" || fail "$doc/copyright differs from tools/deb/copyright"
zcat $doc/README.md.gz | cmp -s - "$src/README.md" || fail "$doc/README.md.gz differs from README.md"

# A second package test now finds bausatz installed: it refuses, says why,
# and leaves the package installed.
code=0
refused=$(BAUSATZ_PACKAGE_TEST_LOCKED=1 "$0" "$deb" 2>&1) || code=$?
[[ $code -eq 77 && $refused == "package test did NOT run: bausatz is installed already"* ]] ||
  fail "a second package test with bausatz installed: exit code $code, '$refused'"
[[ $(installed_status) == installed && -x /usr/bin/bausatz ]] || fail "the second package test removed bausatz"

version=$(dpkg-deb -f "$deb" Version)
out=$(as_user bausatz --version 2>/dev/null) || fail "bausatz --version: exit code $?"
[[ $(head -n 1 <<<"$out") == "bausatz $version" && $out == *"MIT (Expat)"* ]] || fail "bausatz --version printed '$out'"

help=$(as_user bausatz /? 2>/dev/null) || fail "bausatz /?: exit code $?"
[[ $help == Aufruf:\ bausatz* ]] || fail "bausatz /? printed '$help'"

out=$(as_user bausatz-trailer --help 2>&1) || fail "bausatz-trailer --help: exit code $?"
[[ $out == "Aufruf: bausatz-trailer PROGRAMMDATEI"* ]] || fail "bausatz-trailer --help printed '$out'"
out=$(as_user bausatz-trailer --version 2>&1) || fail "bausatz-trailer --version: exit code $?"
[[ $(head -n 1 <<<"$out") == "bausatz-trailer $version" ]] || fail "bausatz-trailer --version printed '$out'"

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
