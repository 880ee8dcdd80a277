#!/usr/bin/env python3
"""The includes of src/ keep the platform layer sealed.

Outside src/platform/ a file includes only headers of the C++ standard
library and of the program itself: a system header (POSIX, windows.h, a
compiler's intrinsics, a library's C header) is the layer's business.
The layer's interface, the headers directly in src/platform/, includes no
system header either: the system's types stay in the twins, the folders
below it (src/platform/posix/, a Windows one beside it). A twin's header is
included only within that twin. Inside src/platform/ a file includes
nothing from a folder above it: its own includes name platform/ only.
Above the layer the folders stand in one order, each owning one duty
(LAYERS, top to bottom): a file includes headers of its own folder and of
folders below it, never of one above; app/run.h, the whole run, is
included only in app/. The store (records, arrays, the arena with its
budget) reports its own shortage and needs nothing but the layer.

Usage: include_rules_test.py SOURCE_DIR      checks SOURCE_DIR/src
       include_rules_test.py --self-test     plants each kind of fault in a
                                             scratch tree and checks that
                                             every one is named
Every fault is printed as FILE:LINE: INCLUDE: REASON; the exit code is 1
when there is one.
"""
import os
import re
import sys
import tempfile

# The headers of the C++ standard library (C++20), the C ones in their
# <cxxx> form included.
STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())

# The folders of src/, top to bottom: each may include itself and those
# below it. texts/ holds the stored texts the build scrambles.
LAYERS = ["app", "output", "mail", "definitions", "macros", "files", "ui", "report", "text", "base", "texts",
          "store", "platform"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
WHOLE_RUN = "app/run.h"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_fault(rel, header):
    """Why a file of a folder above the layer may not include header, or None."""
    own, named = rel.split("/")[0], header.split("/")[0]
    if own not in RANK:
        return f"src/{own}/ is a folder the layer table does not name"
    if header == WHOLE_RUN and own != "app":
        return "the whole run is included outside src/app/"
    if "/" not in header:
        return None
    if named not in RANK:
        return f"src/{named}/ is a folder the layer table does not name"
    if RANK[named] < RANK[own]:
        return f"src/{own}/ includes src/{named}/, a folder above it"
    return None


def faults_of(src):
    faults = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".hpp", ".cc")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            in_platform = rel.startswith("platform/")
            parts = rel.split("/")
            in_interface = in_platform and len(parts) == 2 and name.endswith((".h", ".hpp"))
            twin = parts[1] if in_platform and len(parts) > 2 else None
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    shown = f"src/{rel}:{number}: #include {kind}{header}{'>' if kind == '<' else chr(34)}"
                    if kind == "<" and header not in STANDARD and not in_platform:
                        faults.append(f"{shown}: a system header outside src/platform/")
                    if kind == "<" and header not in STANDARD and in_interface:
                        faults.append(f"{shown}: a system header in the layer's interface")
                    named = header.split("/")
                    if kind == '"' and len(named) > 2 and named[0] == "platform" and named[1] != twin:
                        faults.append(f"{shown}: a twin's header outside its twin")
                    if kind == '"' and not in_platform:
                        fault = layer_fault(rel, header)
                        if fault:
                            faults.append(f"{shown}: {fault}")
                    if kind == '"' and in_platform and not header.startswith("platform/"):
                        faults.append(f"{shown}: src/platform/ includes a folder above it")
                    elif kind == '"' and ".." in header.split("/"):
                        faults.append(f"{shown}: a path that climbs out of its folder")
    return faults


def self_test():
    planted = {
        "ui/a.cpp": ["#include <unistd.h>", "src/ui/a.cpp:1: #include <unistd.h>: a system header"],
        "output/b.h": ["#include <windows.h>", "src/output/b.h:2: #include <windows.h>: a system header"],
        "macros/c.cpp": ["  #  include <sys/stat.h>", "src/macros/c.cpp:1: #include <sys/stat.h>: a system header"],
        "platform/d.cpp": ['#include "app/run.h"', 'src/platform/d.cpp:1: #include "app/run.h": src/platform/ includes'],
        "platform/posix/e.cpp": ['#include "texts/stored_texts.h"',
                                 'src/platform/posix/e.cpp:1: #include "texts/stored_texts.h": src/platform/ includes'],
        "platform/f.h": ['#include "../frame/frame.h"', 'src/platform/f.h:2: #include "../frame/frame.h": src/platform/'],
        "platform/g.h": ["#include <sys/stat.h>", "src/platform/g.h:2: #include <sys/stat.h>: a system header in the"],
        "platform/h.h": ["#include <emmintrin.h>", "src/platform/h.h:2: #include <emmintrin.h>: a system header in"],
        "ui/i.cpp": ['#include "platform/posix/file_place.h"',
                        'src/ui/i.cpp:1: #include "platform/posix/file_place.h": a twin\'s header outside'],
        "platform/j.h": ['#include "platform/posix/signal_state.h"',
                         'src/platform/j.h:2: #include "platform/posix/signal_state.h": a twin\'s header outside'],
        "platform/win/k.cpp": ['#include "platform/posix/signal_state.h"',
                               'src/platform/win/k.cpp:1: #include "platform/posix/signal_state.h": a twin\'s'],
    }
    clean = {"ui/ok.cpp": '#include <string>\n#include "platform/text.h"\n',
             "platform/ok.cpp": '#include <emmintrin.h>\n#include "platform/files.h"\n',
             "store/store.h": '#include <string_view>\n#include "platform/arena.h"\n',
             "app/ok.cpp": '#include "app/run.h"\n#include "output/output.h"\n#include "texts/stored_texts.h"\n',
             "output/ok.h": '#include "output/ring.h"\n#include "mail/mail.h"\n#include "ui/console_io.h"\n',
             "platform/ok.h": '#include <string>\n#include "platform/file_types.h"\n',
             "platform/posix/ok.h": '#include <termios.h>\n#include "platform/posix/ok2.h"\n',
             "platform/posix/ok.cpp": '#include <sys/stat.h>\n#include "platform/posix/ok.h"\n'}
    ok = True
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "src")
        for rel, text in clean.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w") as f:
                f.write(text)
        if faults_of(src):
            print("a clean tree gives faults:", *faults_of(src), sep="\n  ")
            ok = False
        for rel, (line, expected) in planted.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(("#include <string>\n" if rel.endswith(".h") else "") + line + "\n")
            found = faults_of(src)
            if len(found) != 1 or not found[0].startswith(expected):
                print(f"planted {line!r} in {rel}: expected {expected!r}, got {found}")
                ok = False
            os.remove(path)
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print("usage: include_rules_test.py SOURCE_DIR | --self-test", file=sys.stderr)
        return 2
    faults = faults_of(os.path.join(sys.argv[1], "src"))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
