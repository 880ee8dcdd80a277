#!/usr/bin/env python3
"""The bench of `make bench`: bausatz against the simplest programs that
read the same bytes, and the costs that do not depend on the file's size.

1. Workloads P (bench/gen_defs.py: ~40 bytes per alternative), A and B
   (bench/gen_text.py: three lines of ~45 characters per alternative; in B
   every line holds a % that names no placeholder; U: the text of A in
   UTF-8, a UTF-8 run) at each size of
   GROUPS_LIST groups of 10 alternatives. `bausatz /K FILE`, `wc -l FILE`
   and `cat FILE` take turns (A B C A B C ...), RUNS times each; the table
   gives the medians of the whole-process wall times, their ratios, and the
   median peak resident set size of bausatz against the file's size.
2. Start-up: `bausatz /?` and `/bin/true` taking turns, STARTS times each.
3. One search key over a group of 100,000 alternatives (bench/search_bench,
   on the in-memory screen), the median of its runs, in a CP437 and in a
   UTF-8 run.
4. A /K run that creates MANY_FILES output files in an empty directory.

Every run is a process of its own in a new session (no controlling
terminal), standard input from /dev/null, output and errors to /dev/null.
Each bausatz run writes its output file anew: the file of the run before
is removed first, since replacing an existing file also flushes its new
contents to the disk before the rename.
Wall times are taken around the spawn and the wait. In the workloads every
contender runs under /usr/bin/time, which gives bausatz's peak memory
("%M"), so that each time holds the same small extra start; the start-up
figures spawn both programs directly.

Usage: bench.py PATH_TO_BAUSATZ [PATH_TO_SEARCH_BENCH]
Environment: RUNS (default 5), GROUPS_LIST (default "10000 100000"),
STARTS (default 300), MANY_FILES (default 70000), MANY_RUNS (default 3).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIME = "/usr/bin/time"


def spawn(argv, cwd, peak_file=None):
    """Runs argv to its end; gives the wall time in seconds."""
    if peak_file is not None:
        argv = [TIME, "-f", "%M", "-o", peak_file] + argv
    null_in = os.open(os.devnull, os.O_RDONLY)
    null_out = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null_in, 0), (os.POSIX_SPAWN_DUP2, null_out, 1),
               (os.POSIX_SPAWN_DUP2, null_out, 2)]
    here = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions, setsid=True)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(here)
        os.close(null_in)
        os.close(null_out)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(argv)} exited with {code}")
    return elapsed


def peak_kib(peak_file):
    with open(peak_file) as f:
        return int(f.read().split()[-1])


def taking_turns(commands, runs, cwd, timed=False, fresh=None):
    """Runs the commands in turn, runs times; the median times, and the
    median peak (KiB) of the first command. With timed, every command runs
    under /usr/bin/time, so that each time holds the same extra start.
    fresh: a file removed before each run of the first command, so that
    every run writes it anew (as a first run in a directory does)."""
    times = [[] for _ in commands]
    peaks = []
    peak_file = os.path.join(cwd, ".peak")
    for _ in range(runs):
        for i, argv in enumerate(commands):
            if i == 0 and fresh is not None and os.path.exists(fresh):
                os.unlink(fresh)
            times[i].append(spawn(argv, cwd, peak_file if timed else None))
            if timed and i == 0:
                peaks.append(peak_kib(peak_file))
    medians = [statistics.median(t) for t in times]
    return medians, (statistics.median(peaks) if peaks else None)


def workloads(bausatz, work, runs, groups_list):
    rows = []
    for workload in ("P", "A", "B", "U"):
        for groups in groups_list:
            path = os.path.join(work, f"{workload}_{groups}.dat")
            if workload == "P":
                subprocess.run([sys.executable, os.path.join(HERE, "gen_defs.py"), str(groups), path], check=True)
            else:
                subprocess.run([sys.executable, os.path.join(HERE, "gen_text.py"), workload, str(groups), path],
                               check=True)
            size = os.path.getsize(path)
            with open(path, "rb") as f:  # into the page cache for every contender
                while f.read(1 << 24):
                    pass
            produced = os.path.join(work, "bench.txt")
            (t_bz, t_wc, t_cat), peak = taking_turns(
                [[bausatz, "/K", path], ["/usr/bin/wc", "-l", path], ["/bin/cat", path]], runs, work, timed=True,
                fresh=produced)
            if not os.path.exists(produced) or os.path.getsize(produced) == 0:
                sys.exit(f"bausatz produced nothing for {path}")
            os.unlink(produced)
            os.unlink(path)
            rows.append((workload, groups, size, t_bz, t_wc, t_cat, peak))
            print(f"  {workload} {groups:>7}: bausatz {t_bz:.3f} s, wc -l {t_wc:.3f} s, cat {t_cat:.3f} s",
                  file=sys.stderr)
    return rows


def start_up(bausatz, work, starts):
    (t_true, t_help), _ = taking_turns([["/bin/true"], [bausatz, "/?"]], starts, work)
    return t_true, t_help


def many_files(bausatz, work, count, runs):
    definition = os.path.join(work, "viele.dat")
    with open(definition, "wb") as out:
        out.write("".join(f"datei{i:06d}.txt\r\n" for i in range(count)).encode("ascii"))
        out.write(b"_!\r\nText\r\n")
    times = []
    for _ in range(runs):
        target = tempfile.mkdtemp(dir=work)
        times.append(spawn([bausatz, "/K", definition], target))
        made = len(os.listdir(target))
        shutil.rmtree(target)
        if made != count:
            sys.exit(f"bausatz made {made} of {count} files")
    os.unlink(definition)
    return statistics.median(times)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    bausatz = os.path.realpath(sys.argv[1])
    search_bench = os.path.realpath(sys.argv[2]) if len(sys.argv) == 3 else None
    runs = int(os.environ.get("RUNS", "5"))
    groups_list = [int(g) for g in os.environ.get("GROUPS_LIST", "10000 100000").split()]
    starts = int(os.environ.get("STARTS", "300"))
    count = int(os.environ.get("MANY_FILES", "70000"))
    many_runs = int(os.environ.get("MANY_RUNS", "3"))

    # The C locale: the ASCII workloads P, A and B are CP437 runs whatever
    # the caller's locale (a UTF-8 one would make them UTF-8 runs); U is
    # UTF-8 by its bytes.
    os.environ["LC_ALL"] = "C"
    work = tempfile.mkdtemp(prefix="bausatz-bench-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        rows = workloads(bausatz, work, runs, groups_list)
        t_true, t_help = start_up(bausatz, work, starts)
        t_search = {}
        if search_bench is not None:
            for encoding in ("cp437", "utf8"):
                out = subprocess.run([search_bench, "100000", str(runs), encoding], capture_output=True, text=True,
                                     cwd=work)
                if out.returncode != 0:
                    print(f"search_bench {encoding}: {out.stderr.strip()}", file=sys.stderr)
                    continue
                t_search[encoding] = float(out.stdout.split()[-1])
        t_many = many_files(bausatz, work, count, many_runs) if count > 0 else None
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{os.cpu_count()} cores; medians of {runs} runs taking turns (bausatz /K, wc -l, cat)")
    print()
    print("| Workload | Groups | File | bausatz /K | wc -l | cat | ÷ wc -l | ÷ cat | Peak memory | Peak ÷ file |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for workload, groups, size, t_bz, t_wc, t_cat, peak in rows:
        print(f"| {workload} | {groups:,} | {size / 2**20:.1f} MiB | {t_bz * 1000:.0f} ms | {t_wc * 1000:.1f} ms "
              f"| {t_cat * 1000:.1f} ms | {t_bz / t_wc:.1f} | {t_bz / t_cat:.1f} | {peak / 1024:.1f} MiB "
              f"| {peak * 1024 / size:.2f} |")
    print()
    print(f"Start-up: bausatz /? {t_help * 1000:.2f} ms, /bin/true {t_true * 1000:.2f} ms, "
          f"ratio {t_help / t_true:.2f} (medians of {starts} starts each, taking turns)")
    for encoding, name in (("cp437", "CP437"), ("utf8", "UTF-8")):
        if encoding in t_search:
            print(f"One search key over 100,000 alternatives in a {name} run: {t_search[encoding]:.2f} ms "
                  f"(median of {runs} runs)")
    if t_many is not None:
        print(f"/K with {count:,} output files in an empty directory: {t_many:.2f} s (median of {many_runs} runs)")


if __name__ == "__main__":
    main()
