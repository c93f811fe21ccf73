#!/usr/bin/env bash
# The soak run behind `make soak`: the driver, created through COM, streaming on simulated
# devices under faults and an awkward host for a given time (default 10 minutes); see
# tests/soak/soak_main.cpp. Under the sanitizer presets the sanitizer's report ends the run.
#   scripts/soak.sh [--preset native|asan|tsan] [--seconds S] [--seed N] [--trace] ...
# Further options go to corvanta-soak.
set -euo pipefail
case "${1:-}" in --help | -h) exec "$(dirname "$0")/opening-comment.sh" "$0" ;; esac
cd "$(dirname "$0")/.."
preset=native
seconds=600
seed=1
args=()
while [ $# -gt 0 ]; do
  case "$1" in
  --preset) preset=$2; shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --seed) seed=$2; shift 2 ;;
  *) args+=("$1"); shift ;;
  esac
done
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target corvanta corvanta-soak
hang=60
case "$preset" in
asan) export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1; hang=180 ;;
tsan) export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1; hang=180 ;;
esac
exec "build/$preset/tests/soak/corvanta-soak" --driver "build/$preset/driver/corvanta.dll" \
  --seconds "$seconds" --seed "$seed" --hang-seconds "$hang" "${args[@]}"
