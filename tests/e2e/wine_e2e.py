#!/usr/bin/env python3
"""End-to-end runs of the Windows program, bausatz.exe, under wine in a
tmux pane: the same fixtures as e2e.py, through a platform adapter. The
program is copied as bausatz.exe into the case's directory and started by
tests/wine/run-wine in the wine prefix beside it (PROGRAM's folder,
wine-prefix), so that its files are named Z:\\TMP\\…; the highlight is the
window's colours reversed (black on white as wine shows it), not reverse
video.

wine turns the Ctrl-C key of the terminal into the console's CTRL_C_EVENT
(a real console gives the key as code 3): the shell of the pane keeps
running past it (trap), and the case of Ctrl-C checks the ending path.
tmux's Home and End reach wine as virtual key 0: the cases send \\e[H and
\\e[F.

Usage: wine_e2e.py PROGRAM.exe CASE [--linux-program PROGRAM] [--ctrl-event CTRL_EVENT.exe]
       wine_e2e.py --list
"""
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
import e2e  # noqa: E402
from e2e import (BROWSE_LAST, CANCEL_QUESTION, HELP_LINES, KEY_WAIT, MENU_KEYS, TITLE, TWO_FILES, check,  # noqa: E402
                 crlf, stored_text)

RUN_WINE = os.path.join(e2e.SOURCE_DIR, "..", "wine", "run-wine")
EXAMPLES = os.path.join(e2e.SOURCE_DIR, "..", "..", "examples")
CASES = {}
START_TIMEOUT = 30.0  # the first start of a wine server in the prefix takes seconds
LINUX_PROGRAM = None  # --linux-program: the same keys on the Linux build, for the README's run
CTRL_EVENT = None  # --ctrl-event: tests/wine/ctrl_event.c's program
LinuxCase = e2e.Case  # main() makes the runner's cases WineCase


def case(function):
    CASES[function.__name__] = function
    return function


def wine_highlighted(escaped_screen):
    """The runs of text shown black on white (wine's form of the reversed
    window colours), from capture-pane -e."""
    runs, current, on = [], "", False
    for line in escaped_screen.split("\n"):
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                for code in part[2:-1].split(";"):
                    if code in ("", "0", "49", "27"):
                        on = False
                    elif code in ("47", "7"):
                        on = True
            elif on:
                current += part
        if current.strip():
            runs.append(current.strip())
        current = ""
    return runs


class WinePane(e2e.Pane):
    def start(self, args, redirect="", before="", after="", program=None):
        # The shell outlives a Ctrl-C, which the terminal sends to the whole
        # foreground group.
        # wine writes the console to the terminal in the locale's encoding:
        # a UTF-8 one (which the program, like a Windows without locale
        # variables, also takes for a UTF-8 run).
        launcher = "%s %s %s ./bausatz.exe" % (e2e.PROGRAM_UTF8, shlex.quote(RUN_WINE), shlex.quote(self.prefix))
        super().start(args, redirect, "trap 'echo' INT; " + before, after, launcher)

    def wait_highlight(self, expected):
        deadline = e2e.time.monotonic() + e2e.TIMEOUT
        while True:
            runs = wine_highlighted(self.screen(escapes=True))
            if runs == expected:
                return
            if e2e.time.monotonic() > deadline:
                raise e2e.CaseFailed("highlight %r, expected %r\n--- screen ---\n%s" % (runs, expected, self.screen()))
            e2e.time.sleep(0.02)

    def wait_exit(self, screen_kept=False):
        """The end of the run: the exit code, with the console given back
        (cursor shown, the terminal's line mode and signals, no colours
        left on after the run)."""
        screen = self.wait_for(lambda s: re.search(r"^EXIT=\d+$", s, re.M), timeout=15)
        code = int(re.search(r"^EXIT=(\d+)$", screen, re.M).group(1))
        check(self.cursor_visible(), "cursor left hidden", screen)
        check(self.terminal_given_back_modes(), "terminal left without its line mode", screen)
        escaped = self.screen(escapes=True)
        check(wine_highlighted(escaped[escaped.index("EXIT="):]) == [], "attributes left on", screen)
        return code

    def terminal_given_back_modes(self):
        tty = self.tmux("display-message", "-p", "#{pane_tty}").strip()
        fd = os.open(tty, os.O_RDWR | os.O_NOCTTY)
        try:
            lflag = e2e.termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        return all(lflag & getattr(e2e.termios, f) for f in ("ICANON", "ECHO", "ISIG"))


