#!/usr/bin/env bash
# Measures bausatz on generated definition files of 1,000, 10,000 and
# 100,000 groups of 10 alternatives (one output file, no interactive mode)
# against `wc -l` on the same files, and the reading of the largest file
# alone. Prints one table.
#
# Usage: bench/run_bench.sh PATH_TO_BAUSATZ
# Environment: RUNS (runs per figure, default 5), GROUPS_LIST (default
# "1000 10000 100000").
#
# Every run is a process of its own without a controlling terminal, with
# standard input, output and error redirected (bench/measure.py); the time
# is the median wall time of the runs, the memory the largest peak resident
# set size. The read-only figure is a run of the program without /K: with no
# terminal the file menu reads Esc, so the run ends right after the
# definition file has been read into the store (start-up, reading, seeding
# and the menu's first draw; nothing is produced).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 PATH_TO_BAUSATZ" >&2
  exit 2
fi
bausatz=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
groups_list=${GROUPS_LIST:-"1000 10000 100000"}

work=$(mktemp -d "${TMPDIR:-/tmp}/bausatz-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

measure() { python3 "$here/measure.py" "$runs" "$work" "$@"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

printf '%-8s %9s %10s %10s %7s %10s %9s\n' groups "file MiB" "bausatz s" "wc -l s" ratio "peak MiB" "peak/file"
largest=""
for groups in $groups_list; do
  def="$work/defs_$groups.dat"
  python3 "$here/gen_defs.py" "$groups" "$def" bench.txt
  bytes=$(stat -c %s "$def")
  cat "$def" >/dev/null  # into the page cache for both contenders

  read -r t_wc _ < <(measure wc -l "$def")
  read -r t_bz rss_bz < <(measure "$bausatz" /K "$def")
  produced=$(wc -l <"$work/bench.txt")
  if [[ "$produced" -ne "$groups" ]]; then
    echo "bausatz wrote $produced lines for $groups groups" >&2
    exit 1
  fi
  ratio=$(awk -v a="$t_bz" -v b="$t_wc" 'BEGIN { printf "%.1f", a / b }')
  per_file=$(awk -v r="$rss_bz" -v f="$bytes" 'BEGIN { printf "%.2f", r * 1024 / f }')
  printf '%-8s %9s %10s %10s %7s %10s %9s\n' "$groups" "$(mib $((bytes / 1024)))" "$t_bz" "$t_wc" "$ratio" \
    "$(mib "$rss_bz")" "$per_file"
  largest=$def
  largest_groups=$groups
  largest_bytes=$bytes
done

read -r t_read rss_read < <(measure "$bausatz" "$largest")
echo
printf 'read only (%s groups, program run ended at the menu): %s s, peak %s MiB (%.2f x file)\n' \
  "$largest_groups" "$t_read" "$(mib "$rss_read")" "$(awk -v r="$rss_read" -v f="$largest_bytes" 'BEGIN { print r * 1024 / f }')"
echo "median of $runs runs each; peak = largest peak resident set size of the runs"
