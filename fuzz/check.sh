#!/usr/bin/env bash
# Runs every fuzz target over its committed corpus, then fuzzes it briefly; any finding fails.
# Usage: fuzz/check.sh <fuzz build folder> [seconds of fuzzing per target, default 10]
# The committed corpus is only read: new inputs and findings go to a scratch folder, which is
# kept (and named) when a target fails.
set -euo pipefail
build=$(realpath "${1:?build folder}")
cd "$(dirname "$0")"
seconds=${2:-10}
scratch=$(mktemp -d)
# Files the targets write go to memory: on disk they cost most of the speed.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/../tests/sanitizers/lsan.supp:print_suppressions=0
failed=()
for corpus in corpus/*/; do
  target=$(basename "$corpus")
  dict=()
  for d in "dict/$target.dict" "dict/${target%%_*}.dict"; do
    [ -f "$d" ] && { dict=("-dict=$d"); break; }
  done
  mkdir -p "$scratch/$target"
  echo "== fuzz_$target"
  if ! "$build/fuzz/fuzz_$target" -runs=0 -timeout=10 -artifact_prefix="$scratch/$target/" \
         "$corpus" > "$scratch/$target.log" 2>&1 ||
     ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
         -artifact_prefix="$scratch/$target/" ${dict[@]+"${dict[@]}"} "$scratch/$target" "$corpus" \
         >> "$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    failed+=("$target")
  else
    # The coverage of the last report and the number of runs.
    { grep -E '^#[0-9]+' "$scratch/$target.log" | tail -n 1; tail -n 1 "$scratch/$target.log"; } || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs and logs in $scratch)" >&2
  exit 1
fi
rm -rf "$scratch"