class WineCase(e2e.Case):
    """The case's directory with bausatz.exe; the wine prefix lies beside
    the program that was given."""

    def __init__(self, name, program, trailer_tool):
        super().__init__(name, program, trailer_tool)
        os.rename(self.program, self.path("bausatz.exe"))
        self.program = self.path("bausatz.exe")
        self.prefix = os.path.join(os.path.dirname(os.path.abspath(program)), "wine-prefix")

    def run(self, args=(), rows=25, redirect="", before="", after="", cols=80, program=None):
        pane = WinePane("%s-%d" % (self.name, len(self.panes)), self.dir, rows, cols)
        pane.prefix = self.prefix
        self.panes.append(pane)
        pane.start(list(args), redirect, before, after)
        return pane

    def windows_path(self, name):
        """The file's path as the Windows program names it."""
        return "Z:" + self.path(name).replace("/", "\\")

    def files(self):
        return sorted(n for n in os.listdir(self.dir) if n != "bausatz.exe")


def on_screen(text, screen):
    """Whether the screen shows the text, perhaps wrapped over rows."""
    return text.replace(" ", "") in screen.replace("\n", "").replace(" ", "")


def readme_keys(pane):
    """The README's first run: Enter in the menu, the second subject and
    the first salutation taken, Enter at Ok?."""
    pane.wait_for(MENU_KEYS, timeout=START_TIMEOUT)
    pane.keys("Enter")
    pane.wait_for(BROWSE_LAST)
    pane.keys("Down")
    pane.wait_for("Betreff: Ihre Anfrage")
    pane.keys("Enter")
    pane.wait_for("Sehr geehrte")
    pane.keys("Enter")
    pane.wait_for(stored_text("SingleRight"))
    pane.keys("Enter")


# The example's one block drawn at random, with a seed from the clock's
# hundredths: its alternatives, which two runs need not share.
DRAWN = ("Die Ware geht noch heute an Sie hinaus.", "Die Ware geht in den nächsten Tagen an Sie hinaus.")


def drawn_masked(text):
    for line in DRAWN:
        text = text.replace(line.encode("utf-8"), b"<drawn>")
    return text


def same_on_linux(c, args, prepare, keys, names, mask=lambda data: data):
    """The same run on the Linux build, when it is given: PREPARE(case)
    writes the case's files, KEYS(pane) plays the run; the files NAMES
    come out as under wine (MASK applied to both)."""
    if not LINUX_PROGRAM:
        return
    linux = LinuxCase(c.name + "-linux", LINUX_PROGRAM, None)
    try:
        prepare(linux)
        pane = linux.run(args)
        keys(pane)
        check(pane.wait_exit() == 0, "the Linux run", pane.screen())
        for name in names:
            check(mask(linux.read(name)) == mask(c.read(name)),
                  "%s as on Linux:\n%r\n%r" % (name, c.read(name), linux.read(name)))
    finally:
        linux.close(keep=False)


def readme_files(c):
    shutil.copy(os.path.join(EXAMPLES, "brief.dat"), c.path("brief.dat"))


@case
def readme_first_run(c):
    """The README's first run under wine, and the same keys on the Linux
    build when it is given: the same two files, but for the block drawn at
    random (the date is today's in both)."""
    readme_files(c)
    pane = c.run(["brief.dat"])
    readme_keys(pane)
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.files() == ["aufkleber.txt", "brief.dat", "brief.txt"], "files %s" % c.files())
    brief = c.read("brief.txt")
    check(b"Ihre Anfrage" in brief and "Grüßen".encode() in brief, "brief.txt in UTF-8: %r" % brief[:200])
    same_on_linux(c, ["brief.dat"], readme_files, readme_keys, ["brief.txt", "aufkleber.txt"], drawn_masked)


