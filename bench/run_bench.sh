#!/usr/bin/env bash
# The bench of `make bench` (bench/bench.py says what it measures).
# Usage: bench/run_bench.sh PATH_TO_BAUSATZ [PATH_TO_SEARCH_BENCH]
# Environment: RUNS, GROUPS_LIST, STARTS, MANY_FILES, MANY_RUNS.
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 PATH_TO_BAUSATZ [PATH_TO_SEARCH_BENCH]" >&2
  exit 2
fi
exec python3 "$(dirname "$0")/bench.py" "$@"
