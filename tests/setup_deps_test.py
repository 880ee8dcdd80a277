#!/usr/bin/env python3
"""Checks tools/setup-deps against what the build and the tests use: every
program and library file below belongs to a package of its list, to a
package that those depend on, or to an essential package."""
import os
import re
import subprocess
import sys

SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

USED = [
    "/usr/bin/cmake", "/usr/bin/make", "/usr/bin/g++", "/usr/bin/clang++", "/usr/bin/pkg-config",
    "/usr/bin/tmux", "/usr/bin/python3", "/usr/bin/pgrep", "/usr/bin/strip", "/usr/bin/setpriv", "/usr/sbin/useradd",
    "/usr/bin/iconv", "/usr/bin/dpkg-shlibdeps", "/usr/bin/dpkg-deb", "/usr/bin/lintian", "/usr/bin/mutt",
    "/usr/include/gtest/gtest.h", "/usr/include/gmock/gmock.h", "/usr/include/utf8proc.h",
    # The Windows program and its tests under wine.
    "/usr/bin/x86_64-w64-mingw32-g++-posix", "/usr/bin/x86_64-w64-mingw32-gcc-posix", "/usr/bin/x86_64-w64-mingw32-objdump",
    "/usr/bin/dpkg-source", "/usr/bin/wine", "/usr/bin/wineserver", "/usr/bin/wineboot", "/usr/bin/zip", "/usr/bin/unzip",
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
]


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def main():
    listed = run(os.path.join(SRC, "tools", "setup-deps"), "--list", "test").split()
    for runtime in ("asan", "fuzzer"):
        USED.append(run("/usr/bin/clang++", "-print-file-name=libclang_rt.%s-x86_64.a" % runtime).strip())
    depends, essential = {}, set()
    for line in run("dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Depends},${Pre-Depends}\n").splitlines():
        name, ess, deps = line.split("\t")
        if ess == "yes":
            essential.add(name)
        depends[name] = [re.sub(r"[ (:].*", "", d.strip()) for d in re.split(r"[,|]", deps) if d.strip()]
    covered, queue = set(), list(listed)
    while queue:
        pkg = queue.pop()
        if pkg not in covered:
            covered.add(pkg)
            queue.extend(depends.get(pkg, []))
    failed = False
    for path in USED:
        owners = [line.split(":")[0] for line in run("dpkg", "-S", path).splitlines()]
        if not owners and os.path.exists(path):
            owners = [line.split(":")[0] for line in run("dpkg", "-S", os.path.realpath(path)).splitlines()]
        if not owners:
            print("no package holds %s" % path, file=sys.stderr)
            failed = True
        elif not any(o in covered or o in essential for o in owners):
            print("%s comes from %s, which tools/setup-deps does not install" % (path, ", ".join(owners)),
                  file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