@case
def help_on_screen(c):
    """/? in the console: the title, then the help below it, then the
    shell's next line."""
    pane = c.run(["/?"])
    code = pane.wait_exit()
    lines = pane.lines()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(lines[:2 + len(HELP_LINES) + 1] == ["", TITLE] + HELP_LINES + ["EXIT=0"],
          "title, then the help, then the end of the run", pane.screen())


@case
def menu_and_browse(c):
    """The menu: ↓ marks the first file, then the second, Enter produces
    it; the browse screen pages with ↑ and ↓."""
    c.definitions(*TWO_FILES)
    pane = c.run()
    pane.wait_for(MENU_KEYS, timeout=START_TIMEOUT)
    pane.keys("Down")
    pane.wait_highlight(["ERSTE DATEI"])
    pane.keys("Down")
    pane.wait_highlight(["ZWEITE DATEI"])
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("b.txt") == crlf("Text für B") and not c.exists("a.txt"), "only b.txt: %s" % c.files())
    pane.close()
    c.definitions("a.txt a", "_! a", "_? *", "Eins", "_? *", "Zwei", "_? *", "Drei")
    pane = c.run(["/K"])
    pane.wait_for(BROWSE_LAST, timeout=START_TIMEOUT)
    for _ in range(3):  # from the alternative shown first up to the first
        if wine_highlighted(pane.screen(escapes=True)) == ["Eins"]:
            break
        pane.keys("Up")
        e2e.time.sleep(0.3)
    pane.wait_highlight(["Eins"])
    for key, shown in (("Down", "Zwei"), ("Down", "Drei"), ("Up", "Zwei"), ("Down", "Drei")):
        pane.keys(key)
        pane.wait_highlight([shown])
    pane.keys("Enter")
    check(pane.wait_exit(screen_kept=True) == 0, "exit code", pane.screen())
    check(c.read("a.txt") == crlf("Drei"), "a.txt: %r" % c.read("a.txt"))


@case
def search_in_browse(c):
    """The search on the browse screen: s asks for the text with the cursor
    shown, the block holding it is marked, the screen asks again, and Enter
    takes the block found."""
    c.definitions(*e2e.BROWSE_FILE)
    pane = c.run(["/K"])
    pane.wait_for(BROWSE_LAST, timeout=START_TIMEOUT)
    pane.wait_highlight(list(e2e.ANNA))  # the first interactive alternative
    check(not pane.cursor_visible(), "cursor hidden at the prompt", pane.screen())
    pane.keys("s")
    pane.wait_for(lambda s: s.split("\n")[-1] == "Suchtext:")
    check(pane.cursor_visible(), "cursor shown for the line input", pane.screen())
    pane.type("meier")
    pane.keys("Enter")
    screen = pane.wait_for('Suchtext: "meier"')
    pane.wait_highlight(list(e2e.MEIER))
    check(BROWSE_LAST in screen, "asks again after the search", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*e2e.MEIER), "brief.txt holds %r" % c.read("brief.txt"))


@case
def window_size(c):
    """The console's window is the pane's size at the start: in 60 x 20 the
    block's long line is cut with "»" at 60 columns and the browse prompt
    wraps there; below 40 columns a run that would ask says so on a line
    of its own and ends with exit code 1, changing nothing. (wine keeps the
    size it started with: a pane resized later is not seen.)"""
    c.definitions(*e2e.NARROW_FILE)
    pane = c.run(["/K"], rows=20, cols=60)
    pane.wait_for(e2e.ends_with(list(e2e.ANNA) + e2e.browse_prompt(60)), timeout=START_TIMEOUT)
    pane.keys("s")
    pane.wait_for(lambda s: s.split("\n")[-1] == "Suchtext:")
    pane.type("meier")
    pane.keys("Enter")
    pane.wait_for(e2e.ends_with([e2e.cut(e2e.LONG_LINE, 60), e2e.NARROW_FILE[3], 'Suchtext: "meier"']
                                + e2e.browse_prompt(60)))
    pane.wait_highlight([e2e.LONG_LINE[:59], e2e.NARROW_FILE[3]])
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(e2e.LONG_LINE, e2e.NARROW_FILE[3]), "brief.txt holds %r" % c.read("brief.txt"))
    pane.close()
    c.write("brief.txt", b"alt\r\n")
    pane = c.run(["/K"], rows=20, cols=39)
    code = pane.wait_exit()
    check(code == 1, "exit code %d at 39 columns" % code, pane.screen())
    check(stored_text("TooNarrow") in pane.lines(), "the notice on a line of its own", pane.screen())
    check(c.read("brief.txt") == b"alt\r\n", "brief.txt unchanged")


