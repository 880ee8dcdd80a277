#!/usr/bin/env python3
"""Runs a command several times, each in a session of its own (no
controlling terminal) with standard input from /dev/null and standard output
and error to /dev/null, and prints the median wall time in seconds and the
largest peak resident set size in KiB of the runs, separated by a space.

The peak comes from /usr/bin/time ("Maximum resident set size"): the rusage
of a child forked from this script would also count the script's own pages
from before the exec. Without /usr/bin/time the child's rusage is taken.

Usage: measure.py RUNS WORKDIR COMMAND [ARG...]
The run fails (exit 1) when the command exits with a code other than 0.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def run_once(workdir, argv):
    with tempfile.NamedTemporaryFile("r") as peak, open(os.devnull, "rb") as null_in, \
            open(os.devnull, "wb") as null_out:
        wrapped = [TIME, "-f", "%M", "-o", peak.name] + argv if os.path.exists(TIME) else argv
        start = time.perf_counter()
        child = subprocess.Popen(wrapped, cwd=workdir, stdin=null_in, stdout=null_out, stderr=null_out,
                                 start_new_session=True)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{argv[0]} exited with {child.returncode}")
        reported = peak.read().split()
        kib = int(reported[-1]) if wrapped is not argv and reported else usage.ru_maxrss
    return elapsed, kib


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    workdir = sys.argv[2]
    argv = sys.argv[3:]
    times, peaks = [], []
    for _ in range(runs):
        t, rss = run_once(workdir, argv)
        times.append(t)
        peaks.append(rss)
    print(f"{statistics.median(times):.4f} {max(peaks)}")


if __name__ == "__main__":
    main()
