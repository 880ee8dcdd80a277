#!/usr/bin/env python3
"""End-to-end runs of the real bausatz program as an installed tool: the GNU
options, a program directory the user cannot write, a stripped copy mended
by the trailer tool, and the README's screen captures.

Usage: install_e2e.py PROGRAM CASE [--trailer-tool PROGRAM_TRAILER]
       install_e2e.py --list
"""
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
import e2e  # noqa: E402
from e2e import TITLE, check, crlf, stored_text  # noqa: E402

CASES = {}


def install_case(function):
    CASES[function.__name__] = function
    return function


def run_plain(c, args, cwd=None, user=None, env=None):
    """The program without a terminal (its screen lines on standard error),
    as root or as the user nobody."""
    command = [c.program] + list(args)
    if user:
        command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
    result = subprocess.run(command, cwd=cwd or c.dir, stdin=subprocess.DEVNULL, capture_output=True,
                            start_new_session=True, timeout=20, env=env)
    return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")


@install_case
def gnu_options(c):
    code, out, err = run_plain(c, ["--version"])
    check(code == 0, "--version: exit code %d, %s" % (code, err))
    version = "".join(stored_text(name) + "\n" for name in ("Version", "Copyright", "Licence"))
    check(out == version.encode(), "--version printed %r" % out)
    dos = run_plain(c, ["/?"])
    gnu = run_plain(c, ["--help"])
    check(gnu == dos and gnu[0] == 0, "--help gave %r, /? %r" % (gnu, dos))
    check(c.files() == ["bausatz"], "files made: %s" % c.files())
    c.definitions("a.txt", "_!", "A")
    code, out, err = run_plain(c, ["--hilfe", "/K"])
    check(code == 0 and out == b"" and "Unbekannte Optionen: --hilfe" in err, "--hilfe: %r %r" % (out, err))
    check(c.read("a.txt") == crlf("A"), "the run goes on")


@install_case
def read_only_program_directory(c):
    """As nobody, with the program in a directory only root can write: mode Y
    writes the macro file into the configuration directory and merges the
    mail, mode Z then reads it from there."""
    os.chmod(c.dir, 0o755)
    home = c.path("home")
    os.mkdir(home)
    shutil.chown(home, "nobody", "nogroup")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home}
    c.definitions("brief.txt b Brief", "_! b", "Liebe %NAME,", name="texte.dat")
    post = os.path.join(home, "post.txt")
    with open(post, "wb") as f:
        f.write(b"BAUSATZ b\n%NAME=Anna\n\nHallo\n")
    shutil.chown(post, "nobody", "nogroup")
    code, _, err = run_plain(c, ["/K", "/Y:post.txt", c.path("texte.dat")], cwd=home, user=True, env=env)
    check(code == 0, "mode Y: exit code %d\n%s" % (code, err))
    data = os.path.join(home, ".config", "bausatz")
    with open(os.path.join(data, "bausatz.MAK"), "rb") as f:
        check(f.read() == b"BAUSATZ b\r\n%NAME=Anna\r\n", "the macro file in the configuration directory")
    with open(post, "rb") as f:
        merged = f.read()
    check(merged == b"Hallo\n\nLiebe Anna,\n", "post.txt holds %r" % merged)
    check(os.stat(data).st_mode & 0o777 == 0o700, "the configuration directory is the user's alone")
    check(c.files() == ["bausatz", "home", "texte.dat"], "program directory: %s" % c.files())

    # Mode Z: the macro file from there, the definition file by its bare name too.
    shutil.copy(c.path("texte.dat"), os.path.join(data, "texte.dat"))
    post2 = os.path.join(home, "post2.txt")
    with open(post2, "wb") as f:
        f.write(b"Neu\n")
    shutil.chown(post2, "nobody", "nogroup")
    code, _, err = run_plain(c, ["/K", "/Z:post2.txt", "texte.dat"], cwd=home, user=True, env=env)
    check(code == 0, "mode Z: exit code %d\n%s" % (code, err))
    with open(post2, "rb") as f:
        merged = f.read()
    check(merged == b"Neu\n\nLiebe Anna,\n", "post2.txt holds %r" % merged)


@install_case
def stripped_copy_mended(c):
    check(c.trailer_tool, "needs --trailer-tool")
    c.definitions("a.txt", "_!", "Text")
    subprocess.run(["strip", c.program], check=True)
    pane = c.run(["/K"])
    code = pane.wait_exit()
    lines = pane.lines()
    hint = "Prüfwert neu schreiben (nach strip): bausatz-trailer " + c.program
    check(code == 1, "exit code %d" % code, pane.screen())
    check(lines[1:4] == [TITLE, "Die Programmdatei ist verändert!", hint] and not c.exists("a.txt"),
          "the changed-file message and how to mend it", pane.screen())
    subprocess.run([c.trailer_tool, c.program], check=True)
    pane = c.run(["/K"])
    code = pane.wait_exit()
    check(code == 0 and c.read("a.txt") == crlf("Text"), "the mended copy runs: exit code %d" % code,
          pane.screen())


@install_case
def trailer_tool_options(c):
    """bausatz-trailer answers --help and --version on standard output, and
    a wrong call with its usage line, leaving the program file alone."""
    check(c.trailer_tool, "needs --trailer-tool")

    def trailer(*args):
        result = subprocess.run([c.trailer_tool] + list(args), cwd=c.dir, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=20)
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")

    code, out, err = trailer("--help")
    check(code == 0 and err == "" and out.startswith("Aufruf: bausatz-trailer PROGRAMMDATEI\n")
          and "--version" in out, "--help: %d %r %r" % (code, out, err))
    _, program_version, _ = run_plain(c, ["--version"])
    name, number = program_version.decode("utf-8").split("\n", 1)[0].split(" ")
    check(name == "bausatz", "the program's --version: %r" % program_version)
    code, out, err = trailer("--version")
    lines = out.split("\n")
    check(code == 0 and err == "" and lines[0] == "bausatz-trailer " + number
          and "\n".join(lines[1:]) == program_version.decode("utf-8").split("\n", 1)[1],
          "--version: %d %r %r, the program's %r" % (code, out, err, program_version))
    with open(c.program, "rb") as f:
        before = f.read()
    usage = "Aufruf: bausatz-trailer PROGRAMMDATEI | --help | --version\n"
    for args, message in (([], ""), (["-x"], 'bausatz-trailer: unbekannte Option "-x"\n'),
                          ([c.program, c.program], ""), (["--help", "--version"], "")):
        code, out, err = trailer(*args)
        check(code == 2 and out == "" and err == message + usage, "%s: %d %r %r" % (args, code, out, err))
    with open(c.program, "rb") as f:
        check(f.read() == before, "the program file is left alone")


def main():
    e2e.CASES.clear()
    e2e.CASES.update(CASES)
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