MAIL_DEFINITIONS = ("a.txt a Angebot", "b.txt b Brief",
                    "_! a", "Angebot", "_! b", "Liebe %name aus %ORT,", "viele Grüße")


def mail_files(c):
    c.definitions(*MAIL_DEFINITIONS)
    c.write("post.txt", b"BAUSATZ B\n%NAME=Anna\n  %ORT=Bonn  \n\nHallo,\n")


def mail_keys(pane):
    screen = pane.wait_for(MENU_KEYS, timeout=START_TIMEOUT)
    check("Mail-Datei: post.txt" in screen, "mail status line", screen)
    pane.keys("Enter")


@case
def mail_mode_y(c):
    """Mode Y: the mail's header chooses the file, goes into the macro file
    and out of the mail, and the text is merged below the mail's own, in
    the mail's line ends; the same bytes as on Linux."""
    mail_files(c)
    pane = c.run(["/Y:post.txt"])
    mail_keys(pane)
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("bausatz.MAK") == b"BAUSATZ B\r\n%NAME=Anna\r\n%ORT=Bonn\r\n",
          "bausatz.MAK holds %r" % c.read("bausatz.MAK"))
    check(c.read("post.txt") == b"Hallo,\n\nLiebe Anna aus Bonn,\nviele Gr\x81\xe1e\n",
          "post.txt holds %r" % c.read("post.txt"))
    check(c.files() == ["bausatz.DAT", "bausatz.MAK", "post.txt"], "files: %s" % c.files())
    same_on_linux(c, ["/Y:post.txt"], mail_files, mail_keys, ["bausatz.MAK", "post.txt"])


# The README's examples run with /K at a frozen clock, under wine and on
# the Linux build: libfaketime, preloaded into wine (whose GetLocalTime
# reads the Unix clock) and into the Linux program alike, holds the wall
# clock at one instant, so the date placeholders and the seed of the
# random draws, which comes from the clock's hundredths, are the same in
# both runs. The monotonic clock stays real (wine's waits use it), and
# the wine server, already up for the tests, is left alone.
FROZEN_AT = "1995-03-07 09:05:03"


def frozen_clock():
    """The shell's words that start a program at the frozen clock."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    check(found, "libfaketime not found (libfaketime): run tools/setup-deps test")
    return ("TZ=UTC LD_PRELOAD=%s FAKETIME=%s FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_SKIP_CMDS=wineserver,wineserver64"
            % (shlex.quote(found[0]), shlex.quote(FROZEN_AT)))


def example_files(*names):
    """PREPARE for the cases: the examples' files copied into the case."""
    def prepare(c):
        for name in names:
            shutil.copy(os.path.join(EXAMPLES, name), c.path(os.path.basename(name)))
    return prepare


def no_keys(pane):
    pass


def example_at_frozen_clock(c, prepare, args, keys, written):
    """A /K run of an example under wine and on the Linux build at the
    frozen clock: the same files, each with the same bytes (WRITTEN, the
    files the run writes, checked to be there)."""
    check(LINUX_PROGRAM, "the case compares with the Linux program: --linux-program")
    prepare(c)
    pane = c.run(args, before=frozen_clock())
    keys(pane)
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    linux = LinuxCase(c.name + "-linux", LINUX_PROGRAM, None)
    try:
        prepare(linux)
        linux_pane = linux.run(args, before=frozen_clock())
        keys(linux_pane)
        check(linux_pane.wait_exit() == 0, "the Linux run", linux_pane.screen())
        linux_files = sorted(n for n in os.listdir(linux.dir) if n != "bausatz")
        check(c.files() == linux_files, "files %s, on Linux %s" % (c.files(), linux_files))
        for name in written:
            check(c.exists(name), "%s not written" % name)
        for name in c.files():
            check(c.read(name) == linux.read(name), "%s as on Linux:\n%r\n%r" % (name, c.read(name), linux.read(name)))
    finally:
        linux.close(keep=False)


