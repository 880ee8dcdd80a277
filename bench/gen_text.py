#!/usr/bin/env python3
"""Writes a definition file of GROUPS groups of 10 alternatives each for one
output file, no interactive modes, each alternative three text lines of
about 45 characters.

A few fixed "_!" blocks stand before the first group (an address, a date
line, a salutation); after each group a one-line "_!" block closes it, so
that the next "_?" starts a new group. Lines end in CR LF.

Workload A: plain text lines. Workload B: the same, but every text line
holds a % that names no placeholder ("100 % sicher", "5 %-Punkte"), so
that every line has to be looked at for a placeholder. Workload U: the
text of A written in UTF-8 instead of code page 437 (a UTF-8 run).

Usage: gen_text.py A|B|U GROUPS OUTPUT_PATH [OUTPUT_FILE_NAME]
"""
import sys

WORDS = ("Angebot Auftrag Beratung Betrieb Dank Entwurf Ergebnis Frage Gespräch Hinweis "
         "Kosten Lieferung Meinung Nachricht Planung Preis Rechnung Sitzung Termin Vorschlag").split()
PERCENT = ("zu 100 % sicher", "um 5 %-Punkte", "mit 20 % Rabatt", "bei 3,5 % Zins")
FIXED = ("Firma Muster & Söhne", "Postfach 12 34", "12345 Musterstadt", "", "Sehr geehrte Damen und Herren,")


def text_line(workload, g, a, n):
    w = [WORDS[(g * 7 + a * 3 + n + k) % len(WORDS)] for k in range(3)]
    if workload == "B":
        line = f"{w[0]} {PERCENT[(g + a + n) % len(PERCENT)]} {w[1]}, Nr. {g:07d}/{a}{n}"
    else:
        line = f"Zum {w[0]} und {w[1]}: Gruppe {g:07d}/{a}{n}"
    return line.ljust(45, ".")


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("A", "B", "U"):
        sys.exit(__doc__)
    workload = sys.argv[1]
    encoding = "utf-8" if workload == "U" else "cp437"
    groups = int(sys.argv[2])
    path = sys.argv[3]
    target = sys.argv[4] if len(sys.argv) == 5 else "bench.txt"
    with open(path, "wb") as out:
        out.write(f"{target} b Benchmark\r\n".encode(encoding))
        for line in FIXED:
            out.write(f"_!\r\n{line}\r\n".encode(encoding))
        chunk = []
        for g in range(groups):
            for a in range(10):
                marker = "_?" if a == 0 else f"_? &{a + 1}"
                lines = "".join(text_line(workload, g, a, n) + "\r\n" for n in range(3))
                chunk.append(f"{marker}\r\n{lines}")
            chunk.append(f"_!\r\nEnde der Gruppe {g:07d}\r\n")
            if len(chunk) >= 11000:
                out.write("".join(chunk).encode(encoding))
                chunk.clear()
        out.write("".join(chunk).encode(encoding))


if __name__ == "__main__":
    main()
