#!/usr/bin/env python3
"""End-to-end runs of the real bausatz program in a real terminal.

Each case starts the program in a tmux pane of 80 x 25 (one of 80 x 50) in a
temporary directory of its own, into which the program is copied, so that
the program's directory (and with it bausatz.DAT and bausatz.MAK) is that
directory. The pane is polled until the expected screen appears; keys are
sent with send-keys. Every case checks what the screen showed, which files
were produced, the exit code, and that the terminal was put back.

Usage: e2e.py PROGRAM CASE [--trailer-tool PROGRAM_TRAILER]
       e2e.py --list
"""
import argparse
import fcntl
import os
import pty
import pwd
import re
import resource
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 5.0  # seconds to wait for any one screen
SKIPPED = 77  # the exit code of a case the machine cannot run (CTest's SKIP_RETURN_CODE)
SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
STORED_TEXTS = os.path.join(SOURCE_DIR, "..", "..", "src", "texts", "stored_texts.txt")


# What the program finds in its environment is the test's, not the
# machine's: no variable that tells bausatz where its files are, no
# temporary directory of the caller's, one locale and one time zone. The
# locale is C, so that a pure ASCII definition file makes a CP437 run; a
# case that needs a UTF-8 locale sets it on its program (LC_ALL=C.UTF-8,
# as PROGRAM_UTF8 gives it to a pane). The date itself is never fixed:
# what a screen shows of it is masked.
STEERING_VARIABLES = ("XDG_CONFIG_HOME", "TMPDIR", "LANG", "LANGUAGE")


def fix_environment():
    for name in list(os.environ):
        if name.startswith("BAUSATZ_") or name.startswith("LC_") or name in STEERING_VARIABLES:
            del os.environ[name]
    os.environ["LC_ALL"] = "C"
    os.environ["TZ"] = "UTC"
    # TEST_PROGRAM_PRELOAD: a library preloaded into the processes the
    # cases start, not into this script (tools/faked-date-test: libfaketime,
    # whose sleep would break the script's own time-outs).
    preload = os.environ.pop("TEST_PROGRAM_PRELOAD", "")
    if preload:
        os.environ["LD_PRELOAD"] = preload


# For Case.run's `before`: the program runs in a UTF-8 locale.
PROGRAM_UTF8 = "LC_ALL=C.UTF-8"


class CaseSkipped(Exception):
    """The machine cannot give the case what it needs (the reason)."""


class CaseFailed(Exception):
    pass


def check(condition, message, screen=None):
    if not condition:
        if screen is not None:
            message += "\n--- screen ---\n" + screen + "\n--------------"
        raise CaseFailed(message)


def stored_text(name):
    """A stored text in its plain wording, lines joined by CR LF."""
    lines, inside = [], False
    with open(STORED_TEXTS, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("text ") or line.startswith("table "):
                inside = line.split()[1] == name
            elif inside and line.strip().startswith("|"):
                lines.append(line.strip()[1:-1])
    check(lines, "no stored text " + name)
    return "\r\n".join(lines)


def cp(text):
    """Text as the program keeps it: code page 437 bytes."""
    return text.encode("cp437")


def highlighted(escaped_screen):
    """The runs of text shown in reverse video, from capture-pane -e."""
    runs, current, reverse = [], "", False
    for line in escaped_screen.split("\n"):
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                codes = part[2:-1].split(";")
                for code in codes:
                    if code in ("", "0", "27"):
                        reverse = False
                    elif code == "7":
                        reverse = True
            elif reverse:
                current += part
        if current.strip():
            runs.append(current.strip())
        current = ""
    return runs


class Pane:
    """One program run in a tmux pane on a server of its own."""

    def __init__(self, case, workdir, rows=25, cols=80):
        self.socket = "bausatz-e2e-%s-%d" % (case, os.getpid())
        self.workdir = workdir
        self.rows = rows
        self.cols = cols
        self.started = False

    def tmux(self, *args):
        env = dict(os.environ, SHELL="/bin/sh")
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                                env=env, capture_output=True, text=True)
        check(result.returncode == 0, "tmux %s failed: %s" % (args[0], result.stderr))
        return result.stdout

    def start(self, args, redirect="", before="", after="", program="./bausatz"):
        """Runs ./bausatz ARGS (or another PROGRAM) in the work directory;
        the shell then reports the exit code and keeps the pane open. BEFORE
        and AFTER are shell commands run before the program and after the
        report (the exit code in $code)."""
        command = "cd %s && %s %s %s %s; code=$?; echo EXIT=$code; %s sleep 60" % (
            shlex.quote(self.workdir), before, program, " ".join(shlex.quote(a) for a in args), redirect, after)
        self.tmux("new-session", "-d", "-x", str(self.cols), "-y", str(self.rows), command)
        self.started = True
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()

    def close(self):
        if self.started:
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
            if os.path.exists(self.socket_path):
                os.unlink(self.socket_path)  # the server leaves it behind
            self.started = False

    def screen(self, escapes=False):
        lines = self.tmux("capture-pane", "-p", *(["-e"] if escapes else [])).split("\n")
        return "\n".join(line.rstrip() for line in lines).rstrip("\n")

    def lines(self):
        return self.screen().split("\n")

    def wait_for(self, what, timeout=TIMEOUT):
        """Polls until the text (or the test, given the screen) holds;
        returns the screen."""
        test = what if callable(what) else (lambda screen: what in screen)
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if test(screen):
                return screen
            if time.monotonic() > deadline:
                raise CaseFailed("timed out waiting for %r\n--- screen ---\n%s\n--------------"
                                 % (what if isinstance(what, str) else "a screen", screen))
            time.sleep(0.02)

    def wait_highlight(self, expected):
        """Polls until exactly the given runs are shown in reverse video."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            runs = highlighted(self.screen(escapes=True))
            if runs == expected:
                return
            if time.monotonic() > deadline:
                raise CaseFailed("highlight %r, expected %r\n--- screen ---\n%s" % (runs, expected, self.screen()))
            time.sleep(0.02)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def program_pid(self):
        """The pid of the program run in the pane's session."""
        shell = int(self.tmux("display-message", "-p", "#{pane_pid}").strip())
        children = subprocess.run(["pgrep", "-s", str(shell), "-x", "bausatz"], capture_output=True, text=True)
        check(children.stdout.strip() != "", "the program runs", self.screen())
        return int(children.stdout.split()[0])

    def terminal_given_back(self):
        """Whether the terminal is in its normal state: cursor shown,
        autowrap on, ICANON, ECHO and ISIG set."""
        flags = self.tmux("display-message", "-p", "#{cursor_flag} #{wrap_flag} #{pane_tty}").split()
        fd = os.open(flags[2], os.O_RDWR | os.O_NOCTTY)
        try:
            lflag = termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        return flags[:2] == ["1", "1"] and all(lflag & getattr(termios, f) for f in ("ICANON", "ECHO", "ISIG"))

    def resize(self, cols, rows):
        self.tmux("resize-window", "-x", str(cols), "-y", str(rows))

    def cursor_visible(self):
        return self.tmux("display-message", "-p", "#{cursor_flag}").strip() == "1"

    def wait_exit(self, screen_kept=False):
        """Waits for the end of the run; checks that the terminal is back in
        its normal state and returns the exit code. SCREEN_KEPT: the run was
        cut off and its highlights stay on the screen; only what the shell
        wrote after it must be plain."""
        screen = self.wait_for(lambda s: re.search(r"^EXIT=\d+$", s, re.M))
        code = int(re.search(r"^EXIT=(\d+)$", screen, re.M).group(1))
        flags = self.tmux("display-message", "-p", "#{cursor_flag} #{wrap_flag} #{pane_tty}").split()
        check(flags[0] == "1", "cursor left hidden", screen)
        check(flags[1] == "1", "autowrap left off", screen)
        fd = os.open(flags[2], os.O_RDWR | os.O_NOCTTY)
        try:
            lflag = termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        for flag in ("ICANON", "ECHO", "ISIG"):
            check(lflag & getattr(termios, flag), "terminal left without " + flag, screen)
        escaped = self.screen(escapes=True)
        if screen_kept:
            escaped = escaped[escaped.index("EXIT="):]
        check(highlighted(escaped) == [], "attributes left on", screen)
        return code


# --- fixtures -----------------------------------------------------------------

class Case:
    """A temporary directory holding a copy of the program."""

    def __init__(self, name, program, trailer_tool):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="bz", dir="/tmp")  # short: keeps lines within 80 columns
        self.program = os.path.join(self.dir, "bausatz")
        self.trailer_tool = trailer_tool
        shutil.copy2(program, self.program)
        self.panes = []

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        if isinstance(data, str):
            data = cp(data)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def definitions(self, *lines, name="bausatz.DAT"):
        self.write(name, "".join(line + "\r\n" for line in lines))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.path(name))

    def files(self):
        return sorted(os.listdir(self.dir))

    def run(self, args=(), rows=25, redirect="", before="", after="", cols=80, program="./bausatz"):
        """Starts the program in a new pane and returns the pane."""
        pane = Pane("%s-%d" % (self.name, len(self.panes)), self.dir, rows, cols)
        self.panes.append(pane)
        pane.start(list(args), redirect, before, after, program)
        return pane

    def close(self, keep):
        for pane in self.panes:
            pane.close()
        if keep:
            print("files kept in", self.dir, file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


def crlf(*lines):
    return b"".join(cp(line) + b"\r\n" for line in lines)


def below_free_memory(screen):
    """The screen rows after the free-memory line."""
    lines = screen.split("\n")
    for i, line in enumerate(lines):
        if re.fullmatch(r"\(\d+ Bytes frei\)", line):
            return lines[i + 1:]
    raise CaseFailed("no free-memory line\n" + screen)


TITLE = stored_text("Title").rstrip()
KEY_WAIT = stored_text("KeyWaitPrompt")
HELP_LINES = (stored_text("HelpFirst") + "\r\n" + stored_text("HelpSecond")).split("\r\n")
MENU_FIRST = "◄" + stored_text("MenuStart") + "◄" + stored_text("MenuAuto")
MENU_SECOND = stored_text("MenuClear")
MENU_KEYS = stored_text("MenuKeys")
BROWSE_LAST = stored_text("BrowseRight").split("\r\n")[-1]
SINGLE_PROMPT = stored_text("SingleLeft") + "◄" + stored_text("SingleRight")
CANCEL_QUESTION = stored_text("CancelQuestion")
BROWSE_FIRST_ROW = ("(↑↓" + stored_text("BrowseLeft") + "◄" + stored_text("BrowseMiddle") + "←→"
                    + stored_text("BrowseRight").split("\r\n")[0])

def written(*names):
    """The summary line of the files written."""
    return [stored_text("SummaryWritten") + ", ".join(names)]


TWO_FILES = ("a.txt a Erste Datei", "b.txt b Zweite Datei",
             "_! a", "Text für A", "_! b", "Text für B")
THREE_FILES = ("a.txt a Eins", "b.txt b Zwei", "c.txt c Drei",
               "_! a", "Text A", "_! b", "Text B", "_! c", "Text C")

# --- cases --------------------------------------------------------------------

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


@case
def help_on_screen(c):
    pane = c.run(["/?"])
    code = pane.wait_exit()
    lines = pane.lines()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(lines[:2 + len(HELP_LINES) + 1] == ["", TITLE] + HELP_LINES + ["EXIT=0"],
          "title, then the help, then the end of the run", pane.screen())
    check(c.files() == ["bausatz"], "files made: %s" % c.files())


@case
def help_redirected(c):
    pane = c.run(["-h", "/Q"], redirect="> help.txt")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(pane.lines()[:3] == ["", TITLE, "EXIT=0"], "only the title on the screen", pane.screen())
    expected = "".join(line + "\r\n" for line in HELP_LINES).encode("utf-8")
    check(c.read("help.txt") == expected, "help file holds %r" % c.read("help.txt"))


@case
def version_and_help_leave_the_shell_at_column_1(c):
    """--version and the help, straight on the terminal and through a pipe
    (| cat): the shell's next output starts at column 1 of the next row."""
    version = [stored_text(name) for name in ("Version", "Copyright", "Licence")]
    for redirect, cols, rows in (("", 80, 25), ("| cat", 80, 25), ("| cat", 40, 12)):
        for args, expected in ((["--version"], version), (["/?"], HELP_LINES)):
            pane = c.run(args, redirect=redirect, rows=rows, cols=cols)
            code = pane.wait_exit()
            # Written by the terminal itself: a line of the full width takes one row.
            shown = [row for line in ["", TITLE] for row in wrapped(line, cols) if row or not line]
            shown += [line[i:i + cols].rstrip() for line in expected for i in range(0, max(len(line), 1), cols)]
            lines = pane.lines()
            before = lines[:lines.index("EXIT=0")] if "EXIT=0" in lines else lines
            tail = min(len(shown), len(before))  # the help scrolls the title off a small screen
            check(code == 0 and before[-tail:] == shown[-tail:] and tail >= min(len(shown), rows - 2),
                  "%s %s at %d columns: the shell on a line of its own" % (args, redirect, cols), pane.screen())
            pane.close()


@case
def extended_key_at_key_wait(c):
    """/W waits for a key after each file: F7 there (its scan code is the
    code of A) is one key, not an A for the next file's Ok?."""
    c.definitions("a.txt a", "b.txt b", "_! a #", "Text A", "_! b #", "Text B")
    pane = c.run(["/K", "/W"])
    pane.wait_for(lambda s: s.split("\n")[-1] == SINGLE_PROMPT)
    pane.keys("j")
    pane.wait_for(lambda s: s.split("\n")[-1] == KEY_WAIT)
    pane.keys("F7")
    screen = pane.wait_for(lambda s: s.split("\n")[-1] == SINGLE_PROMPT and "Text B" in s)
    check("Text A" not in screen, "the first file taken back", screen)
    pane.keys("n")
    pane.wait_for(lambda s: s.split("\n")[-1] == KEY_WAIT)
    pane.keys("x")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("a.txt") == crlf("Text A") and c.read("b.txt") == b"", "the files: %r %r"
          % (c.read("a.txt"), c.read("b.txt")))


