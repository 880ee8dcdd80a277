#!/usr/bin/env python3
"""End-to-end runs of the real program on definition files as people write
them today: tabs between the fields, glued markers, names in quotes, names
that differ only in letter case.

The fixtures (Case, Pane, run_without_terminal) are e2e.py's.

Usage: text_files.py PROGRAM CASE [--trailer-tool PROGRAM_TRAILER]
       text_files.py --list
"""
import os
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
import e2e  # noqa: E402
from e2e import check, cp, crlf, run_without_terminal, stored_text  # noqa: E402

CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


def on_screen(text, screen):
    """Whether the screen shows the text, perhaps wrapped over rows (whose
    trailing blanks the pane drops)."""
    return text.replace(" ", "") in screen.replace("\n", "").replace(" ", "")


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


def glued_warning(line, word, more=0):
    text = stored_text("GluedMarkerStart") + "%d: \"%s\"" % (line, word) + stored_text("GluedMarkerEnd")
    return text + (stored_text("GluedMarkerMore") + str(more) if more else "")


@case
def glued_marker(c):
    """"_?b &2" stays a text line of the letter; the run warns with the line
    number, on the screen and on standard error without a terminal, and ends
    with exit code 0. Further such lines are counted, not shown."""
    c.definitions("brief.txt b Brief", "_? b", "Sehr geehrte Damen und Herren,", "_?b &2", "Hallo,",
                  "_!x", "_!y")
    warning = glued_warning(4, "_?b", 2)
    pane = c.run(["/K"])
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 0, "exit code %d" % code, screen)
    check(on_screen(warning, screen), "the warning on the screen", screen)
    check(screen.count(stored_text("GluedMarkerStart")) == 1, "one warning", screen)
    check(c.read("brief.txt") == crlf("Sehr geehrte Damen und Herren,", "_?b &2", "Hallo,", "_!x", "_!y"),
          "the lines stay text")
    code, err = run_without_terminal(c, ["/K"])
    check(code == 0 and warning in err.decode("utf-8").split("\n"), "the warning on stderr: %r" % err)


@case
def quoted_names(c):
    """A name with blanks in double quotes names the file it says, in the
    header and in a marker line; without quotes the first word is the name,
    as before. An unclosed quote is an error of its line."""
    c.definitions('"brief für Müller.txt" b Brief', '"zwei worte.txt" "z w"', '_! "z w"', "Zwei", "_! b", "Brief")
    code, err = run_without_terminal(c, ["/K"])
    check(code == 0, "exit code %d: %s" % (code, err.decode("utf-8")))
    check(c.read("brief für Müller.txt") == crlf("Brief"),
          "the file named in quotes: %s" % c.files())
    check(c.read("zwei worte.txt") == crlf("Zwei"), "the second file: %s" % c.files())
    check(sorted(c.files()) == sorted(["bausatz", "bausatz.DAT", "brief für Müller.txt", "zwei worte.txt"]),
          "no other file: %s" % c.files())
    c.definitions('"zwei worte.txt z', "_!", "Text")
    pane = c.run(["/K"])
    code = pane.wait_exit()
    lines = pane.lines()
    i = lines.index("Definitionsdatei: %s/bausatz.DAT" % c.dir)
    check(lines[i + 1:i + 3] == ["Fehler in Zeile 1 der Definitionsdatei:", stored_text("UnclosedQuote")],
          "the report of the open quote", pane.screen())
    check(code == 1, "exit code %d" % code)


@case
def no_near_name_overwritten(c):
    """The directory holds Brief.txt; the header says brief.txt: the run
    creates brief.txt beside it and leaves Brief.txt as it was. A directory
    of the path is still found without regard to case, and so is the
    definition file. In mode Y the macro file is written as bausatz.MAK
    beside a bausatz.mak."""
    keep = "WICHTIG – nicht überschreiben\n".encode("utf-8")
    c.write("Brief.txt", keep)
    os.mkdir(c.path("Texte"))
    c.definitions("brief.txt b Brief", "TEXTE/notiz.txt n", "_! b", "Neuer Brief", "_! n", "Notiz",
                  name="Brief.dat")
    code, err = run_without_terminal(c, ["/K", "./BRIEF.DAT"])
    check(code == 0, "exit code %d: %s" % (code, err.decode("utf-8")))
    check(c.read("Brief.txt") == keep, "Brief.txt untouched: %r" % c.read("Brief.txt"))
    check(c.read("brief.txt") == crlf("Neuer Brief"), "brief.txt created: %s" % c.files())
    check(c.read("Texte/notiz.txt") == crlf("Notiz"), "the directory found: %s" % os.listdir(c.path("Texte")))
    c.write("bausatz.mak", b"BAUSATZ b\r\n%ALT=1\r\n")
    c.write("post.txt", b"BAUSATZ b\r\n%NAME=Anna\r\n\r\nHallo\r\n")
    code, err = run_without_terminal(c, ["/K", "./BRIEF.DAT", "/Y:post.txt"])
    check(code == 0, "mode Y: exit code %d: %s" % (code, err.decode("utf-8")))
    check(c.read("bausatz.mak") == b"BAUSATZ b\r\n%ALT=1\r\n", "bausatz.mak untouched")
    check(c.read("bausatz.MAK") == b"BAUSATZ b\r\n%NAME=Anna\r\n", "bausatz.MAK written: %r" % c.read("bausatz.MAK"))


