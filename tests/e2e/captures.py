#!/usr/bin/env python3
"""The screen captures of the README, made by the real program.

Every capture in README.md stands in a fenced block right after a line
`<!-- capture: NAME -->`; NAME is one of the functions below, which runs
the program in a tmux pane of 80 x 25 (or without a terminal) and gives the
lines that the block must hold. What changes from run to run is masked on
both sides before they are compared: the free-memory figure, dates, the
path of the program, and the pick of the clock-seeded generator.

Usage: captures.py PROGRAM CASE [--trailer-tool T]   check one capture (CTest)
       captures.py --list
       captures.py PROGRAM --update                 rewrite README.md's captures
                                                    from the program's screens
After a change to a screen, run
    python3 tests/e2e/captures.py build/bausatz --update
and read the diff of README.md.
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
import e2e  # noqa: E402
from e2e import BROWSE_LAST, MENU_KEYS, SINGLE_PROMPT, TITLE, Case, CaseFailed, check  # noqa: E402

ROOT = os.path.normpath(os.path.join(e2e.SOURCE_DIR, "..", ".."))
README = os.path.join(ROOT, "README.md")
MARKER = re.compile(r"^<!-- (capture|capture-file): (\S+) -->$")

MONTHS = "Januar|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember"
# The worked example's group of two alternatives: which one a run takes
# depends on the clock that seeds the generator.
PICK = re.compile(r"am \S+, dem \d{1,2}\. \S+, feiern wir im Hof\.|am \d{1,2}\. \S+ feiern wir im Garten\.")
MASKS = [
    (PICK, "<eine der Alternativen>"),
    (re.compile(r"\(\d+ Bytes frei\)"), "(… Bytes frei)"),
    (re.compile(r"\b\d{1,2}\. (%s) \d{4}\b" % MONTHS), "<Datum>"),
    (re.compile(r"\b\d{1,2}\. (%s)\b" % "|".join(m[:3] for m in MONTHS.split("|"))), "<Datum>"),
    (re.compile(r"\b\d\d\.\d\d\.\d\d\b"), "<Datum>"),
    (re.compile(r"bausatz-trailer /\S+"), "bausatz-trailer <Programm>"),
]


def masked(lines):
    out = []
    for line in lines:
        for pattern, replacement in MASKS:
            line = pattern.sub(replacement, line)
        out.append(line)
    return out


def readme_blocks(text):
    """{(kind, name): (first line index, end line index)} of the fenced
    blocks after the markers; the indices are those of the block's lines."""
    lines = text.split("\n")
    blocks = {}
    for i, line in enumerate(lines):
        m = MARKER.match(line)
        if not m:
            continue
        check(i + 1 < len(lines) and lines[i + 1].startswith("```"), "no fenced block after " + line)
        end = next(j for j in range(i + 2, len(lines)) if lines[j] == "```")
        blocks[(m.group(1), m.group(2))] = (i + 2, end)
    return lines, blocks


def readme_block(kind, name):
    with open(README, encoding="utf-8") as f:
        lines, blocks = readme_blocks(f.read())
    check((kind, name) in blocks, "README.md has no <!-- %s: %s --> block" % (kind, name))
    start, end = blocks[(kind, name)]
    return lines[start:end]


def example(c, path, name=None):
    shutil.copy(os.path.join(ROOT, "examples", path), c.path(name or os.path.basename(path)))


def rows(lines, first, last):
    """The lines from the first one that starts with first to the next one
    that the test last accepts."""
    start = next(i for i, line in enumerate(lines) if line.startswith(first))
    end = next(i for i in range(start, len(lines)) if last(lines[i]))
    return lines[start:end + 1]


def key_line(line):
    return line.endswith(MENU_KEYS)


# --- the captures -----------------------------------------------------------

CAPTURES = {}


def capture(function):
    CAPTURES[function.__name__] = function
    return function


@capture
def menu(c):
    example(c, "brief.dat")
    pane = c.run(["./brief.dat"])
    pane.wait_for(MENU_KEYS)
    return rows(pane.lines(), TITLE, key_line)


@capture
def menu_list(c):
    example(c, "brief.dat")
    pane = c.run(["./brief.dat"])
    pane.wait_for(MENU_KEYS)
    pane.keys("Down")
    pane.wait_highlight(["BRIEF AN EINEN KUNDEN"])
    pane.keys("Down")
    pane.wait_highlight(["ADRESSAUFKLEBER"])
    return rows(e2e.menu_rows(pane.screen())[1:], "", key_line)