@case
def definition_file_here_and_unreadable(c):
    """A definition file named without a directory lies in the current
    directory, not in the data directory: the message says it is not
    found, and a hint names ./NAME and /P. A directory named as the
    definition file cannot be read: it is not "nicht gefunden". Both wait
    for a key and then print the help (exit code 1); at 80 x 25 and 40 x 12."""
    os.mkdir(c.path("briefe"))
    os.mkdir(c.path("briefe/ordner"))
    os.symlink("../bausatz", c.path("briefe/bausatz"))
    c.definitions(*TWO_FILES, name="briefe/brief.dat")
    hint = stored_text("HereHintStart") + "./brief.dat" + stored_text("HereHintEnd")
    for cols, rows in ((80, 25), (40, 12)):
        for args, said in ((["brief.dat"], ['Definitionsdatei "%s/brief.dat" nicht gefunden!' % c.dir, hint]),
                           (["./ordner"], ['DOS-Fehler #21 (ist ein Verzeichnis): Definitionsdatei "./ordner" '
                                           'kann nicht gelesen werden!'])):
            pane = c.run(args, before="cd briefe;", rows=rows, cols=cols)
            screen = pane.wait_for(lambda s: s.split("\n")[-1] == KEY_WAIT)
            shown = words(screen)
            check(all(words(part) in shown for part in said) if args == ["brief.dat"] else
                  words(said[0]) in shown and "nicht gefunden" not in shown and words(hint) not in shown,
                  "%s at %d x %d" % (args, cols, rows), screen)
            pane.keys("x")
            code = pane.wait_exit()
            check(code == 1 and words(HELP_LINES[-1]) in words(pane.screen()), "the help, exit code %d" % code,
                  pane.screen())
            pane.close()


@case
def names_as_on_disk(c):
    """The program lies in another directory than the one the user works
    in, and names are typed in other letters than on disk: the messages and
    the status line show each existing part of the path as the disk spells
    it, the missing rest as typed; the header line stays upper-cased. At
    80 x 25, the first also at 40 x 12."""
    os.makedirs(c.path("src/Bausatz/build"))
    shutil.copy2(c.program, c.path("src/Bausatz/build/bausatz"))
    os.mkdir(c.path("briefe"))
    c.definitions(*TWO_FILES, name="briefe/Brief.dat")
    program = "../src/Bausatz/build/bausatz"
    hint = stored_text("HereHintStart") + "./Brief.dat" + stored_text("HereHintEnd")
    missing = [("brief.dat", 'Definitionsdatei "%s/src/Bausatz/build/brief.dat" nicht gefunden!' % c.dir, True),
               ("../SRC/BAUSATZ/BUILD/Brief.dat",
                'Definitionsdatei "../src/Bausatz/build/Brief.dat" nicht gefunden!', False)]
    for name, said, hinted in missing:
        for cols, rows in ((80, 25), (40, 12)) if hinted else ((80, 25),):
            pane = c.run([name], before="cd briefe;", rows=rows, cols=cols, program=program)
            screen = pane.wait_for(lambda s: s.split("\n")[-1] == KEY_WAIT)
            # The message's rows as the screen wraps it (a path wider than
            # the screen is cut), then the hint.
            message = [row for row in wrapped("DOS-Fehler #2 (nicht vorhanden): " + said, cols) if row]
            lines = pane.lines()
            at = lines.index(message[0]) if message[0] in lines else -1
            check(at >= 0 and lines[at:at + len(message)] == message and (words(hint) in words(screen)) == hinted,
                  "%s at %d x %d" % (name, cols, rows), screen)
            pane.keys("x")
            code = pane.wait_exit()
            check(code == 1, "%s: exit code %d" % (name, code), pane.screen())
            pane.close()
    pane = c.run(["/K", "./BRIEF.DAT"], before="cd briefe;", program=program)
    code = pane.wait_exit()
    screen = pane.screen()
    lines = pane.lines()
    check(code == 0 and "Definitionsdatei: ./Brief.dat" in lines and written("a.txt, b.txt")[0] in lines,
          "the status line and the summary, exit code %d" % code, screen)
    check(c.read("briefe/a.txt") == crlf("Text für A") and c.read("briefe/b.txt") == crlf("Text für B"),
          "the files: %s" % os.listdir(c.path("briefe")))


@case
def missing_definition_file(c):
    pane = c.run(["nosuch.dat"])
    message = 'DOS-Fehler #2 (nicht vorhanden): Definitionsdatei "%s/nosuch.dat" nicht gefunden!' % c.dir
    rows = [row for row in wrapped(message, 80) if row]  # the screen wraps it
    screen = pane.wait_for(KEY_WAIT)
    check(pane.lines()[:4 + len(rows)] == ["", TITLE, stored_text("NoMailNotice")] + rows + [KEY_WAIT],
          "title, notice, message, key prompt", screen)
    check(HELP_LINES[0] not in screen, "help before the key", screen)
    check(not pane.cursor_visible(), "cursor hidden at the key prompt", screen)
    pane.keys("x")
    code = pane.wait_exit()
    check(code == 1, "exit code %d" % code, pane.screen())
    check(pane.lines()[3:4 + len(rows) + len(HELP_LINES)] == rows + HELP_LINES + ["EXIT=1"],
          "the key prompt gives way to the help", pane.screen())


@case
def bad_options(c):
    c.definitions(*TWO_FILES)
    pane = c.run(["/AB", "/X:", "/Q"])
    screen = pane.wait_for(MENU_KEYS)
    prefix = stored_text("BadOptionsPrefix")
    check(pane.lines()[2] == prefix + " /AB /X: /Q", "one line for the three options", screen)
    pane.keys("Escape")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(not c.exists("a.txt") and not c.exists("b.txt"), "nothing produced")


def tamper(c, offset_of):
    with open(c.program, "rb") as f:
        data = bytearray(f.read())
    offset = offset_of(data)
    data[offset] ^= 0x20
    with open(c.program, "wb") as f:
        f.write(data)


def scrambled(name):
    """A stored text as the program holds it: length byte and scrambled
    bytes, seeded and checked by the text's check value."""
    plain = cp(stored_text(name))
    key = 0
    for position, b in enumerate(plain, 1):
        key ^= (b << (position % 8)) & 0xFFFF
    seed, out = key, bytearray([len(plain)])
    for b in plain:
        seed = (seed * 134775813 + 1) & 0xFFFFFFFF
        out.append(b ^ ((seed * 256) >> 32))
    return bytes(out)


@case
def tampered_program(c):
    c.definitions(*TWO_FILES)
    # A byte of a text that is only used later: the check trailer catches it.
    tamper(c, lambda data: data.index(scrambled("NoMailNotice")) + 5)
    pane = c.run(["/K"])
    code = pane.wait_exit()
    check(code == 1, "exit code %d" % code, pane.screen())
    check(pane.lines()[1] == TITLE and "Definitionsdatei" not in pane.screen(),
          "the run stops after the title", pane.screen())
    check(not c.exists("a.txt"), "nothing produced")


@case
def tampered_text(c):
    """One byte of the key-wait prompt changed and the trailer made anew: the
    program starts, and stops at the first use of that text."""
    check(c.trailer_tool, "needs --trailer-tool")
    tamper(c, lambda data: data.index(scrambled("KeyWaitPrompt")) + 5)
    subprocess.run([c.trailer_tool, c.program], check=True)
    pane = c.run(["nosuch.dat"])
    code = pane.wait_exit()
    lines = pane.lines()
    check(code == 1, "exit code %d" % code, pane.screen())
    # The report takes two rows.
    check(lines[1] == TITLE and lines[3].startswith("DOS-Fehler #2 (nicht vorhanden): ") and lines[5] == "EXIT=1",
          "stops before the key prompt, without the help", pane.screen())


@case
def control_bytes(c):
    c.write("bausatz.DAT", b"t.txt t Test\r\n_! #\r\nA\x1b[2J\x0eB\x7fC\r\nKlingel\x07Ende\r\n")
    pane = c.run(["/K"])
    screen = pane.wait_for(SINGLE_PROMPT)
    lines = pane.lines()
    check(lines[1] == TITLE, "the screen was not cleared", screen)
    i = lines.index('Datei "T.TXT" (TEST):')
    check(lines[i + 1:i + 4] == ["A←[2J♫B⌂C", "KlingelEnde", SINGLE_PROMPT], "the block as glyphs", screen)
    pane.wait_highlight(["A←[2J♫B⌂C", "KlingelEnde"])
    pane.keys("j")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("t.txt") == b"A\x1b[2J\x0eB\x7fC\r\nKlingel\x07Ende\r\n", "file holds the bytes as read")
    check(pane.lines()[1] == TITLE, "title still there", pane.screen())


@case
def header_errors(c):
    table = [  # header lines, line number, message
        (("a.txt", "a.txt b"), 2, 'Mehrfach vorkommender Dateiname "A.TXT" muß Abkürzung haben!'),
        (("a.txt x", "b.txt a.txt"), 2, '"A.TXT" kommt im Dateikopf doppelt vor!'),
        ((": Kommentar", "", "a.txt x", "a.txt y", "b.txt x"), 5, '"X" kommt im Dateikopf doppelt vor!'),
    ]
    for header, line_no, message in table:
        c.definitions(*header, "_!", "Text")
        pane = c.run(["/K"])
        code = pane.wait_exit()
        lines = pane.lines()
        i = lines.index("Definitionsdatei: %s/bausatz.DAT" % c.dir)
        check(lines[i + 1:i + 4] == ["Fehler in Zeile %d der Definitionsdatei:" % line_no, message, "EXIT=1"],
              "the two report lines for %r" % (header,), pane.screen())
        check(code == 1, "exit code %d" % code)
        check(c.files() == ["bausatz", "bausatz.DAT"], "nothing produced: %s" % c.files())
    # A good header: comments, blank lines, indented lines.
    c.definitions(": Kopf", "", "a.txt x Erste :Kommentar", "  b.txt   y", "_! x", "X", "_! y", "Y")
    pane = c.run(["/K"])
    code = pane.wait_exit()
    check(code == 0 and "Fehler" not in pane.screen(), "read without error", pane.screen())
    check(c.read("a.txt") == crlf("X") and c.read("b.txt") == crlf("Y"), "both files produced")


@case
def shopping_list(c):
    """A plain list given as the definition file: its lines would name files
    to create and empty, so it is refused and no file changes."""
    c.write("notes.md", b"Wichtig!\r\n")
    c.definitions("Einkaufsliste", "Milch und Brot", "notes.md", name="liste")
    before = {name: c.read(name) for name in c.files()}
    pane = c.run(["/K", "liste"])
    code = pane.wait_exit()
    lines = pane.lines()
    i = lines.index("Definitionsdatei: %s/liste" % c.dir)
    check(lines[i + 1:i + 4] == ["Fehler in Zeile 3 der Definitionsdatei:", stored_text("NoSection"), "EXIT=1"],
          "the report of the missing section", pane.screen())
    check(code == 1, "exit code %d" % code)
    check({name: c.read(name) for name in c.files()} == before, "no file changed: %s" % c.files())


BROWSE_FILE = ("brief.txt b Brief",
               "_?", "Sehr geehrte Frau Meier,", "vielen Dank für Ihr Schreiben.",
               "_? *", "Liebe Anna,", "herzlichen Dank für Deinen Brief.",
               "_? *", "Hallo Otto,", "danke für die Karte.")
MEIER, ANNA, OTTO = BROWSE_FILE[2:4], BROWSE_FILE[5:7], BROWSE_FILE[8:10]


@case
def browse(c):
    c.definitions(*BROWSE_FILE)
    pane = c.run(["/K"])
    pane.wait_for(BROWSE_LAST)
    pane.wait_highlight(list(ANNA))  # the first interactive alternative
    for key, block in (("Down", OTTO), ("Down", MEIER), ("Up", OTTO), ("Up", ANNA)):
        pane.keys(key)
        pane.wait_highlight(list(block))
    check(not pane.cursor_visible(), "cursor hidden at the prompt", pane.screen())
    pane.keys("s")
    pane.wait_for(lambda s: s.split("\n")[-1] == "Suchtext:")
    check(pane.cursor_visible(), "cursor shown for the line input", pane.screen())
    pane.type("meier")
    pane.keys("Enter")
    screen = pane.wait_for('Suchtext: "meier"')
    pane.wait_highlight(list(MEIER))
    check(BROWSE_LAST in screen, "asks again after the search", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*MEIER), "brief.txt holds %r" % c.read("brief.txt"))
    screen = pane.screen()
    check(below_free_memory(screen)[:2] == written("brief.txt") + ["EXIT=0"] and 'Datei "BRIEF.TXT"' not in screen
          and not any(line in screen for line in MEIER + ANNA + OTTO),
          "the browse is gone from the screen", screen)