@case
def latin1_named(c):
    """A Latin-1 file (Grüße, Müller) is read as CP437 as before, and the
    run says once which line looks like Latin-1 and how to convert it; a
    CP437 file with box characters says nothing."""
    note = stored_text("Latin1Start") + "3" + stored_text("Latin1End")
    c.write("bausatz.DAT", b"brief.txt b\r\n_!\r\nSehr geehrter Herr M\xfcller,\r\nviele Gr\xfc\xdfe\r\n")
    pane = c.run(["/K"])
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 0, "exit code %d" % code, screen)
    check(on_screen(note, screen), "the note on the screen", screen)
    check(c.read("brief.txt") == b"Sehr geehrter Herr M\xfcller,\r\nviele Gr\xfc\xdfe\r\n", "the bytes as before")
    c.write("bausatz.DAT", b"brief.txt b\r\n_!\r\n\xda\xc4\xc4\xbf\r\n\xb3Gr\x81\xe1e\xb3\r\n\xc0\xc4\xc4\xd9\r\n")
    code, err = run_without_terminal(c, ["/K"])
    check(code == 0 and stored_text("Latin1Start") not in err.decode("utf-8"), "CP437 says nothing: %r" % err)


PLAIN = b"brief.txt b Brief\n_? b *\nSehr geehrte Damen und Herren,\n_? b *\nHallo,\n"
TYPED = "Liebe Frau Öz, „Test“ – 20 € ok"


@case
def plain_template_utf8_locale(c):
    """A plain ASCII template in a UTF-8 locale is a UTF-8 run: the typed
    „ “ – € stay, and brief.txt takes the template's LF line end."""
    c.write("plain.dat", PLAIN)
    pane = c.run(["/K", "./plain.dat"], before=e2e.PROGRAM_UTF8)
    pane.wait_for(e2e.BROWSE_LAST)
    pane.type("d")
    pane.wait_for(stored_text("OwnTextPrompt"))
    pane.type(TYPED)
    pane.wait_for(TYPED)
    pane.keys("Enter")
    pane.keys("Enter")
    code = pane.wait_exit()
    check(code == 0, "exit code %d" % code, pane.screen())
    check(c.read("brief.txt") == (TYPED + "\n").encode("utf-8"), "brief.txt holds %r" % c.read("brief.txt"))


@case
def plain_template_cp437(c):
    """The same template pinned to CP437 (the C locale, or /C in a UTF-8
    one): a character CP437 lacks is refused aloud as it is typed (a beep
    and a notice behind the text), the others are kept, and brief.txt is
    CP437 with CR LF."""
    c.write("plain.dat", PLAIN)
    notice = stored_text("NotInCp437")
    for args, before in ((["/K", "./plain.dat"], ""), (["/K", "/C", "./plain.dat"], e2e.PROGRAM_UTF8)):
        pane = c.run(args, before=before)
        pane.wait_for(e2e.BROWSE_LAST)
        pane.type("d")
        pane.wait_for(stored_text("OwnTextPrompt"))
        pane.type("Öz €")
        screen = pane.wait_for(lambda s: "Öz " in s and notice.replace("◄", "").strip() in s)
        check(pane.tmux("display-message", "-p", "#{window_bell_flag}").strip() == "1", "a beep", screen)
        pane.type(" ok")
        pane.wait_for(lambda s: "Öz  ok" in s and notice.replace("◄", "").strip() not in s)
        pane.keys("Enter")
        pane.keys("Enter")
        code = pane.wait_exit()
        check(code == 0, "exit code %d" % code, pane.screen())
        check(c.read("brief.txt") == cp("Öz  ok") + b"\r\n", "brief.txt holds %r" % c.read("brief.txt"))


@case
def long_lines(c):
    """A paragraph of 350 characters on one line stays whole; a header line
    naming a path of more than 255 characters creates that file and keeps
    its abbreviation; a line beyond 65,535 bytes is cut and said with its
    number, on standard error without a terminal, once with a count."""
    paragraph = " ".join(["Ein Satz von vierzig Zeichen Länge, gut."] * 9)[:350]
    dirs = "".join("verzeichnis%d/" % i for i in range(19))
    os.makedirs(c.path(dirs))
    path = dirs + "brief.txt"
    check(len(path) > 255, "a path of %d characters" % len(path))
    c.definitions(path + " b Brief", "_! b", paragraph, "Ende")
    code, err = run_without_terminal(c, ["/K"])
    check(code == 0, "exit code %d: %s" % (code, err.decode("utf-8")))
    check(c.read(path) == crlf(paragraph, "Ende"), "the paragraph whole: %r" % c.read(path)[:80])
    long = "x" * 65535
    c.definitions("a.txt a", "_!", long + "yz", "kurz", long + "y")
    code, err = run_without_terminal(c, ["/K"])
    report = stored_text("LineCutStart") + "3" + stored_text("LineCutEnd") + stored_text("GluedMarkerMore") + "1"
    check(code == 0 and report in err.decode("utf-8").split("\n"), "the report on stderr: %r" % err)
    check(c.read("a.txt") == crlf(long, "kurz", long), "the lines cut to 65,535 bytes")