@capture
def menu_mail(c):
    example(c, "mail/antwort.dat")
    c.write("n2.txt", "BAUSATZ\n%NAME=Erika Mustermann\n\nText\n")
    pane = c.run(["/y:n2.txt", "./antwort.dat"])
    pane.wait_for(MENU_KEYS)
    return rows(pane.lines(), "Mail-Bearbeitung", key_line)


@capture
def browse(c):
    example(c, "brief.dat")
    pane = c.run(["./brief.dat"])
    pane.wait_for(MENU_KEYS)
    pane.keys("Enter")
    pane.wait_for(BROWSE_LAST)  # the subject: take the first
    pane.keys("Enter")
    pane.wait_for("Sehr geehrte Frau Beispiel,")
    pane.keys("s")
    pane.wait_for(lambda s: s.split("\n")[-1] == "Suchtext:")
    pane.type("liebe")
    pane.keys("Enter")
    pane.wait_for('Suchtext: "liebe"')
    pane.wait_for(BROWSE_LAST)
    return rows(pane.lines(), 'Datei "BRIEF.TXT"', lambda line: line == BROWSE_LAST)


@capture
def browse_paged(c):
    """The bottom of the first page of an alternative of 30 lines."""
    c.definitions("lieferung.txt l Lieferbedingungen", "_? #",
                  *("Punkt %d der Lieferbedingungen" % i for i in range(1, 31)), "_? #", "Kurz gefasst.")
    pane = c.run(["/K", "./bausatz.DAT"])
    pane.wait_for(lambda s: s.split("\n")[-1] == BROWSE_LAST and "Bild" in s)
    return rows(pane.lines(), "Punkt 19 ", lambda line: line == BROWSE_LAST)


@capture
def single_block(c):
    """The worked example of the README; its random pick is either
    alternative, on the screen and in the README."""
    c.write("fest.dat", "".join(line + "\r\n" for line in readme_block("capture-file", "fest.dat")))
    pane = c.run(["/K", "./fest.dat"])
    pane.wait_for(SINGLE_PROMPT)
    lines = pane.lines()
    picks = [line for line in lines if line.startswith("am ")]
    check(len(picks) == 1 and PICK.fullmatch(picks[0]), "the pick is one of the alternatives: %r" % picks)
    return rows(lines, 'Datei "EINLADUNG.TXT"', lambda line: line == SINGLE_PROMPT)


@capture
def changed_program(c):
    subprocess.run(["strip", c.program], check=True)
    pane = c.run([])
    pane.wait_exit()
    return rows(pane.lines(), "Die Programmdatei", lambda line: line.startswith("Prüfwert"))


@capture
def no_terminal(c):
    example(c, "signaturen.dat")
    result = subprocess.run([c.program, "/K", "./signaturen.dat"], cwd=c.dir, stdin=subprocess.DEVNULL,
                            capture_output=True, start_new_session=True, timeout=20)
    check(result.returncode == 0, "exit code %d" % result.returncode)
    return [line.rstrip() for line in result.stderr.decode("utf-8").rstrip("\n").split("\n")]


# --- check and update -------------------------------------------------------

def screen_of(name, program, trailer_tool=None):
    c = Case(name, program, trailer_tool)
    failed = True
    try:
        lines = CAPTURES[name](c)
        failed = False
        return lines
    finally:
        c.close(keep=failed)


def check_capture(name, program, trailer_tool):
    real = screen_of(name, program, trailer_tool)
    shown = readme_block("capture", name)
    if masked(real) != masked(shown):
        raise CaseFailed("README.md's capture %s differs from the program's screen; after a change to the screen run\n"
                         "    python3 tests/e2e/captures.py build/bausatz --update\n--- README ---\n%s\n"
                         "--- program ---\n%s" % (name, "\n".join(shown), "\n".join(real)))


def update(program):
    with open(README, encoding="utf-8") as f:
        lines, blocks = readme_blocks(f.read())
    for (kind, name), (start, end) in sorted(blocks.items(), key=lambda item: -item[1][0]):
        if kind != "capture":
            continue
        check(name in CAPTURES, "README.md names an unknown capture " + name)
        real = screen_of(name, program)
        old = lines[start:end]
        if masked(real) != masked(old):
            lines[start:end] = real
            print("updated", name)
    with open(README, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    e2e.fix_environment()
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print(" ".join("capture_" + name for name in CAPTURES))
        return 0
    if len(sys.argv) == 3 and sys.argv[2] == "--update":
        update(os.path.abspath(sys.argv[1]))
        return 0
    program, name = sys.argv[1], sys.argv[2]
    trailer_tool = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--trailer-tool" else None
    try:
        check_capture(name[len("capture_"):], program, trailer_tool)
    except CaseFailed as e:
        print("FAILED %s: %s" % (name, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