@case
def definition_changed_while_waiting(c):
    """Another program changes the definition file while the run waits at
    the browse screen, the run stopped meanwhile (kill -STOP, the change,
    kill -CONT): cut to nothing or to 100 KB, rewritten shorter, or
    overwritten in place. The run has the bytes it read in memory of its
    own: it ends normally and writes exactly what it read."""
    fixed = ["Zeile %05d des festen Blocks" % i for i in range(30000)]
    c.definitions(*(BROWSE_FILE + ("_!",) + tuple(fixed)))
    original = c.read("bausatz.DAT")
    check(len(original) > 850000, "a large file")
    changes = (("cut to nothing", ["truncate", "-s", "0", "bausatz.DAT"]),
               ("cut to 100 KB", ["truncate", "-s", "100000", "bausatz.DAT"]),
               ("rewritten shorter", ["sh", "-c", "printf 'brief.txt\\r\\n_!\\r\\nganz anders\\r\\n' > bausatz.DAT"]),
               ("overwritten in place", ["dd", "if=/dev/zero", "of=bausatz.DAT", "bs=1000",
                                         "count=%d" % (len(original) // 1000), "conv=notrunc", "status=none"]))
    for what, command in changes:
        c.write("bausatz.DAT", original)
        pane = c.run(["/K"])
        pane.wait_for(BROWSE_LAST)
        pane.wait_highlight(list(ANNA))
        pid = pane.program_pid()
        os.kill(pid, signal.SIGSTOP)
        subprocess.run(command, cwd=c.dir, check=True)
        check(c.read("bausatz.DAT") != original, "the file changed: " + what)
        os.kill(pid, signal.SIGCONT)
        pane.keys("Enter")
        code = pane.wait_exit()
        check(code == 0, "exit code %d after the file was %s" % (code, what), pane.screen())
        check(c.read("brief.txt") == crlf(*(ANNA + tuple(fixed))), "brief.txt holds what was read: " + what)
        os.unlink(c.path("brief.txt"))
        pane.close()


@case
def browse_auto(c):
    c.definitions(*BROWSE_FILE)
    pane = c.run(["/A"])
    screen = pane.wait_for(MENU_KEYS)
    check(MENU_FIRST + "ja" in screen, "the menu shows the /A setting", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") in (crlf(*MEIER), crlf(*ANNA), crlf(*OTTO)), "one block: %r" % c.read("brief.txt"))
    check(below_free_memory(pane.screen())[:2] == written("brief.txt") + ["EXIT=0"], "clean screen", pane.screen())


def menu_rows(screen):
    """The menu's rows below the free-memory line, up to its key line."""
    rows = below_free_memory(screen)
    keys = [i for i, row in enumerate(rows) if row.endswith(MENU_KEYS)]
    check(keys, "no key line", screen)
    return rows[:keys[0] + 1]


@case
def menu_one_file(c):
    c.definitions("nur.txt n Einzige", "_!", "Zeile")
    pane = c.run()
    screen = pane.wait_for(MENU_KEYS)
    check(menu_rows(screen) == ["", "  " + MENU_FIRST + "nein", MENU_SECOND + "nein", "←↑↓→" + MENU_KEYS],
          "header lines and key line only", screen)
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("nur.txt") == crlf("Zeile"), "nur.txt produced")
    check(below_free_memory(pane.screen())[:2] == written("nur.txt") + ["EXIT=0"], "menu erased", pane.screen())


@case
def menu_second_file(c):
    c.definitions(*TWO_FILES)
    pane = c.run()
    pane.wait_for(MENU_KEYS)
    pane.keys("Down")
    pane.wait_highlight(["ERSTE DATEI"])  # the list is shown, the cursor stays
    pane.keys("Down")
    pane.wait_highlight(["ZWEITE DATEI"])
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("b.txt") == crlf("Text für B") and not c.exists("a.txt"), "only b.txt: %s" % c.files())


@case
def menu_wrap(c):
    c.definitions(*THREE_FILES)
    pane = c.run()
    pane.wait_for(MENU_KEYS)
    pane.keys("Down")
    pane.wait_highlight(["EINS"])
    pane.keys("Up")
    pane.wait_highlight(["DREI"])
    pane.keys("Down")
    pane.wait_highlight(["EINS"])
    pane.keys("Up", "Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("c.txt") == crlf("Text C") and not c.exists("a.txt") and not c.exists("b.txt"),
          "only c.txt: %s" % c.files())


@case
def menu_repeated_name(c):
    c.definitions("a.txt x Erste Fassung", "a.txt y Zweite Fassung", "_! x", "Fassung X", "_! y", "Fassung Y")
    pane = c.run()
    screen = pane.wait_for(MENU_KEYS)
    pane.wait_highlight(["ERSTE FASSUNG"])  # the list is shown at once
    check(menu_rows(screen)[-1] == "  ↑↓" + MENU_KEYS, "two blanks for ←, no →", screen)
    pane.keys("Left", "Down")  # ← leaves the list shown: ↓ moves on
    pane.wait_highlight(["ZWEITE FASSUNG"])
    pane.keys("Right", "Down")  # → too: ↓ wraps round to the first
    pane.wait_highlight(["ERSTE FASSUNG"])
    pane.keys("Down")
    pane.wait_highlight(["ZWEITE FASSUNG"])
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("a.txt") == crlf("Fassung Y"), "a.txt holds %r" % c.read("a.txt"))


def mail_menu(c, word):
    c.definitions(*THREE_FILES)
    c.write("post.txt", "BAUSATZ %s\nAlter Text\n" % word)
    pane = c.run(["/Y:post.txt"])
    return pane, pane.wait_for(MENU_KEYS)


@case
def menu_mail_word(c):
    pane, screen = mail_menu(c, "c")
    check(menu_rows(screen)[-1] == "←↑↓→" + MENU_KEYS, "the list can be switched", screen)
    pane.keys("Down")  # shows the list: the cursor stands on the third file
    pane.wait_highlight(["DREI"])
    pane.keys("Left", "Enter")  # the list hidden again
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("post.txt") == b"Alter Text\n\nText C\n", "post.txt holds %r" % c.read("post.txt"))
    check(not any(c.exists(n) for n in ("a.txt", "b.txt", "c.txt")), "no output file: %s" % c.files())


@case
def menu_mail_unmatched(c):
    pane, screen = mail_menu(c, "q")
    pane.wait_highlight(["EINS"])
    check(menu_rows(screen)[-1] == "  ↑↓" + MENU_KEYS, "the list cannot be hidden", screen)
    pane.keys("Right", "Down")
    pane.wait_highlight(["ZWEI"])
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("post.txt") == b"Alter Text\n\nText B\n", "post.txt holds %r" % c.read("post.txt"))


def thirty_files(c):
    header = ["f%02d.txt" % n for n in range(1, 31)]
    c.definitions(*header, "_!", "Text")


def shown_files(screen):
    return [int(m.group(1)) for m in re.finditer(r"^ F(\d\d)\.TXT$", screen, re.M)]


@case
def menu_window(c):
    """Five lines stand above the menu and the menu's own empty line: the 19
    rows left take the two header lines, 16 files and the key line."""
    thirty_files(c)
    pane = c.run(["/S"])
    screen = pane.wait_for(MENU_KEYS)
    lines = pane.lines()
    check(lines[1] == TITLE and lines[4].endswith("Bytes frei)") and lines[5] == "", "5 lines above", screen)
    check(shown_files(screen) == list(range(1, 17)), "files 1 to 16", screen)
    check(len(lines) == 25 and lines[24] == "←↑↓→" + MENU_KEYS, "key line in the bottom row", screen)
    pane.keys(*["Down"] * 19)
    pane.wait_highlight(["F20.TXT"])
    screen = pane.screen()
    check(shown_files(screen) == list(range(12, 28)), "files 12 to 27 around the 20th", screen)
    pane.keys(*["Down"] * 10)
    pane.wait_highlight(["F30.TXT"])
    screen = pane.screen()
    check(shown_files(screen) == list(range(15, 31)), "files 15 to 30 at the end", screen)
    check(pane.lines()[1] == TITLE and pane.lines()[24] == "←↑↓→" + MENU_KEYS, "no scrolling", screen)
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("f30.txt") == crlf("Text") and not c.exists("f20.txt"), "only f30.txt")


@case
def menu_window_50(c):
    thirty_files(c)
    pane = c.run(["/S"], rows=50)
    screen = pane.wait_for(MENU_KEYS)
    pane.keys("Up")
    pane.wait_highlight(["F30.TXT"])
    screen = pane.screen()
    check(shown_files(screen) == list(range(1, 31)), "all 30 files on 50 rows", screen)
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("f30.txt") == crlf("Text") and not c.exists("f01.txt"), "only f30.txt")


@case
def menu_off(c):
    c.definitions(*TWO_FILES)
    pane = c.run(["/K"])
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(MENU_KEYS not in pane.screen(), "no menu", pane.screen())
    check(c.read("a.txt") == crlf("Text für A") and c.read("b.txt") == crlf("Text für B"), "both files")


@case
def menu_off_with_list(c):
    c.definitions(*TWO_FILES)
    pane = c.run(["/K", "/S"])
    pane.wait_for(MENU_KEYS)
    pane.wait_highlight(["ERSTE DATEI"])
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("a.txt") == crlf("Text für A") and not c.exists("b.txt"), "only a.txt: %s" % c.files())


@case
def menu_space(c):
    c.definitions("w.txt", "_? *", "Kopf", "_? *", "Zahl")
    pane = c.run()
    screen = pane.wait_for(MENU_KEYS)
    check(MENU_FIRST + "nein" in screen, "automatic off", screen)
    pane.keys("Space")  # sets it and starts: no browse
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("w.txt") in (crlf("Kopf"), crlf("Zahl")), "w.txt holds %r" % c.read("w.txt"))


@case
def menu_esc(c):
    c.definitions(*TWO_FILES)
    c.write("b.txt", b"alt\r\n")
    pane = c.run()
    pane.wait_for(MENU_KEYS)
    pane.keys("Escape")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.files() == ["b.txt", "bausatz", "bausatz.DAT"] and c.read("b.txt") == b"alt\r\n", "nothing produced")
    check(below_free_memory(pane.screen())[:1] == ["EXIT=0"], "menu erased", pane.screen())


def stty_flags(pane):
    """The local-mode flags that `stty -a` printed in the pane: each flag
    as shown, "-" in front when it is off."""
    screen = pane.wait_for(lambda s: re.search(r"(^|\s)-?echoctl(\s|$)", s))
    return {word.lstrip("-"): not word.startswith("-") for word in screen.split()
            if word.lstrip("-") in ("icanon", "echo", "isig")}


@case
def signals_end_the_run(c):
    """kill -INT, -QUIT, -TERM, -HUP and -IO on the browse screen: the run
    ends by that signal (status 128 + n), the screen keeps what it showed,
    the shell goes on from a fresh line, and the terminal is given back."""
    c.definitions(*BROWSE_FILE)
    for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGIO):
        pane = c.run(["/K"], before="ulimit -c 0;", after="stty -a;")
        pane.wait_for(BROWSE_LAST)
        pane.wait_highlight(list(ANNA))
        if sig == signal.SIGINT:
            # Typed, Ctrl-Z and Ctrl-\ are keys the browse screen ignores;
            # Ctrl-C asks, and Esc answers no.
            pane.keys("C-z", "C-\\", "Down")
            pane.wait_highlight(list(OTTO))
            pane.keys("C-c")
            pane.wait_for(ends_with([BROWSE_FIRST_ROW, CANCEL_QUESTION]))
            pane.keys("Escape")
            pane.wait_for(ends_with(list(OTTO) + browse_prompt(80)))
            pane.keys("Up")
            pane.wait_highlight(list(ANNA))
        os.kill(pane.program_pid(), sig)
        code = pane.wait_exit(screen_kept=True)
        screen = pane.screen()
        check(code == 128 + sig, "exit status %d after %s" % (code, sig.name), screen)
        lines = pane.lines()
        exit_row = lines.index("EXIT=%d" % code)
        prompt_row = max(i for i, line in enumerate(lines) if line.endswith(BROWSE_LAST))
        # Between them at most the shell's own words for the signal ("Quit",
        # "I/O possible").
        check(lines[prompt_row - 3:prompt_row - 1] == list(ANNA)
              and all(re.fullmatch(r"[A-Z][A-Za-z/ ]+", line) for line in lines[prompt_row + 1:exit_row]),
              "the browse screen stays, the shell goes on below it", screen)
        flags = stty_flags(pane)
        check(flags == {"icanon": True, "echo": True, "isig": True}, "stty after %s: %s" % (sig.name, flags),
              pane.screen())
        check(c.files() == ["bausatz", "bausatz.DAT"], "files left: %s" % c.files())
        pane.close()


@case
def summary_at_the_end(c):
    """The summary stays on the screen: the file written, and the files left
    out after Esc at Ok?; the same at 40 x 12 and 200 x 60."""
    c.definitions(*THREE_FILES[:3], "_! a #", "Text A", "_! b", "Text B", "_! c", "Text C")
    for cols, rows in ((80, 25), (40, 12), (200, 60)):
        pane = c.run(["/K"], rows=rows, cols=cols)
        pane.wait_for(lambda s: stored_text("SingleLeft") + "◄" in s and "Text A" in s)
        pane.keys("Escape")
        code = pane.wait_exit()
        screen = pane.screen()
        check(code == 0, "exit code %d" % code, screen)
        lines = screen.split("\n")
        end = lines.index("EXIT=0")
        expected = written("a.txt") + [stored_text("SummaryLeftOut") + "b.txt, c.txt"]
        check(lines[end - 2:end] == expected and 'Datei "A.TXT"' not in screen,
              "the summary at %d x %d" % (cols, rows), screen)
        check(c.read("a.txt") == crlf("Text A") and not c.exists("b.txt"), "the files")
        os.unlink(c.path("a.txt"))
        pane.close()


