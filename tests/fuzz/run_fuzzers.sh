#!/bin/sh
# Runs every fuzz target built in the given build directory for
# FUZZ_SECONDS seconds each, all targets at once (one process each),
# starting from its seed corpus in tests/fuzz/corpus/<target>/. The corpus
# grows in a scratch copy, so the seeds in the repository stay small. Each
# target's log is printed when all are done. Fails when a target finds a
# fault; the input that shows it is kept in BUILD_DIR/fuzz-findings/.
set -eu

build=${1:?usage: run_fuzzers.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-60}
max_len=${FUZZ_MAX_LEN:-8192}  # room for inputs that use up a small memory budget
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/bausatz-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

targets=""
for source in "$here"/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  target=$(basename "$source" .cpp)
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "run_fuzzers.sh: $target is not built in $build" >&2
    exit 1
  fi
  corpus="$scratch/$target"
  mkdir -p "$corpus" "$scratch/artifacts-$target"
  if [ -d "$here/corpus/$target" ]; then
    cp -R "$here/corpus/$target/." "$corpus/"
  fi
  echo "== $target for $seconds s"
  (
    if "$binary" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
         -artifact_prefix="$scratch/artifacts-$target/" "$corpus" >"$scratch/$target.log" 2>&1; then
      echo 0 >"$scratch/$target.status"
    else
      echo 1 >"$scratch/$target.status"
    fi
  ) &
  targets="$targets $target"
done
wait

found=0
for target in $targets; do
  echo "== $target"
  tail -n 20 "$scratch/$target.log"
  if [ "$(cat "$scratch/$target.status")" != 0 ]; then
    echo "run_fuzzers.sh: $target found a fault; the input:" >&2
    mkdir -p "$build/fuzz-findings"
    cp "$scratch/artifacts-$target/"* "$build/fuzz-findings/" 2>/dev/null || true
    ls -l "$build/fuzz-findings" >&2
    found=1
  fi
done
exit $found
