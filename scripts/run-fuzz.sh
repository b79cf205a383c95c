#!/usr/bin/env bash
# Runs each libFuzzer program of a fuzz build for a while, starting from its seed corpus in
# fuzz/corpus/<name>/ (left as it is; new inputs go to a corpus in the build folder). The
# first crash, leak or failed check ends the run with an error and leaves the input in
# <build>/fuzz-artifacts/, to be added to the seed corpus once it is mended.
set -euo pipefail
mkdir -p "$1/fuzz-artifacts"
build="$(cd "$1" && pwd)"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
artifacts="$build/fuzz-artifacts"
# The targets write and sync small files all the time: a memory file system keeps that quick.
tmp="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp=/dev/shm; fi
for program in "$build"/bin/fuzz_*; do
  name="$(basename "$program")"
  name="${name#fuzz_}"
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  echo "== fuzz_$name for ${seconds} s"
  # The programs find the device library beside them.
  (cd "$build/bin" && TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen ./"fuzz_$name" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "$work" "$root/fuzz/corpus/$name")
done