@case
def ctrl_c_cancels(c):
    """Ctrl-C asks on the prompt line whether to cancel: N in the menu goes
    back to it; at the second file's browse screen J ends the run by
    SIGINT (status 130): the first file is written, the second and third
    are not, nothing temporary is left, and the terminal is given back."""
    c.definitions("a.txt a Eins", "b.txt b Zwei", "c.txt c Drei",
                  "_! a", "Text A", *(line + " b" if line.startswith("_?") else line for line in BROWSE_FILE[1:]),
                  "_! c", "Text C")
    c.write("b.txt", b"alt\r\n")
    pane = c.run()
    keys = "\u2190\u2191\u2193\u2192" + MENU_KEYS
    menu = pane.wait_for(ends_with([keys]))
    pane.keys("C-c")
    pane.wait_for(lambda s: s == menu[:menu.rindex("\n") + 1] + CANCEL_QUESTION)
    pane.keys("n")
    pane.wait_for(lambda s: s == menu)
    pane.keys("Enter")
    pane.wait_for(ends_with(list(ANNA) + browse_prompt(80)))
    pane.keys("C-c")
    pane.wait_for(ends_with(list(ANNA) + [BROWSE_FIRST_ROW, CANCEL_QUESTION]))
    pane.keys("j")
    code = pane.wait_exit(screen_kept=True)
    check(code == 130, "exit status %d" % code, pane.screen())
    check(c.read("a.txt") == crlf("Text A"), "a.txt written before: %r" % c.read("a.txt"))
    check(c.read("b.txt") == b"alt\r\n", "b.txt unchanged: %r" % c.read("b.txt"))
    check(c.files() == ["a.txt", "b.txt", "bausatz", "bausatz.DAT"], "files left: %s" % c.files())
    lines = pane.lines()
    check(lines[lines.index("EXIT=130") - 1] == BROWSE_FIRST_ROW, "the shell goes on at the question's row",
          pane.screen())
    pane.close()
    # A loop in an interactive shell stops, as after Ctrl-C in cooked mode.
    c.write("loop.sh", "for i in 1 2; do ./bausatz /K; echo RUN$i=$?; done; echo LOOP-ENDED\n")
    pane = c.run(["/?"], redirect=">/dev/null", before="bash --norc -i loop.sh;")
    pane.wait_for(BROWSE_LAST)
    pane.keys("C-c")
    pane.wait_for(CANCEL_QUESTION)
    pane.keys("J")
    screen = pane.wait_for("EXIT=")
    # The shell breaks off the whole script, as after an INT from outside.
    check("RUN" not in screen and "LOOP-ENDED" not in screen and screen.count(TITLE) == 2,
          "the loop stops after the first run", screen)
    pane.close()
    # At 40 x 12, at the key wait after a message: the question fits the
    # row, and J ends the run before the help.
    pane = c.run(["nosuch.dat"], rows=12, cols=40)
    pane.wait_for(lambda s: s.split("\n")[-1] == KEY_WAIT)
    pane.keys("C-c")
    screen = pane.wait_for(lambda s: s.split("\n")[-1] == CANCEL_QUESTION)
    check(KEY_WAIT not in screen, "the question in the prompt's place", screen)
    pane.keys("J")
    code = pane.wait_exit()
    check(code == 130 and HELP_LINES[0] not in pane.screen(), "status %d, no help" % code, pane.screen())


def process_runs(pid):
    """Whether the process exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


@case
def pane_killed_during_browse(c):
    """The pane killed on the browse screen (the shell and the program get
    SIGHUP, or the program finds the terminal gone first): an old output
    file keeps its contents, and no temporary file is left."""
    c.definitions(*BROWSE_FILE)
    for args in (["/K"], ["/K", "/Y:post.txt"]):
        mail = b"BAUSATZ b\r\n%NAME=Anna\r\n\r\nHallo,\r\n"
        c.write("brief.txt", b"alt\r\n")
        c.write("post.txt", mail)
        pane = c.run(args)
        pane.wait_for(BROWSE_LAST)
        pid = pane.program_pid()
        pane.close()
        deadline = time.monotonic() + TIMEOUT
        while process_runs(pid):
            check(time.monotonic() < deadline, "the program still runs after its pane was killed")
            time.sleep(0.02)
        check(c.read("brief.txt") == b"alt\r\n", "brief.txt holds %r after %s" % (c.read("brief.txt"), args))
        check(c.read("post.txt") == mail, "post.txt holds %r after %s" % (c.read("post.txt"), args))
        check(set(c.files()) - {"bausatz.MAK"} == {"bausatz", "bausatz.DAT", "brief.txt", "post.txt"},
              "files %s after %s" % (c.files(), args))


def wait_for_file(path, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path) or os.path.getsize(path) == 0:
        check(time.monotonic() < deadline, "no %s" % path)
        time.sleep(0.02)
    with open(path) as f:
        return f.read().strip()


@case
def pane_closed_under_shell_ignoring_hup(c):
    """The pane closed on the browse screen while the shell ignores SIGHUP,
    so none reaches the program: its next read finds the terminal gone. It
    ends with status 129 (SIGHUP ignored, as inherited, the process exits
    with that code) and changes no file: no alternative is taken for the
    lost Esc, the mail file keeps its header and gets nothing merged, and no
    macro file is made."""
    c.definitions(*BROWSE_FILE)
    mail = b"BAUSATZ b\r\n%NAME=Anna\r\n\r\nHallo,\r\n"
    c.write("post.txt", mail)
    pane = c.run(["/K", "/Y:post.txt"], before="trap '' HUP;", after="echo $code > status;")
    pane.wait_for(BROWSE_LAST)
    pane.close()
    check(wait_for_file(c.path("status")) == "129", "exit status %s" % wait_for_file(c.path("status")))
    check(c.read("post.txt") == mail, "post.txt holds %r" % c.read("post.txt"))
    check(c.files() == ["bausatz", "bausatz.DAT", "post.txt", "status"], "no macro file: %s" % c.files())


def as_user(user):
    """The command prefix that runs a program as that user."""
    return ["setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"] if user else []


def run_without_terminal(c, args, stdout=subprocess.DEVNULL, limit_file_size=None, user=None):
    """Runs the program with no terminal at all (as the user, if one is
    given); gives the exit status and what it wrote to standard error."""
    def setup():
        if limit_file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
    result = subprocess.run(as_user(user) + [c.program] + list(args), cwd=c.dir, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE, start_new_session=True, timeout=10, preexec_fn=setup)
    return result.returncode, result.stderr


@case
def write_faults_are_errors(c):
    """The help written into a pipe whose reader is gone, and an output file
    past the file-size limit: a reported error with exit code 1, not death by
    SIGPIPE or SIGXFSZ."""
    reader, writer = os.pipe()
    os.close(reader)
    try:
        code, err = run_without_terminal(c, ["/?"], stdout=writer)
    finally:
        os.close(writer)
    check(code == 1, "exit status %d after the closed pipe, stderr %r" % (code, err))
    # 80 characters: the line fills the screen's width.
    check('DOS-Fehler #32 (Empfänger geschlossen): Datei "-" kann nicht geschrieben werden!\n' in err.decode("utf-8"),
          "the failed write reported: %r" % err)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        run = PtyRun(c, ["/?"], stdout=writer)
    finally:
        os.close(writer)
    run.wait_for('DOS-Fehler #32 (Empfänger geschlossen): Datei "-" kann nicht geschrieben werden!')
    code = run.finish()
    check(code == 1, "exit status %d after the closed pipe on a terminal" % code, run.shown())
    c.definitions("gross.txt", "_!", *["Zeile %05d mit etwas Text" % n for n in range(4000)])
    code, err = run_without_terminal(c, ["/K"], limit_file_size=4096)
    check(code == 1, "exit status %d past the file-size limit, stderr %r" % (code, err))
    check('DOS-Fehler #27 (Datei zu groß): Datei "gross.txt" kann nicht geschrieben werden!' in err.decode("utf-8"),
          "the failed write reported: %r" % err)


# --- links in a shared directory ----------------------------------------------

SECRET = b"alices Geheimnis\n"
ROOT_ONLY = b"nur root\n"
NOT_FOLLOWED = stored_text("LinkNotFollowed")
CHANGED = stored_text("NameChanged")


def ensure_user(name):
    """The user's ids; useradd makes the user when it is missing."""
    try:
        return pwd.getpwnam(name)
    except KeyError:
        if os.geteuid() != 0:
            raise CaseSkipped("the user %s is missing, and only root can make it" % name)
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name], check=True,
                       capture_output=True)
        return pwd.getpwnam(name)


def shared_directory(c):
    """The case's directory becomes /tmp-like (root's, sticky, written by
    all), with the definition file of one output file out.txt; alice's
    secret lies in a directory of her own (0600 in 0700), a root-only file
    (0644) in one of root's. Gives the paths of the two files."""
    if os.geteuid() != 0:
        raise CaseSkipped("three users are needed: root makes alice and mallory and runs as them")
    alice = ensure_user("alice")
    ensure_user("mallory")
    c.definitions("out.txt o Ausgabe", "_! o #", "Text von bausatz")
    os.chmod(c.dir, 0o1777)
    os.mkdir(c.path("alice"), 0o700)
    c.write("alice/secret.txt", SECRET)
    os.chmod(c.path("alice/secret.txt"), 0o600)
    for name in ("alice", "alice/secret.txt"):
        os.chown(c.path(name), alice.pw_uid, alice.pw_gid)
    os.mkdir(c.path("root"), 0o755)
    c.write("root/root-only.txt", ROOT_ONLY)
    os.chmod(c.path("root/root-only.txt"), 0o644)
    return c.path("alice/secret.txt"), c.path("root/root-only.txt")


def plant(c, name, target):
    """mallory's link at the name in the case's directory."""
    subprocess.run(as_user("mallory") + ["ln", "-s", target, c.path(name)], check=True)


def untouched(secret, root_only, what):
    with open(secret, "rb") as f:
        check(f.read() == SECRET, "alice's secret untouched: " + what)
    with open(root_only, "rb") as f:
        check(f.read() == ROOT_ONLY, "the root-only file untouched: " + what)


@case
def shared_dir_planted_link(c):
    """mallory's link out.txt in a sticky world-writable directory, to
    alice's secret and (for root's run) to a root-only file: the run says
    why and ends with exit code 1, the file the link names is untouched,
    the link stays, and nothing is written beside it."""
    secret, root_only = shared_directory(c)
    c.definitions("out.txt o Ausgabe", "_! o", "Text von bausatz")  # no question: no terminal needed
    for user, target in (("alice", secret), (None, root_only)):
        what = "%s's run" % (user or "root")
        plant(c, "out.txt", target)
        code, err = run_without_terminal(c, ["/K"], user=user)
        err = err.decode("utf-8")
        check(code == 1, "exit code %d of %s, stderr %r" % (code, what, err))
        check('DOS-Fehler #13 (keine Berechtigung): Datei "out.txt"' + NOT_FOLLOWED + "\n" in err,
              "the refusal said: %r" % err)
        untouched(secret, root_only, what)
        check(os.path.islink(c.path("out.txt")), "the link stays: " + what)
        check(c.files() == ["alice", "bausatz", "bausatz.DAT", "out.txt", "root"], "nothing beside it: %r" % c.files())
        os.unlink(c.path("out.txt"))


@case
def shared_dir_link_planted_at_prompt(c):
    """out.txt is not there when alice's run starts; mallory plants the link
    to alice's secret while the run waits at Ok?. The run does not follow
    it: it says that the name was exchanged, ends with exit code 1 and
    leaves the secret and the link as they are."""
    secret, root_only = shared_directory(c)
    pane = c.run(["/K"], before=" ".join(as_user("alice")))
    pane.wait_for(SINGLE_PROMPT)
    check(not c.exists("out.txt"), "no out.txt before the answer")
    plant(c, "out.txt", secret)
    pane.keys("j")
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 1, "exit code %d" % code, screen)
    check(words('DOS-Fehler #17 (existiert schon): Datei "out.txt"' + CHANGED) in words(screen),
          "the exchange said", screen)
    untouched(secret, root_only, "planted at the prompt")
    check(os.path.islink(c.path("out.txt")) and os.readlink(c.path("out.txt")) == secret, "the link stays as it is")
    check(c.files() == ["alice", "bausatz", "bausatz.DAT", "out.txt", "root"], "nothing beside it: %r" % c.files())


