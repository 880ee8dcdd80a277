#!/usr/bin/env python3
"""Writes a definition file of GROUPS groups of 10 alternatives each for one
output file, no interactive modes, about 40 bytes per alternative.

Each alternative is a "_?" marker line and one text line of 31 characters;
an empty "_!" block after each group closes it, so that the next "_?" starts
a new group. Lines end in CR LF.

Usage: gen_defs.py GROUPS OUTPUT_PATH [OUTPUT_FILE_NAME]
"""
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    groups = int(sys.argv[1])
    path = sys.argv[2]
    target = sys.argv[3] if len(sys.argv) == 4 else "bench.txt"
    with open(path, "wb") as out:
        out.write(f"{target} b Benchmark\r\n".encode("ascii"))
        chunk = []
        for g in range(groups):
            for a in range(10):
                # weights 1..10 so that the weighted walk has steps to take
                marker = "_?" if a == 0 else f"_? &{a + 1}"
                text = f"Gruppe {g:07d} Alternative {a:02d} ".ljust(31, "x")[:31]
                chunk.append(f"{marker}\r\n{text}\r\n")
            chunk.append("_!\r\n")
            if len(chunk) >= 11000:
                out.write("".join(chunk).encode("ascii"))
                chunk.clear()
        out.write("".join(chunk).encode("ascii"))


if __name__ == "__main__":
    main()