def brief_keys(pane):
    """/K on brief.dat: every * block drawn at random (A), the # block's
    text taken at Ok?."""
    pane.wait_for(BROWSE_LAST, timeout=START_TIMEOUT)
    pane.keys("A")
    pane.wait_for(stored_text("SingleRight"))
    pane.keys("Enter")


@case
def example_letter_at_frozen_clock(c):
    """examples/brief.dat with /K: the letter and the label as on Linux."""
    example_at_frozen_clock(c, example_files("brief.dat"), ["/K", "./brief.dat"], brief_keys,
                            ["brief.txt", "aufkleber.txt"])


@case
def example_signatures_at_frozen_clock(c):
    """examples/signaturen.dat with /K, as the README runs it: the same
    signature drawn by weight, with the same date."""
    example_at_frozen_clock(c, example_files("signaturen.dat"), ["/K", "./signaturen.dat"], no_keys,
                            ["signatur.txt"])


@case
def example_mail_at_frozen_clock(c):
    """examples/mail/ in mode Y with /K /A: the answer merged into the mail
    file and its header in the macro file, as on Linux."""
    example_at_frozen_clock(c, example_files("mail/antwort.dat", "mail/nachricht.txt"),
                            ["/K", "/A", "/Y:nachricht.txt", "./antwort.dat"], no_keys,
                            ["nachricht.txt", "bausatz.MAK"])


@case
def links_to_the_files_written(c):
    """A mail file and an output file that are links (Unix links, which
    wine shows as the files they lead to): the files they lead to get the
    new contents, and the links stay, as on Linux."""
    c.definitions("b.txt b Brief", "_! b", "Text")
    c.write("echt.txt", b"BAUSATZ b\r\n\r\nAlt\r\n")
    os.symlink("echt.txt", c.path("post.txt"))
    c.write("ziel.txt", b"alt\r\n")
    os.symlink("ziel.txt", c.path("b.txt"))
    for args in (["/K", "/Y:post.txt"], ["/K"]):
        pane = c.run(args)
        code = pane.wait_exit()
        check(code == 0, "exit code %d with %s" % (code, args), pane.screen())
    check(os.path.islink(c.path("post.txt")) and os.path.islink(c.path("b.txt")), "links replaced: %s" % c.files())
    check(c.read("echt.txt") == b"Alt\r\n\r\nText\r\n", "echt.txt holds %r" % c.read("echt.txt"))
    check(c.read("ziel.txt") == b"Text\r\n", "ziel.txt holds %r" % c.read("ziel.txt"))
    check(c.files() == ["b.txt", "bausatz.DAT", "bausatz.MAK", "echt.txt", "post.txt", "ziel.txt"],
          "files: %s" % c.files())


@case
def own_text(c):
    """Own text typed at Ok? in a UTF-8 run: ä € „“ reach the file as typed."""
    c.write("bausatz.DAT", "t.txt t Text\n_! t #\nGrüße\n".encode("utf-8"))
    pane = c.run(["/K"])
    pane.wait_for(stored_text("SingleRight"), timeout=START_TIMEOUT)
    pane.keys("d")
    pane.wait_for(stored_text("OwnTextPrompt"))
    pane.type("ä € „x“")
    pane.wait_for("ä € „x“")
    pane.keys("Enter")
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("t.txt") == "ä € „x“\n".encode(), "t.txt: %r" % c.read("t.txt"))


@case
def esc_in_the_menu(c):
    """Esc in the menu ends the run without a file."""
    c.definitions(*TWO_FILES)
    pane = c.run()
    pane.wait_for(MENU_KEYS, timeout=START_TIMEOUT)
    pane.keys("Escape")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.files() == ["bausatz.DAT"], "files %s" % c.files())