@case
def shared_dir_mail_swapped_at_prompt(c):
    """root merges into mallory's mail file in the shared directory; while
    the run waits at Ok?, mallory swaps her mail file for a link to a
    root-only file. The merge is not put in place and not given to
    mallory: the run says that the mail file was exchanged, ends with exit
    code 1, and leaves the root-only file and mallory's link as they are."""
    secret, root_only = shared_directory(c)
    mallory = ensure_user("mallory")
    c.write("mail.txt", "Hallo Welt\r\n")
    os.chown(c.path("mail.txt"), mallory.pw_uid, mallory.pw_gid)
    c.write("bausatz.MAK", "BAUSATZ o\r\n")
    pane = c.run(["/K", "/Z:mail.txt"])
    pane.wait_for(SINGLE_PROMPT)
    subprocess.run(as_user("mallory") + ["sh", "-c", 'rm "$1" && ln -s "$2" "$1"', "-", c.path("mail.txt"), root_only],
                   check=True)
    pane.keys("j")
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 1, "exit code %d" % code, screen)
    check(words('DOS-Fehler #17 (existiert schon): Datei "mail.txt"' + CHANGED) in words(screen),
          "the exchange said", screen)
    untouched(secret, root_only, "the mail file swapped")
    check(os.readlink(c.path("mail.txt")) == root_only, "mallory's link stays as it is")
    check(c.files() == ["alice", "bausatz", "bausatz.DAT", "bausatz.MAK", "mail.txt", "root"],
          "nothing beside it: %r" % c.files())


# --- raw output through a pty ---------------------------------------------------

# Everything the console itself sends to steer the terminal: cursor moves,
# clear to end of line, attributes, cursor shown or hidden, autowrap, the
# cursor-position query, and CR, LF and BEL. Any other control code or
# sequence in the output would have come from the user's text.
OWN_SEQUENCES = re.compile(rb"\x1b\[(?:\d+;\d+H|K|0m|0;7m|0;\d+;\d+m|\?25[hl]|\?7[hl]|6n)|[\r\n\a]")

# The glyphs of the code page 437 control range, as the screen shows them.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(b):
    return LOW_GLYPHS[b] if b < 0x20 else "⌂" if b == 0x7F else bytes([b]).decode("cp437")


def stray_controls(data, own=OWN_SEQUENCES):
    """The control characters left in output once the console's own
    sequences are taken out: C0 controls, DEL and the C1 controls
    (U+0080..U+009F, CSI among them). Output that is not valid UTF-8 counts
    as stray too."""
    rest = own.sub(b"", data)
    try:
        text = rest.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["invalid UTF-8 %r at %d" % (rest[e.start:e.end], e.start)]
    return sorted({"U+%04X" % ord(ch) for ch in text if ord(ch) < 0x20 or 0x7F <= ord(ch) <= 0x9F})


