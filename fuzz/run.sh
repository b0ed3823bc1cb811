#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) one after the other, each until it has
# executed RUNS inputs or SECONDS seconds have passed, and prints a table: target,
# executions, coverage (edges), findings. Needs the fuzz preset built:
#   cmake --preset fuzz && cmake --build --preset fuzz
# Usage: fuzz/run.sh [-t SECONDS] [-n RUNS] [target ...]   (defaults: 600 s, 1000000 runs)
# Per target: new inputs go to build/fuzz/fuzz/work/<target>/, findings (crash-, leak-,
# timeout-, oom- files) to build/fuzz/fuzz/findings/<target>/, the log to
# build/fuzz/fuzz/logs/<target>.log. Exit status 1 when anything was found.
set -uo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=600
RUNS=1000000
while getopts "t:n:" opt; do
  case $opt in
    t) SECONDS_PER_TARGET=$OPTARG ;;
    n) RUNS=$OPTARG ;;
    *) sed -n '2,10p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

BUILD=build/fuzz/fuzz
if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < <({ sed -n '/^set(NUV_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt;
                           grep 'list(APPEND NUV_FUZZ_TARGETS' fuzz/CMakeLists.txt; } |
                         sed 's/set(NUV_FUZZ_TARGETS//; s/list(APPEND NUV_FUZZ_TARGETS//; s/)//' |
                         tr ' ' '\n' | sed '/^$/d')
fi

# Scratch files on a memory file system where there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

printf '| %-18s | %12s | %8s | %8s |\n' target executions coverage findings
printf '|%s|%s|%s|%s|\n' "--------------------" "--------------" "----------" "----------"
status=0
for t in "${TARGETS[@]}"; do
  exe="$BUILD/fuzz_$t"
  if [ ! -x "$exe" ]; then
    printf '| %-18s | %12s | %8s | %8s |\n' "$t" "-" "-" "not built"
    status=1
    continue
  fi
  mkdir -p "$BUILD/work/$t" "$BUILD/findings/$t" "$BUILD/logs"
  log="$BUILD/logs/$t.log"
  dirs=("$BUILD/work/$t" "$BUILD/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  "$exe" -runs="$RUNS" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=64 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" \
    "${dirs[@]}" >"$log" 2>&1
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
  found=$(find "$BUILD/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
          -o -name 'oom-*' \) | wc -l)
  [ "$found" -gt 0 ] && status=1
  printf '| %-18s | %12s | %8s | %8s |\n' "$t" "${execs:-?}" "${cov:-?}" "$found"
done
exit $status