@case
def long_lines_expanded(c):
    """Placeholders in a paragraph of 350 characters, a description of 300
    characters, and a macro of the mail file's header of 1,000 characters:
    all whole, in the macro file, on the screen and in the merged mail."""
    sentence = "Ein Satz von vierzig Zeichen Länge, gut."
    paragraph = "%NAME am %TAG.%MON2.: " + " ".join([sentence] * 9)[:330]
    description = " ".join(["Beschreibung"] * 25)[:300]
    value = ("Anna Beispiel, Musterstraße %d; " * 40 % tuple(range(40)))[:1000].strip()
    c.definitions("brief.txt b " + description, "_! b", paragraph, "_? b *", "Erste", "_? b *", "Zweite")
    c.write("post.txt", "BAUSATZ b\r\n%NAME=" + value + "\r\n\r\nHallo,\r\n")
    pane = c.run(["/K", "/Y:post.txt"])
    screen = pane.wait_for(e2e.BROWSE_LAST)
    check(on_screen('"BRIEF.TXT" (' + description.upper() + '):', screen), "the description whole", screen)
    pane.keys("Enter")
    code = pane.wait_exit()
    screen = pane.screen()
    check(code == 0, "exit code %d" % code, screen)
    check(c.read("bausatz.MAK") == cp("BAUSATZ b\r\n%NAME=" + value + "\r\n"), "the macro file holds it whole")
    mail = c.read("post.txt").decode("cp437")
    check(mail.startswith("Hallo,\r\n\r\n" + value + " am "), "the value whole: %r" % mail[:120])
    check(mail.endswith("\r\nErste\r\n"), "the alternative chosen: %r" % mail[-40:])
    line = mail.split("\r\n")[2]
    check(len(line) == len(value) + len(paragraph) - len("%NAME%TAG%MON2") + 4 and line.endswith(paragraph[-40:]),
          "the expanded paragraph whole (%d characters)" % len(line))
    check(stored_text("LineCutEnd") not in screen, "nothing cut", screen)


@case
def long_lines_of_the_mail_and_macro_files(c):
    """A line of the mail file's header and definitions of the macro file
    beyond 65,535 bytes are cut, and said once per file with the first
    line's number, the file's name and a count, on standard error."""
    c.definitions("brief.txt b", "_! b", "[%A]")
    c.write("post.txt", "BAUSATZ b\r\n%A=" + "x" * 70000 + "\r\n\r\n" + "b" * 70000 + "\r\n")
    code, err = run_without_terminal(c, ["/K", "/X:post.txt"])
    report = stored_text("LineCutStart") + "2 der Mail-Datei" + stored_text("LineCutEnd")
    check(code == 0 and report in err.decode("utf-8").split("\n"), "the mail file's report on stderr: %r" % err)
    check(c.read("bausatz.MAK") == b"BAUSATZ b\r\n%A=" + b"x" * 65532 + b"\r\n", "the header line cut")
    check(c.read("post.txt") == b"b" * 70000 + b"\r\n", "body lines are copied whole")
    c.write("bausatz.MAK", "BAUSATZ b\r\n%A=" + "y" * 70000 + "\r\n%B=1\r\n%C=" + "z" * 70000 + "\r\n")
    c.write("post.txt", "")
    code, err = run_without_terminal(c, ["/K", "/Z:post.txt"])
    report = (stored_text("LineCutStart") + "2 der Makrodatei" + stored_text("LineCutEnd") +
              stored_text("GluedMarkerMore") + "1")
    check(code == 0 and report in err.decode("utf-8").split("\n"), "the macro file's report on stderr: %r" % err)
    check(c.read("post.txt") == b"[" + b"y" * 65531 + b"]\r\n", "the macro cut to what a line keeps")


@case
def range_errors_name_the_value(c):
    """A column or weight out of range, or no number at all, is named with
    what was written and the range; the run ends with exit code 1."""
    for marker, message in (("_? +300", "Der Wert 300 für +x liegt außerhalb 0..250!"),
                            ("_? b&99999999999", "Der Wert 99999999999 für &x liegt außerhalb 1..65530!"),
                            ("_? &abc", 'Hinter & steht keine Zahl, sondern "ABC" (erlaubt: 1..65530)!'),
                            ("_? &", "Hinter & steht keine Zahl (erlaubt: 1..65530)!")):
        c.definitions("brief.txt b", marker, "Text")
        code, err = run_without_terminal(c, ["/K"])
        lines = err.decode("utf-8").split("\n")
        check(code == 1 and "Fehler in Zeile 2 der Definitionsdatei:" in lines and message in lines,
              "%s: exit code %d, stderr %r" % (marker, code, err))
        check(not c.exists("brief.txt"), "%s: nothing written" % marker)


def main():
    e2e.CASES.clear()
    e2e.CASES.update(CASES)
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