class PtyRun:
    """The program on a pseudo-terminal of its own, every byte it writes
    there kept as it came; its cursor-position queries are answered."""

    def __init__(self, c, args, rows=25, stdout=None):
        self.rows = rows
        self.raw = b""
        self.seen = 0  # how much of the shown text the steps have passed
        self.answered = 0
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
                os.chdir(c.dir)
                if stdout is not None:
                    os.dup2(stdout, 1)
                os.execv(c.program, [c.program] + list(args))
            finally:
                os._exit(127)
        self.pid, self.master, self.status = pid, fd, None

    def shown(self):
        """The text shown so far, the console's own sequences left out."""
        return OWN_SEQUENCES.sub(b"", self.raw).decode("utf-8", "replace")

    def pump(self, timeout):
        """Reads what is there within the timeout; False at the end."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            return False
        self.raw += data
        while self.raw.count(b"\x1b[6n") > self.answered:
            os.write(self.master, b"\x1b[1;1R")
            self.answered += 1
        return True

    def wait_for(self, text):
        deadline = time.monotonic() + TIMEOUT
        while True:
            at = self.shown().find(text, self.seen)
            if at >= 0:
                self.seen = at + len(text)
                return
            if time.monotonic() > deadline or not self.pump(0.05):
                raise CaseFailed("timed out waiting for %r\n--- shown ---\n%s" % (text, self.shown()))

    def type(self, data):
        os.write(self.master, data)

    def finish(self):
        """Waits for the end; gives the exit status (128 + n after signal n)."""
        deadline = time.monotonic() + TIMEOUT
        while self.pump(0.05):
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                raise CaseFailed("the run did not end\n--- shown ---\n" + self.shown())
        os.close(self.master)
        _, status = os.waitpid(self.pid, 0)
        return os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)


def chunks(data, size):
    return [data[i:i + size] for i in range(0, len(data), size)]


# Bytes a line of a file can hold (CR and LF end it, 1A hex ends the file),
# and a header token (a blank ends it); every other byte 00..FF is in them.
LINE_BYTES = bytes(b for b in range(256) if b not in b"\r\n\x1a")
# The bytes of a token in double quotes (which hold a tab): all but the
# blank and the quote itself.
TOKEN_BYTES = LINE_BYTES.replace(b" ", b"").replace(b'"', b"")
# What would steer a terminal if it went out raw: erase the screen, set the
# title, CSI as one byte and as C2 9B (in a UTF-8 run the character U+009B).
HOSTILE = b"\x1b[2J\x1b]0;Titel\x07\x9b31m\xc2\x9b2J\x1bc"
# For a UTF-8 run: the C1 controls as characters (C2 80..C2 9F), which
# must come out as a replacement glyph (IsTerminalControl, cp437.h); a
# UTF-8 definition, macro or mail file with them goes through the same ways.
C1_AS_UTF8 = b"".join(bytes([0xC2, b]) for b in range(0x80, 0xA0))
# Keys for typed text: every character of code page 437 that a keyboard
# sends (ASCII, the upper half as its glyph in UTF-8), with control keys
# the line editor ignores, an escape sequence and broken UTF-8 among them.
TYPED_CHARACTERS = [bytes([b]) for b in range(0x20, 0x7F)] + [glyph(b).encode() for b in range(0x80, 0x100)]
# (Ctrl-C is no such key: it asks whether to cancel.)
TYPED_OTHERS = [bytes([b]) for b in range(1, 0x20) if b not in b"\x03\b\n\r\x1b"] + [b"\x1b[2J", b"\xc2\x9b", b"\x9b\xff"]
TYPED = [key for i, character in enumerate(TYPED_CHARACTERS)
         for key in [character] + TYPED_OTHERS[i:i + 1]]
# Arguments: every byte but NUL, and "/" in a file name.
ARG_BYTES = bytes(range(1, 256))
NAME_BYTES = ARG_BYTES.replace(b"/", b"")


def shown_line(line):
    """A text line as the screen shows it: tab as 8 blanks, BEL rung, BS a
    step back (the next glyph stands in its place), the rest as glyphs."""
    return "".join("        " if b == 9 else "" if b in (7, 8) else glyph(b) for b in line)


@case
def no_control_sequences(c):
    """Every byte 00..FF through every way text reaches the screen — text
    lines of blocks, menu descriptions, the file's header line, macro values
    from the mail and macro files, typed text and its search message, the
    unknown-options line, file names in messages — reaches the terminal only
    as a glyph; nothing but the console's own sequences goes out. The same
    runs without a terminal write plain lines to standard error."""
    lines = chunks(LINE_BYTES, 64) + [HOSTILE]
    outputs = []  # (what, raw output)

    # Blocks, the file's header line and typed text, on the single-block
    # prompt and the browse screen.
    c.write("bausatz.DAT", b't.txt t "' + TOKEN_BYTES[:63] + b'"\r\n_! #\r\n' + b"".join(l + b"\r\n" for l in lines)
            + b"_? *\r\n" + b"".join(l + b"\r\n" for l in reversed(lines)) + b"_? *\r\nZweite\r\n")
    run = PtyRun(c, ["/K"])
    run.wait_for(stored_text("SingleRight"))
    for line in lines[:-1]:
        check(shown_line(line) in run.shown(), "the line %r shown as glyphs" % line, run.shown())
    run.type(b"j")
    run.wait_for(BROWSE_LAST)
    for keys in chunks(TYPED, 40):
        run.type(b"s")
        run.wait_for("Suchtext: ")
        run.type(b"".join(keys) + b"\r")
        run.wait_for("Suchtext: ")
        run.wait_for(BROWSE_LAST)
    run.type(b"\r")
    check(run.finish() == 0, "the blocks run ends with 0", run.shown())
    outputs.append(("blocks", run.raw))

    # Menu descriptions.
    c.write("bausatz.DAT", b"".join(b'f%d.txt f%d "%s"\r\n' % (i, i, part) for i, part in enumerate(chunks(TOKEN_BYTES, 63)))
            + b"_!\r\nText\r\n")
    run = PtyRun(c, ["/S"])
    run.wait_for(MENU_KEYS)
    run.type(b"\x1b[B")
    run.wait_for(MENU_KEYS)
    run.type(b"\x1b")
    check(run.finish() == 0, "the menu run ends with 0", run.shown())
    outputs.append(("menu", run.raw))

    # Macro values from the mail file's header, by way of the macro file.
    macros = chunks(LINE_BYTES.replace(b"%", b""), 64)
    mail = b"BAUSATZ t\r\n" + b"".join(b"%%Q%c=x%s\r\n" % (65 + i, m) for i, m in enumerate(macros)) + b"\r\nHallo\r\n"
    c.write("post.txt", mail)
    c.write("bausatz.DAT", b"t.txt t Test\r\n_! #\r\n" + b"".join(b"%%Q%c\r\n" % (65 + i) for i in range(len(macros))))
    run = PtyRun(c, ["/K", "/Y:post.txt"])
    run.wait_for(stored_text("SingleRight"))
    run.type(b"j")
    check(run.finish() == 0, "the mail run ends with 0", run.shown())
    outputs.append(("mail", run.raw))

    # The unknown-options line and file names in messages.
    parts, names = chunks(ARG_BYTES, 60), chunks(NAME_BYTES, 60)
    argument_runs = [[b"-" + part, names[i]] for i, part in enumerate(parts)] + [[b"/Z:" + name] for name in names]
    for args in argument_runs:
        run = PtyRun(c, args)
        run.wait_for(KEY_WAIT)
        run.type(b"x")
        check(run.finish() == 1, "the run with %r ends with 1" % args, run.shown())
        outputs.append(("arguments %r" % args, run.raw))

    for what, raw in outputs:
        check(stray_controls(raw) == [], "%s: %s" % (what, stray_controls(raw)), raw.decode("utf-8", "replace"))

    # Without a terminal: plain lines, nothing but LF.
    c.write("bausatz.DAT", b't.txt t "' + TOKEN_BYTES[:63] + b'"\r\n_!\r\n' + b"".join(l + b"\r\n" for l in lines))
    for args in [["/K", "/B"], ["/K", "/B", "/Y:post.txt"]] + argument_runs:
        c.write("post.txt", mail)
        code, err = run_without_terminal(c, args)
        stray = stray_controls(err, own=re.compile(rb"\n"))
        check(stray == [], "standard error of %r: %s" % (args, stray), err.decode("utf-8", "replace"))
        if args == ["/K", "/B"]:
            check(all(shown_line(l).rstrip() in err.decode() for l in lines[:-1]), "the lines as glyphs", err.decode())


# Some 200 KB of text before a group that asks: the file written beside the
# target holds part of the new text while the browse screen waits.
LARGE_THEN_ASK = ("a.txt a Erste Datei", "_!") + tuple("Zeile %d " % i + "x" * 90 for i in range(2000)) + (
    "_? *", "Erste Wahl", "_? *", "Zweite Wahl")


@case
def signal_keeps_files(c):
    """SIGTERM, SIGHUP, SIGINT and SIGIO on the browse screen, for an output
    file and a mail file in modes Y and Z: every file keeps its old contents
    and no temporary file is left."""
    c.definitions(*LARGE_THEN_ASK)
    old_mail_y = crlf("BAUSATZ a", "%NAME=Anna", "", "Alt")
    runs = ((["/K"], "a.txt", crlf("alt")),
            (["/K", "/Z:post.txt"], "post.txt", crlf("Alt")),
            (["/K", "/V", "/Z:post.txt"], "post.txt", crlf("Alt")),
            (["/K", "/Y:post.txt"], "post.txt", old_mail_y))
    for args, target, old in runs:
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGIO):
            c.write("a.txt", crlf("alt"))
            c.write("post.txt", old)
            c.write("bausatz.MAK", crlf("BAUSATZ a", "%NAME=Eva"))
            pane = c.run(args)
            pane.wait_for(BROWSE_LAST)
            os.kill(pane.program_pid(), sig)
            what = "%s after %s" % (" ".join(args), sig.name)
            check(pane.wait_exit(screen_kept=True) == 128 + sig, "exit code, " + what, pane.screen())
            check(c.read(target) == old, "%s holds %r, %s" % (target, c.read(target)[:80], what))
            check(c.files() == ["a.txt", "bausatz", "bausatz.DAT", "bausatz.MAK", "post.txt"],
                  "files %s, %s" % (c.files(), what))
            pane.close()



@case
def no_control_sequences_utf8(c):
    """A UTF-8 run: the C1 controls U+0080..U+009F (CSI as C2 9B among
    them) and bytes that are no UTF-8, in text lines, the header line's
    description and typed text, reach the terminal only as the replacement
    glyph; the file keeps them as they were."""
    c1 = "".join(chr(cp) for cp in range(0x80, 0xA0)).encode("utf-8")
    lines = [b"Gr\xc3\xbc\xc3\x9fe " + c1[:32], b"x" + c1[32:] + b"y", b"\xff\xfe \xc2\x9b[31m rot"]
    c.write("bausatz.DAT", b"t.txt t Beschreibung " + c1[:8] + b"\n_! #\n" + b"".join(l + b"\n" for l in lines))
    run = PtyRun(c, ["/K"])
    run.wait_for(stored_text("SingleRight"))
    check("Grüße " + "\ufffd" * 16 in run.shown(), "the C1 controls as replacement glyphs", run.shown())
    run.type(b"d")
    run.wait_for(stored_text("OwnTextPrompt"))
    run.type(b"a\xc2\x9b" + b"b\xc2\x85" + "€".encode() + b"\r\r")
    check(run.finish() == 0, "the run ends with 0", run.shown())
    check(stray_controls(run.raw) == [], "stray controls: %s" % stray_controls(run.raw), run.raw.decode("utf-8", "replace"))
    check(c.read("t.txt") == "ab€\n".encode(), "typed C1 controls are no text: %r" % c.read("t.txt"))

@case
def mail_round_trip(c):
    c.definitions("a.txt a Angebot", "b.txt b Brief",
                  "_! a", "Angebot", "_! b", "Liebe %name aus %ORT,", "viele Grüße")
    c.write("post.txt", b"BAUSATZ B\n%NAME=Anna\n  %ORT=Bonn  \n\nHallo,\n")
    pane = c.run(["/Y:post.txt"])
    screen = pane.wait_for(MENU_KEYS)
    check("Mail-Datei: post.txt" in screen, "mail status line", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("bausatz.MAK") == b"BAUSATZ B\r\n%NAME=Anna\r\n%ORT=Bonn\r\n",
          "bausatz.MAK holds %r" % c.read("bausatz.MAK"))
    check(c.read("post.txt") == b"Hallo,\n\nLiebe Anna aus Bonn,\nviele Gr\x81\xe1e\n",
          "post.txt holds %r" % c.read("post.txt"))
    check(c.files() == ["bausatz", "bausatz.DAT", "bausatz.MAK", "post.txt"], "files: %s" % c.files())


@case
def no_terminal(c):
    c.definitions(*TWO_FILES)
    with open(c.path("out.txt"), "wb") as out:
        result = subprocess.run([c.program, "/K"], cwd=c.dir, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.PIPE, start_new_session=True, timeout=10)
    err = result.stderr.decode("utf-8")
    check(result.returncode == 0, "exit code %d, stderr %s" % (result.returncode, err))
    check(c.read("a.txt") == crlf("Text für A") and c.read("b.txt") == crlf("Text für B"), "both files")
    check(c.read("out.txt") == b"", "nothing on standard output")
    check(err.split("\n")[:2] == ["", TITLE] and "\x1b" not in err, "plain lines on stderr: %r" % err)


@case
def no_terminal_asks(c):
    """Without a terminal a run that would have to ask (a # block) says so and
    stops before it writes anything; in mode Y the mail file stays as it was."""
    c.definitions("a.txt a", "b.txt b", "_! a", "Text für A", "_! # b", "Text für B")
    c.write("a.txt", b"Alt\r\n")
    c.write("post.txt", b"BAUSATZ B\r\n\r\nPost\r\n")
    message = stored_text("NoTerminal").split("\r\n")
    for args in (["/K"], ["/K", "/Y:post.txt"]):
        before = {name: c.read(name) for name in c.files() if name != "bausatz.MAK"}
        result = subprocess.run([c.program] + args, cwd=c.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True, timeout=10)
        err = result.stderr.decode("utf-8")
        check(result.returncode == 1, "exit code %d for %s, stderr %s" % (result.returncode, args, err))
        check(err.split("\n")[-3:] == message + [""], "the message at the end of stderr: %r" % err)
        check(KEY_WAIT not in err and "\x1b" not in err, "plain lines, no key prompt: %r" % err)
        check(result.stdout == b"", "nothing on standard output")
        after = {name: c.read(name) for name in c.files() if name != "bausatz.MAK"}
        check(after == before, "no file changed for %s: %s" % (args, sorted(after)))
    # A message longer than a screen row is one line on standard error.
    missing = "fehlt-" + "x" * 70 + ".dat"
    result = subprocess.run([c.program, missing], cwd=c.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True, timeout=10)
    err = result.stderr.decode("utf-8")
    line = 'DOS-Fehler #2 (nicht vorhanden): Definitionsdatei "%s/%s" nicht gefunden!' % (c.dir, missing)
    check(result.returncode == 1 and line in err.split("\n"), "the message whole on one line: %r" % err)
    check(KEY_WAIT not in err, "no key prompt: %r" % err)


# --- other sizes ----------------------------------------------------------------

def wrapped(text, width):
    """The rows a line takes written from column 1 of a screen of the width:
    a word (the characters after a blank) that does not fit in the rest of
    a row goes to the next one, a word wider than the screen is cut where
    the row ends, and a line that fills its last row leaves the cursor on a
    row of its own."""
    rows, col = [""], 1
    for i, ch in enumerate(text):
        if ch != " " and col > 1 and rows[-1].endswith(" "):
            end = text.find(" ", i)
            word = len(text[i:]) if end < 0 else end - i
            if col + word - 1 > width and word <= width:
                rows.append("")
                col = 1
        rows[-1] += ch
        col += 1
        if col > width:
            rows.append("")
            col = 1
    return [row.rstrip() for row in rows]


def words(text):
    """The text with every run of blanks and line ends as one blank: a
    message however the screen wrapped it."""
    return " ".join(text.split())


def cut(text, width):
    """A block line as shown: cut before the last column, with "»" in it."""
    return text if len(text) < width - 1 else text[:width - 1] + "»"


def browse_prompt(width):
    first, last = stored_text("BrowseRight").split("\r\n")
    line = "(↑↓" + stored_text("BrowseLeft") + "◄" + stored_text("BrowseMiddle") + "←→" + first
    return wrapped(line, width) + [row for row in wrapped(last, width) if row]


def ends_with(rows):
    return lambda screen: screen.split("\n")[-len(rows):] == rows


LONG_LINE = "Sehr geehrte Frau Meier, diese Zeile passt nicht in sechzig Spalten."
NARROW_FILE = ("brief.txt b Brief",
               "_?", LONG_LINE, "vielen Dank für Ihr Schreiben.",
               "_? *", "Liebe Anna,", "herzlichen Dank für Deinen Brief.")
RESIZE_FILE = ("brief.txt b Brief",
               "_? *", LONG_LINE, "vielen Dank für Ihr Schreiben.",
               "_? *", "Liebe Anna,", "herzlichen Dank für Deinen Brief.")


@case
def narrow_pane(c):
    """60 x 20: the menu's header lines and the browse prompt wrap, the long
    line is cut with "»", and at the end every drawn line is taken back."""
    c.definitions(*NARROW_FILE)
    pane = c.run(rows=20, cols=60)
    keys = "←↑↓→" + MENU_KEYS
    screen = pane.wait_for(ends_with([keys]))
    header = wrapped("  " + MENU_FIRST + "nein", 60) + wrapped(MENU_SECOND + "nein", 60)
    check(below_free_memory(screen) == [""] + header + [keys], "the menu wrapped at 60 columns", screen)
    pane.keys("Enter")
    anna = list(ANNA) + browse_prompt(60)
    screen = pane.wait_for(ends_with(anna))
    pane.keys("s")
    pane.wait_for(lambda s: s.split("\n")[-1] == "Suchtext:")
    pane.type("meier")
    pane.keys("Enter")
    pane.wait_for(ends_with([cut(LONG_LINE, 60), NARROW_FILE[3], 'Suchtext: "meier"'] + browse_prompt(60)))
    pane.wait_highlight([LONG_LINE[:59], NARROW_FILE[3]])
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(LONG_LINE, NARROW_FILE[3]), "brief.txt holds %r" % c.read("brief.txt"))
    check(below_free_memory(pane.screen())[:2] == written("brief.txt") + ["EXIT=0"], "all taken back", pane.screen())


def as_cut(rows, width):
    """Rows of a screen as a model of the width keeps them: cut with "»"."""
    return [row if len(row) <= width else row[:width - 1] + "»" for row in rows]


@case
def resize_browse(c):
    """The browse screen resized from 80 x 25 to 60 x 20, to 120 x 40 and
    back: right after each the lines above are cut to the width (and whole
    again when it is wide enough), the block and the prompt are drawn anew,
    nothing stale is left, and the keys act on what is shown."""
    c.definitions(*RESIZE_FILE)
    pane = c.run(["/K"])
    block = [cut(LONG_LINE, 80), NARROW_FILE[3]]
    start = pane.wait_for(ends_with(block + browse_prompt(80))).split("\n")
    above = start[:-len(block + browse_prompt(80))]
    for cols, rows in ((60, 20), (120, 40), (80, 25)):
        pane.resize(cols, rows)
        width = min(cols, 80)
        expected = as_cut(above, width) + [cut(LONG_LINE, width), NARROW_FILE[3]] + browse_prompt(width)
        pane.wait_for(lambda s: s.split("\n") == expected)
    pane.keys("Down")
    pane.wait_for(ends_with(list(ANNA) + browse_prompt(80)))
    pane.wait_highlight(list(ANNA))
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*ANNA), "brief.txt holds %r" % c.read("brief.txt"))
    check(below_free_memory(pane.screen()) == written("brief.txt") + ["EXIT=0"], "all taken back", pane.screen())


@case
def resize_too_narrow(c):
    """Made narrower than 40 columns on the browse screen, the terminal
    shows only the notice and keys wait; wide again, the browse screen is
    back, and then the key pressed meanwhile acts."""
    c.definitions(*RESIZE_FILE)
    pane = c.run(["/K"])
    prompt = [cut(LONG_LINE, 80), NARROW_FILE[3]] + browse_prompt(80)
    start = pane.wait_for(ends_with(prompt))
    notice = stored_text("TooNarrow")
    pane.resize(30, 20)
    pane.wait_for(lambda s: s.strip("\n") == stored_text("TooNarrowShort"))
    pane.keys("Down")  # nothing to act on is shown: the key waits
    pane.resize(80, 25)
    pane.wait_for(lambda s: s == start[:start.index(LONG_LINE[:40])] + "\n".join(list(ANNA) + browse_prompt(80)))
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*ANNA), "brief.txt holds %r" % c.read("brief.txt"))
    check(below_free_memory(pane.screen()) == written("brief.txt") + ["EXIT=0"], "all taken back", pane.screen())


DATE_ROW_FILE = ("brief.txt b Brief",
                 "_? *", LONG_LINE, "_? *", "Kurz.",
                 "_! +0", "Firma Muster & Co.", "Hauptstraße 1",
                 "_! +44", "Bausatz-Versand", "25. Dezember 2026",
                 "_? *", "Liebe Anna,", "_? *", "Hallo Otto,")


@case
def resize_rows_whole(c):
    """200 -> 60 -> 30 -> 100 columns: the rows drawn at 60 columns, cut
    there ("25. Dezember 20»"), are drawn whole when the terminal widens; a
    key pressed while it was too narrow acts after the redraw."""
    c.definitions(*DATE_ROW_FILE)
    pane = c.run(["/K"], rows=60, cols=200)
    pane.wait_for(ends_with([LONG_LINE] + browse_prompt(80)))
    pane.resize(60, 60)
    pane.wait_for(ends_with([cut(LONG_LINE, 60)] + browse_prompt(60)))
    pane.keys("Enter")  # the long line is taken and written at 60 columns, cut; then the address rows
    whole = [LONG_LINE, "Firma Muster & Co.                          Bausatz-Versand",
             "Hauptstraße 1                               25. Dezember 2026"]
    rows = [cut(row, 60) for row in whole]
    check(rows[2].endswith("25. Dezember 20»"), "the date row cut at 60 columns")
    pane.wait_for(ends_with(rows + ["Liebe Anna,"] + browse_prompt(60)))
    pane.resize(30, 60)
    pane.wait_for(lambda s: s.strip("\n") == stored_text("TooNarrowShort"))
    pane.keys("Down")
    pane.resize(100, 60)
    screen = pane.wait_for(ends_with(whole + ["Hallo Otto,"] + browse_prompt(80)))
    check("»" not in screen, "no row left cut", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(LONG_LINE, whole[1], whole[2], "Hallo Otto,"),
          "brief.txt holds %r" % c.read("brief.txt"))
    check(below_free_memory(pane.screen()) == written("brief.txt") + ["EXIT=0"], "all taken back", pane.screen())


JOB = "%s %s --job" % (shlex.quote(sys.executable), shlex.quote(os.path.abspath(__file__)))


@case
def stop_and_continue(c):
    """kill -TSTP on the browse screen takes its part of the screen back,
    gives the terminal back and stops; kill -CONT takes it again and shows
    the screen afresh, the only copy of it, and a key acts (at 80 x 25, at
    40 x 12 where the screen has scrolled, and at 200 x 60)."""
    c.definitions(*RESIZE_FILE)
    for cols, rows in ((80, 25), (40, 12), (200, 60)):
        width = min(cols, 80)
        pane = c.run(["/K"], before=JOB, rows=rows, cols=cols)
        prompt = [cut(LONG_LINE, width), NARROW_FILE[3]] + browse_prompt(width)
        pane.wait_for(ends_with(prompt))
        pid = pane.program_pid()
        os.kill(pid, signal.SIGTSTP)
        deadline = time.monotonic() + TIMEOUT
        while not pane.terminal_given_back():
            check(time.monotonic() < deadline, "terminal not given back at the stop", pane.screen())
            time.sleep(0.02)
        with open("/proc/%d/stat" % pid) as f:
            check(f.read().split(") ")[1][0] == "T", "the program stopped")
        stopped = pane.wait_for(lambda s: BROWSE_LAST[:20] not in s)
        check(stopped.strip("\n") == "", "its screen taken back at %d x %d" % (cols, rows), stopped)
        os.kill(pid, signal.SIGCONT)
        screen = pane.wait_for(lambda s: ends_with(prompt)(s))
        check(screen.count(BROWSE_LAST[:20]) == 1 and screen.count(LONG_LINE[:20]) == 1,
              "one copy of the screen at %d x %d" % (cols, rows), screen)
        check(not pane.cursor_visible(), "cursor hidden again", screen)
        pane.keys("Down")
        pane.wait_for(ends_with(list(ANNA) + browse_prompt(width)))
        pane.keys("Enter")
        code = pane.wait_exit()
        screen = pane.screen()
        check(code == 0, "exit code %d" % code, screen)
        check(c.read("brief.txt") == crlf(*ANNA), "brief.txt holds %r" % c.read("brief.txt"))
        check(BROWSE_LAST[:20] not in screen and screen.count(TITLE[:30]) <= 1, "all taken back", screen)
        pane.close()


def run_job(argv):
    """Runs the program as a shell with job control does: in a process group
    of its own that has the terminal, waited for through its stops."""
    pid = os.fork()
    if pid == 0:
        os.setpgid(0, 0)
        tty = os.open("/dev/tty", os.O_RDWR)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.tcsetpgrp(tty, os.getpgrp())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.close(tty)
        os.execv(argv[0], argv)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    tty = os.open("/dev/tty", os.O_RDWR)
    os.tcsetpgrp(tty, os.getpgrp())
    return os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)


@case
def narrow_notice_fits(c):
    """The too-narrow notice fits its width down to 16 columns: whole from
    37 columns, the short form below, at start-up and after a resize."""
    c.definitions(*RESIZE_FILE)
    full, short = stored_text("TooNarrow"), stored_text("TooNarrowShort")
    for cols, shown in ((39, full), (37, full), (36, short), (16, short)):
        pane = c.run([], rows=12, cols=cols)
        code = pane.wait_exit()
        check(code == 1 and shown in pane.lines(), "the notice at %d columns" % cols, pane.screen())
        pane.close()
    pane = c.run(["/K"])
    pane.wait_for(BROWSE_LAST)
    for cols, shown in ((36, short), (16, short), (38, full)):
        pane.resize(cols, 25)
        pane.wait_for(lambda s: s.strip("\n") == shown)
    pane.resize(80, 25)
    pane.wait_for(ends_with([cut(LONG_LINE, 80), NARROW_FILE[3]] + browse_prompt(80)))
    pane.keys("Enter")
    check(pane.wait_exit() == 0, "exit code", pane.screen())


@case
def messages_wrap_at_words(c):
    """At 40 x 12 a message wraps before a word: no row ends inside one."""
    c.definitions("verzeichnis/brief.txt b Brief", "_!", "Text")
    pane = c.run(["/K"], rows=12, cols=40)
    pane.wait_for(KEY_WAIT)
    message = [line for line in pane.lines() if line.startswith("DOS-Fehler")]
    check(message, "the message", pane.screen())
    rows = pane.lines()
    first = rows.index(message[0])
    end = rows.index(KEY_WAIT)
    expected = wrapped(words(" ".join(rows[first:end])), 40)
    check(rows[first:end] == [row for row in expected if row], "wrapped at words", pane.screen())
    joined = " ".join(rows[first:end])
    check([joined[i:i + 40] for i in range(0, len(joined), 40)] != rows[first:end],
          "a case where words wrap otherwise than characters", pane.screen())
    pane.keys("x")
    check(pane.wait_exit() == 1, "exit code", pane.screen())


@case
def too_narrow_pane(c):
    """Below 40 columns a run that would show the menu or ask says so in one
    line and changes nothing; a run that asks nothing goes on."""
    notice = stored_text("TooNarrow")
    for args in ([], ["/K"]):
        c.definitions(*NARROW_FILE)
        c.write("brief.txt", b"alt\r\n")
        pane = c.run(args, rows=20, cols=39)
        code = pane.wait_exit()
        screen = pane.screen()
        check(code == 1, "exit code %d with %s" % (code, args), screen)
        check(notice in screen.split("\n"), "the notice on a line of its own", screen)
        check(c.read("brief.txt") == b"alt\r\n", "brief.txt unchanged")
        pane.close()
    c.definitions("a.txt", "_!", "Fest")
    pane = c.run(["/K"], rows=20, cols=30)
    code = pane.wait_exit()
    check(code == 0 and notice not in pane.screen(), "a run without questions goes on", pane.screen())
    check(c.read("a.txt") == crlf("Fest"), "a.txt produced")


# The README's worked example, written straight in UTF-8 with LF line ends.
FEST_UTF8 = """: Zwei Ausgabedateien: Name, Abkürzung, Beschreibung
einladung.txt  e  Einladung zum Hoffest
notiz.txt      n  Notiz für den Kalender

_! e           : nur für die Einladung
Liebe Nachbarn,

_? e &3        : zwei Alternativen, die erste dreimal so oft
am %WTG, dem %TAG1. %MON, feiern wir im Hof.
_? e
am %TAG1. %MON3 feiern wir im Garten.
_! e+0 n       : in der Einladung in Spalte 0, in der Notiz ohne Spalte
Beginn:
Ende:
_! e+10 n      : in der Einladung daneben, ab Spalte 10
18 Uhr
open end
_! e #         : fragt immer nach

Herzliche Grüße, Anna
"""


@case
def readme_example_utf8(c):
    """The worked example of the README in UTF-8: no conversion, Grüße on
    the screen and in the file, the file in UTF-8 with LF line ends."""
    c.write("fest.dat", FEST_UTF8.encode("utf-8"))
    pane = c.run(["/K", "./fest.dat"])
    screen = pane.wait_for(stored_text("SingleRight"))
    check("Herzliche Grüße, Anna" in screen, "Grüße on the screen", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    text = c.read("einladung.txt")
    check(text.startswith(b"Liebe Nachbarn,\n\nam ") and text.endswith("\nHerzliche Grüße, Anna\n".encode()),
          "einladung.txt in UTF-8 with LF: %r" % text)
    check(b"Beginn:   18 Uhr\nEnde:     open end\n" in text, "the columns: %r" % text)
    check(c.read("notiz.txt") == b"Beginn:\nEnde:\n18 Uhr\nopen end\n", "notiz.txt: %r" % c.read("notiz.txt"))


@case
def mail_wrapper_utf8(c):
    """The mail wrapper on a UTF-8 message, without any conversion: the
    quoted text comes back byte for byte, the answer is merged in UTF-8."""
    wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "mail", "bausatz-editor")
    shutil.copy(wrapper, c.path("bausatz-editor"))
    c.write("antwort.dat", "brief.txt b Antwort\n_! b #\nGuten Tag, %NAME01 – danke für „%BETREFF“!\n".encode())
    quoted = "> 5 € – „danke“\n> Grüße\n".encode()
    c.write("post.txt", "BAUSATZ brief\n%NAME=Jürgen Müller\n%BETREFF=Bausätze\n".encode() + quoted)
    pane = c.run(["/?"], redirect=">/dev/null",
                 before="PATH=$PWD:$PATH BAUSATZ_DAT=$PWD/antwort.dat BAUSATZ_EDITOR=true sh ./bausatz-editor post.txt;")
    pane.wait_for(MENU_KEYS)
    pane.keys("Enter")
    screen = pane.wait_for(stored_text("SingleRight"))
    check("Guten Tag, Jürgen – danke für „Bausätze“!" in screen, "the block on the screen", screen)
    pane.keys("Enter")
    pane.wait_exit()
    check(c.read("post.txt") == quoted + "\nGuten Tag, Jürgen – danke für „Bausätze“!\n".encode(),
          "post.txt holds %r" % c.read("post.txt"))


@case
def mail_keyword_only_as_a_word(c):
    """A mail whose first line begins with a longer word that begins with
    the keyword has no header: mode Y says the macro file has none and ends,
    the mail file and the macro file stay as they were."""
    c.definitions(*TWO_FILES)
    c.write("bausatz.MAK", MACROS)
    for first in (b"Bausatz-Versand schrieb am 24.12.:", b"Bausatzteile sind da"):
        mail = first + b"\n> Text\n"
        c.write("post.txt", mail)
        pane = c.run(["/Y:post.txt"])
        code = pane.wait_exit()
        check(code == 0, "exit code %d" % code, pane.screen())
        check(stored_text("MacroNoHeader") in pane.screen() and MENU_KEYS not in pane.screen(), "no menu", pane.screen())
        check(c.read("post.txt") == mail and c.read("bausatz.MAK") == MACROS, "files changed: %r" % c.read("post.txt"))
        pane.close()

@case
def mail_wrapper_decides_as_bausatz(c):
    """bausatz-editor calls bausatz exactly for the messages whose header
    bausatz takes: the keyword as a word of its own, behind the mail
    program's header block when there is one."""
    wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "mail", "bausatz-editor")
    os.mkdir(c.path("stub"))
    with open(c.path("stub/bausatz"), "w") as f:
        f.write("#!/bin/sh\necho \"$@\" > called\n")
    os.chmod(c.path("stub/bausatz"), 0o755)
    messages = [
        (b"BAUSATZ b\n%NAME=Anna\n", True),
        (b"  bausatz\tb\r\n", True),
        (b"Bausatz: b\n", True),
        (b"\xef\xbb\xbfBAUSATZ\n", True),
        (b"From: a@example.org\nSubject: Re: x\n  weiter\n\nBAUSATZ b\n", True),
        (b"From: a@example.org\r\n\r\nbausatz\r\n", True),
        (b"Bausatz-Versand schrieb am 24.12.:\n", False),
        (b"Bausatzteile sind da\n", False),
        (b"\nBAUSATZ b\n", False),
        (b"From: a@example.org\n\nHallo\n", False),
        (b"From: a@example.org\nBausatz: b\n\nText\n", False),
    ]
    for message, takes in messages:
        c.write("post.txt", message)
        if c.exists("called"):
            os.unlink(c.path("called"))
        env = dict(os.environ, PATH=c.path("stub") + ":" + os.environ["PATH"], BAUSATZ_EDITOR="true")
        subprocess.run(["sh", wrapper, "post.txt"], cwd=c.dir, env=env, check=True, timeout=10)
        check(c.exists("called") == takes, "%r: bausatz %s" % (message, "not called" if takes else "called"))