@case
def missing_file(c):
    """A missing definition file: the message names it as Windows does, a
    key gives the help, exit code 1."""
    pane = c.run(["nosuch.dat"])
    screen = pane.wait_for(KEY_WAIT)
    check(on_screen('Definitionsdatei "%s" nicht gefunden!' % c.windows_path("nosuch.dat"), screen) or
          on_screen('Definitionsdatei "%s" nicht gefunden!' % c.windows_path("NOSUCH.DAT"), screen),
          "the message names the file", screen)
    check(HELP_LINES[0] not in screen, "help before the key", screen)
    pane.keys("x")
    code = pane.wait_exit()
    check(code == 1, "exit code %d" % code, pane.screen())
    check(on_screen(HELP_LINES[0], pane.screen()), "the help after the key", pane.screen())


@case
def without_console(c):
    """No console (no terminal at all): a run that needs no answer works, one
    that would ask says so and ends with exit code 1."""
    env = dict(os.environ)
    for args, expected in ((["/K"], 0), ([], 1)):
        c.definitions(*TWO_FILES)
        for name in ("a.txt", "b.txt"):
            if c.exists(name):
                os.unlink(c.path(name))
        result = subprocess.run([RUN_WINE, c.prefix, "./bausatz.exe"] + args, cwd=c.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                timeout=60, env=env)
        err = result.stderr.decode("utf-8", "replace")
        check(result.returncode == expected, "%s: exit code %d, stderr %s" % (args, result.returncode, err))
        check(TITLE in err and "\x1b" not in err, "%s: plain lines on stderr: %r" % (args, err))
        if expected == 0:
            check(c.read("a.txt") == crlf("Text für A") and c.read("b.txt") == crlf("Text für B"), "both files")
        else:
            check(not c.exists("a.txt") and not c.exists("b.txt"), "nothing written: %s" % c.files())


def raise_ctrl_event(c, event):
    """CTRL_C_EVENT ("c") or CTRL_BREAK_EVENT ("break") for the case's
    run, raised by another program attached to its console; the helper's
    exit code and what it said."""
    check(CTRL_EVENT is not None, "the helper program is given with --ctrl-event")
    result = subprocess.run([RUN_WINE, c.prefix, CTRL_EVENT, c.windows_path("bausatz.exe"), event], cwd=c.dir,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            start_new_session=True, timeout=60)
    return result.returncode, result.stderr.decode("utf-8", "replace").strip()


@case
def ctrl_c_event_ends(c):
    """CTRL_C_EVENT, from the terminal's Ctrl-C (which wine turns into the
    event) and from another program of the console (GenerateConsoleCtrlEvent,
    as Windows sends it from outside): on the browse screen of a large file
    the run ends with 130, the old output and no temporary file left."""
    c.definitions(*e2e.LARGE_THEN_ASK)

    def another_program(pane):
        code, said = raise_ctrl_event(c, "c")
        check(code == 0, "ctrl_event: exit code %d, %s" % (code, said), pane.screen())

    for what, send in (("the terminal's Ctrl-C", lambda pane: pane.keys("C-c")), ("another program", another_program)):
        c.write("a.txt", crlf("alt"))
        pane = c.run(["/K"])
        pane.wait_for(BROWSE_LAST, timeout=START_TIMEOUT)
        send(pane)
        code = pane.wait_exit(screen_kept=True)
        check(code == 130, "%s: exit code %d" % (what, code), pane.screen())
        check(CANCEL_QUESTION not in pane.screen(), what + ": no question", pane.screen())
        check(c.read("a.txt") == crlf("alt"), "%s: a.txt holds %r" % (what, c.read("a.txt")[:80]))
        check(c.files() == ["a.txt", "bausatz.DAT"], "%s: files %s" % (what, c.files()))
        pane.close()


def option(name):
    """The value of the option NAME, taken out of the arguments; None when
    it is not given."""
    if name not in sys.argv:
        return None
    at = sys.argv.index(name)
    value = os.path.abspath(sys.argv[at + 1])
    del sys.argv[at:at + 2]
    return value


def main():
    global LINUX_PROGRAM, CTRL_EVENT
    LINUX_PROGRAM = option("--linux-program")
    CTRL_EVENT = option("--ctrl-event")
    e2e.CASES.clear()
    e2e.CASES.update(CASES)
    e2e.Case = WineCase
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
