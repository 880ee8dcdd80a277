#!/usr/bin/env python3
"""End-to-end runs of the real program on definition files as people write
them today: tabs between the fields, glued markers, names in quotes, names
that differ only in letter case.

The fixtures (Case, Pane, run_without_terminal) are e2e.py's.

Usage: text_files.py PROGRAM CASE [--trailer-tool PROGRAM_TRAILER]
       text_files.py --list
"""
import argparse
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
import e2e  # noqa: E402
from e2e import Case, CaseFailed, check, crlf, run_without_terminal  # noqa: E402

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


@case
def tabs_separate(c):
    """Tabs between the fields of a header line and a marker line; text
    lines keep theirs."""
    c.definitions("brief.txt\tb\tBrief", "notiz.txt n", "_!\tb\t+0", "Hallo\tWelt", "\t_!\tn", "Notiz")
    code, err = run_without_terminal(c, ["/K"])
    text = err.decode("utf-8")
    check(code == 0 and "Fehler" not in text, "read without error: %d %s" % (code, text))
    check(c.read("brief.txt") == crlf("Hallo\tWelt"), "the text line keeps its tab: %r" % c.read("brief.txt"))
    check(c.read("notiz.txt") == crlf("Notiz"), "the indented marker serves n")
    check(sorted(c.files()) == ["bausatz", "bausatz.DAT", "brief.txt", "notiz.txt"], "no other file: %s" % c.files())


def main():
    e2e.fix_environment()
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?")
    parser.add_argument("case", nargs="?")
    parser.add_argument("--trailer-tool")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if args.list:
        print(" ".join(CASES))
        return 0
    if args.case not in CASES:
        parser.error("unknown case %r" % args.case)
    c = Case(args.case, args.program, args.trailer_tool)
    failed = True
    try:
        CASES[args.case](c)
        failed = False
    except CaseFailed as e:
        print("FAILED %s: %s" % (args.case, e), file=sys.stderr)
    finally:
        c.close(keep=failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