# The mail program's set-up of the README, for a run in a directory of its
# own: bausatz-editor as the editor, a script that keeps what would be sent.
MUTTRC = """set folder={dir}
set spoolfile={dir}/inbox
set mbox_type=mbox
set tmpdir={dir}
set editor=bausatz-editor
set sendmail={dir}/capture
set {edit_headers}edit_headers
set signature={dir}/signatur
set attribution="BAUSATZ b\\n%%NAME=%n\\n\\n%n schrieb:"
set from="Anna Beispiel <anna@example.org>"
set use_from=yes
set fast_reply=yes
set include=yes
set copy=no
set move=no
set quit=yes
set wait_key=no
set charset=utf-8
set send_charset=utf-8
set hostname=example.org
"""

INBOX = """From jm@example.org Mon Dec 22 10:00:00 2026
From: Jürgen Müller <jm@example.org>
To: Anna Beispiel <anna@example.org>
Subject: Bausätze
Message-ID: <1@example.org>
Date: Mon, 22 Dec 2026 10:00:00 +0100
MIME-Version: 1.0
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 8bit

Guten Tag,
„danke“ – 5 € für den Bausatz.

"""


@case
def mail_program_reply(c):
    """mutt with bausatz-editor as its editor replies to a message of a local
    mbox, with edit_headers off and on: the attribution line opens the
    header (keyword and %NAME=%n), bausatz merges the answer, and the mail
    that would be sent has its headers, the quote, one empty line, the
    answer above the signature, all in UTF-8."""
    wrapper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "mail", "bausatz-editor")
    shutil.copy(wrapper, c.path("bausatz-editor"))
    os.chmod(c.path("bausatz-editor"), 0o755)
    c.write("antwort.dat", "brief.txt b Antwort\n_!\nGuten Tag, %NAME01 – vielen Dank!\n".encode())
    c.write("signatur", b"Anna Beispiel\n")
    c.write("capture", ("#!/bin/sh\ncat > %s\n" % shlex.quote(c.path("sent.eml"))).encode())
    os.chmod(c.path("capture"), 0o755)
    for edit_headers in ("no", ""):
        c.write("inbox", INBOX.encode())
        c.write("muttrc", MUTTRC.format(dir=c.dir, edit_headers=edit_headers).encode())
        for name in ("sent.eml", "bausatz.MAK"):
            if c.exists(name):
                os.unlink(c.path(name))
        what = "edit_headers " + ("off" if edit_headers else "on")
        # mutt shows and writes UTF-8 only in a UTF-8 locale, as a user's is.
        pane = c.run(["-n", "-F", "muttrc"], program="mutt",
                     before="PATH=$PWD:$PATH BAUSATZ_DAT=$PWD/antwort.dat BAUSATZ_EDITOR=true " + PROGRAM_UTF8)
        slow = 3 * TIMEOUT  # mutt starts and ends programs of its own
        pane.wait_for("Bausätze", timeout=slow)
        pane.keys("r")
        screen = pane.wait_for(MENU_KEYS, timeout=slow)
        check("Mail-Datei: " in screen, what + ": bausatz in mode Y", screen)
        pane.keys("Enter")
        pane.wait_for("Compose", timeout=slow)
        pane.keys("y")
        pane.wait_for("Mail sent.", timeout=slow)
        pane.keys("q")
        code = pane.wait_exit()
        check(code == 0, "%s: mutt's exit code %d" % (what, code), pane.screen())
        sent = c.read("sent.eml").decode("utf-8")
        head, _, body = sent.partition("\n\n")
        for field in ("From: Anna Beispiel <anna@example.org>", "To: =?utf-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>",
                      "Subject: Re: =?utf-8?B?QmF1c8OkdHpl?=", "In-Reply-To: <1@example.org>",
                      "Content-Type: text/plain; charset=utf-8"):
            check(field in head.split("\n"), "%s: %r not among the headers\n%s" % (what, field, head))
        check(body == "Jürgen Müller schrieb:\n> Guten Tag,\n> „danke“ – 5 € für den Bausatz.\n\n"
              "Guten Tag, Jürgen – vielen Dank!\n\n-- \nAnna Beispiel\n", "%s: the body %r" % (what, body))
        check(c.read("bausatz.MAK") == "BAUSATZ b\r\n%NAME=Jürgen Müller\r\n".encode(),
              "%s: bausatz.MAK %r" % (what, c.read("bausatz.MAK")))
        pane.close()

@case
def names_cp437_lacks(c):
    """File names with a character CP437 has no cell for, given on the
    command line of a UTF-8 terminal: the definition file and the mail file
    are the ones named, not their neighbours of the same CP437 form ("?";
    "©" sorts before "€"); the lines shown before the run's encoding is
    known show "?" for that character, the summary of the UTF-8 run shows
    the name whole."""
    c.write("grüße-€.dat", "brief.txt b\n_! b\nGrüße aus €-Land\n".encode())
    c.write("grüße-©.dat", "falsch.txt b\n_! b\nfalsch\n".encode())
    c.write("post-€.txt", "BAUSATZ brief\n> 5 € – danke\n".encode())
    c.write("post-©.txt", "BAUSATZ brief\n> anders\n".encode())
    pane = c.run(["/K", "./grüße-€.dat", "/Y:post-€.txt"])
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 0, "exit code %d" % code, screen)
    check("Definitionsdatei: ./grüße-?.dat" in screen and "Mail-Datei: post-?.txt" in screen
          and stored_text("SummaryMail") + "post-€.txt" in screen, "the names", screen)
    check(c.read("post-€.txt") == "> 5 € – danke\n\nGrüße aus €-Land\n".encode(), "post-€.txt: %r" % c.read("post-€.txt"))
    check(c.read("post-©.txt") == "BAUSATZ brief\n> anders\n".encode(), "post-©.txt: %r" % c.read("post-©.txt"))
    check(not c.exists("falsch.txt"), "the other definition file was read", screen)


@case
def every_macro_cp437(c):
    """A run pinned to CP437 (LC_ALL=C) on a pure ASCII definition file with
    macro values above 7F, in UTF-8 and in CP437: every macro of the list is
    applied, not only the last; the merge is in the mail file's encoding."""
    c.write("a.dat", b"brief.txt b\n_!\n%ANREDE %NAME, %ORT\n")
    for values, merged in (("M\u00fcller K\u00f6ln".encode(), "Sehr geehrte Frau M\u00fcller, K\u00f6ln".encode()),
                           (cp("M\u00fcller K\u00f6ln"), cp("Sehr geehrte Frau M\u00fcller, K\u00f6ln"))):
        name, place = values.split(b" ")
        c.write("m.txt", b"BAUSATZ b\n%ANREDE=Sehr geehrte Frau\n%NAME=" + name + b"\n%ORT=" + place +
                b"\n\n> Zitat\n")
        pane = c.run(["/K", "/y:m.txt", "./a.dat"], before="LC_ALL=C")
        code = pane.wait_exit()
        check(code == 0, "exit code %d" % code, pane.screen())
        check(c.read("m.txt") == b"> Zitat\n\n" + merged + b"\n", "m.txt holds %r" % c.read("m.txt"))


MAIL_HEADER = b"BAUSATZ b\r\n%NAME=Anna\r\n\r\nHallo,\r\n> Zitat\r\n"
MAIL_PLAIN = b"Hallo,\r\n> Zitat\r\n"
MACROS = b"BAUSATZ b\r\n%NAME=Eva\r\n"


@case
def mail_run_ended_changes_nothing(c):
    """A signal on the browse screen and the pane killed there end the run
    in modes Y and Z, with and without /V: the mail file and the macro file
    stay as they were, and nothing is left beside them."""
    c.definitions(*BROWSE_FILE)
    for mode in ("Y", "Z"):
        for prepend in (False, True):
            for end in ("TERM", "INT", "pane"):
                c.write("post.txt", MAIL_HEADER if mode == "Y" else MAIL_PLAIN)
                c.write("bausatz.MAK", MACROS)
                before = {name: c.read(name) for name in c.files()}
                args = ["/K"] + (["/V"] if prepend else []) + ["/%s:post.txt" % mode]
                pane = c.run(args)
                pane.wait_for(BROWSE_LAST)
                what = "%s, mode %s%s" % (end, mode, " /V" if prepend else "")
                pid = pane.program_pid()
                if end == "pane":
                    pane.close()
                    deadline = time.monotonic() + TIMEOUT
                    while process_runs(pid):
                        check(time.monotonic() < deadline, "%s: the run goes on" % what)
                        time.sleep(0.02)
                else:
                    sig = getattr(signal, "SIG" + end)
                    os.kill(pid, sig)
                    code = pane.wait_exit(screen_kept=True)
                    check(code == 128 + sig, "%s: exit status %d" % (what, code), pane.screen())
                    pane.close()
                after = {name: c.read(name) for name in c.files()}
                check(after == before, "%s: files %r, before %r" % (what, after, before))


@case
def mail_menu_esc_commits(c):
    """Esc in the menu ends the run with exit code 0: the header is moved
    into the macro file and out of the mail file, nothing is merged."""
    c.definitions(*TWO_FILES)
    c.write("post.txt", MAIL_HEADER)
    c.write("bausatz.MAK", MACROS)
    pane = c.run(["/Y:post.txt"])
    pane.wait_for(MENU_KEYS)
    pane.keys("Escape")
    check(pane.wait_exit() == 0, "exit code", pane.screen())
    check(c.read("bausatz.MAK") == b"BAUSATZ b\r\n%NAME=Anna\r\n", "bausatz.MAK: %r" % c.read("bausatz.MAK"))
    check(c.read("post.txt") == MAIL_PLAIN, "post.txt: %r" % c.read("post.txt"))


@case
def mail_file_in_use(c):
    """Two runs on one mail file at once: the second waits a short while,
    then says that the mail file is in use and ends with exit code 1,
    changing nothing; the first merges as if alone. The same for the macro
    file of two mode Y runs on different mail files."""
    c.definitions("brief.txt b Brief", "_!", "Gruss an %NAME")
    for second_mail in ("post.txt", "zweite.txt"):
        c.write("post.txt", MAIL_HEADER)
        c.write("zweite.txt", b"BAUSATZ b\r\n%NAME=Otto\r\n\r\nServus\r\n")
        c.write("bausatz.MAK", MACROS)
        first = c.run(["/Y:post.txt"])
        first.wait_for(MENU_KEYS)
        before = {name: c.read(name) for name in c.files()}
        second = c.run(["/K", "/Y:" + second_mail])
        started = time.monotonic()
        what = "Mail-Datei \"post.txt\"" if second_mail == "post.txt" else "Makrodatei \"%s\"" % c.path("bausatz.MAK")
        screen = second.wait_for(KEY_WAIT, timeout=10)
        said = words(screen)
        check(words(what + stored_text("FileInUse")) in said and time.monotonic() - started > 1.0,
              "the second run waited, then said", screen)
        second.keys("Enter")
        code = second.wait_exit()
        check(code == 1, "second run: exit code %d" % code, second.screen())
        after = {name: c.read(name) for name in c.files()}
        check(after == before, "the second run changed %r" % after)
        first.keys("Enter")
        code = first.wait_exit()
        check(code == 0, "first run: exit code %d" % code, first.screen())
        check(c.read("post.txt") == MAIL_PLAIN + b"\r\nGruss an Anna\r\n", "post.txt: %r" % c.read("post.txt"))
        check(c.read("bausatz.MAK") == b"BAUSATZ b\r\n%NAME=Anna\r\n", "bausatz.MAK: %r" % c.read("bausatz.MAK"))
        first.close()
        second.close()


TALL = tuple("Zeile %d des langen Bausteins" % i for i in range(1, 41))
FIXED_TALL = tuple("Fest %d" % i for i in range(1, 17))


def page_line(top, page, total):
    """The line below a page of a block: how many lines follow, or its end."""
    following = total - top - page
    if following == 0:
        return stored_text("PageEnd")
    return (stored_text("PageMore") + str(following) + stored_text("PageLine" if following == 1 else "PageLines")
            + stored_text("PageDown" if top == 0 else "PageBoth"))


@case
def tall_block_paged(c):
    """A 40-line alternative at 80 x 25: its top with the line saying how
    many lines follow, PgDn to its end, PgUp back; resized to 40 x 12 the
    page takes the rows left above the wrapped prompt and pages on; back at
    80 x 25 the same first line; Enter writes the whole block. A 16-line
    fixed block fits at 80 x 25 and is shown whole; at 40 x 12 it is paged
    at Ok? too."""
    c.definitions("brief.txt b Brief", "_? #", *TALL, "_? #", "Kurz.", "_! #", *FIXED_TALL)
    pane = c.run(["/K"])
    prompt = browse_prompt(80)
    pane.wait_for(lambda s: s.split("\n") == list(TALL[:22]) + [page_line(0, 22, 40)] + prompt)
    pane.wait_highlight(list(TALL[:22]))
    pane.keys("NPage")
    pane.wait_for(lambda s: s.split("\n") == list(TALL[18:]) + [page_line(18, 22, 40)] + prompt)
    pane.wait_highlight(list(TALL[18:]))
    pane.keys("PPage")
    pane.wait_for(lambda s: s.split("\n") == list(TALL[:22]) + [page_line(0, 22, 40)] + prompt)
    pane.resize(40, 12)
    narrow = browse_prompt(40)
    page = 12 - len(narrow) - 1
    check(page >= 3, "a page of %d lines at 40 x 12" % page)
    pane.wait_for(lambda s: s.split("\n") == list(TALL[:page]) + [page_line(0, page, 40)] + narrow)
    pane.keys("NPage")
    pane.wait_for(lambda s: s.split("\n") == list(TALL[page:2 * page]) + [page_line(page, page, 40)] + narrow)
    pane.wait_highlight(list(TALL[page:2 * page]))
    pane.resize(80, 25)
    pane.wait_for(lambda s: s.split("\n") == list(TALL[page:page + 22]) + [page_line(page, 22, 40)] + prompt)
    pane.keys("Enter")
    single = wrapped(SINGLE_PROMPT, 80)
    screen = pane.wait_for(ends_with(list(FIXED_TALL) + single))
    check("Bild" not in screen, "the fixed block fits and is shown whole", screen)
    pane.wait_highlight(list(FIXED_TALL))
    pane.keys("j")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*(TALL + FIXED_TALL)), "brief.txt holds %r" % c.read("brief.txt"))
    check(pane.lines()[:2] == written("brief.txt") + ["EXIT=0"], "all taken back", pane.screen())

    # At 40 x 12 from the start: the fixed block is paged at Ok?.
    os.unlink(c.path("brief.txt"))
    pane = c.run(["/K"], rows=12, cols=40)
    pane.wait_for(lambda s: s.split("\n") == list(TALL[:page]) + [page_line(0, page, 40)] + narrow)
    pane.keys("Enter")
    single = wrapped(SINGLE_PROMPT, 40)
    fixed_page = 12 - len(single) - 1
    pane.wait_for(lambda s: s.split("\n") == list(FIXED_TALL[:fixed_page]) + [page_line(0, fixed_page, 16)] + single)
    pane.wait_highlight(list(FIXED_TALL[:fixed_page]))
    pane.keys("NPage")
    top = 16 - fixed_page
    pane.wait_for(lambda s: s.split("\n") == list(FIXED_TALL[top:]) + [page_line(top, fixed_page, 16)] + single)
    pane.keys("n")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == crlf(*TALL), "brief.txt holds %r" % c.read("brief.txt"))


def main():
    fix_environment()
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?")
    parser.add_argument("case", nargs="?")
    parser.add_argument("--trailer-tool")
    parser.add_argument("--list", action="store_true")
    if len(sys.argv) > 1 and sys.argv[1] == "--job":
        return run_job(sys.argv[2:])
    args = parser.parse_args()
    if args.list:
        print(" ".join(CASES))
        return 0
    if args.case not in CASES:
        parser.error("unknown case %r" % args.case)
    c = Case(args.case, args.program, args.trailer_tool)
    failed, skipped = True, False
    try:
        CASES[args.case](c)
        failed = False
    except CaseSkipped as e:
        print("SKIPPED %s: %s" % (args.case, e), file=sys.stderr)
        failed, skipped = False, True
    except CaseFailed as e:
        print("FAILED %s: %s" % (args.case, e), file=sys.stderr)
    finally:
        c.close(keep=failed)
    return SKIPPED if skipped else 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
