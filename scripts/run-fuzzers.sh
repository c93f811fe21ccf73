#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build.
#
#   run-fuzzers.sh BUILD_DIR [SECONDS]
#     every target for SECONDS (default 20) from a copy of its seed corpus in
#     fuzz/corpus/<target>; the run adds nothing to the tree.
#
#   run-fuzzers.sh --campaign [--runs N | --seconds S] [--report FILE] [--no-merge] BUILD_DIR [TARGET...]
#     a campaign: each target (default: all) for N executions (default 1000000) or S seconds,
#     from its corpus; then the corpus and everything the run found are merged and minimised
#     back into fuzz/corpus/<target> (libFuzzer's -merge=1); with --no-merge the corpus stays
#     as it is (a measurement of the rates). Prints a table per target:
#     executions, executions a second (wall clock, and per second of CPU time, the rate on
#     one core), coverage (libFuzzer's cov and ft), corpus files and findings. Findings are
#     kept in fuzz/findings/<target>/ (not tracked); any finding fails the campaign.
set -euo pipefail
case "${1:-}" in --help | -h) exec "$(dirname "$0")/opening-comment.sh" "$0" ;; esac
root="$(cd "$(dirname "$0")/.." && pwd)"

campaign=0
runs=1000000
seconds=""
report=""
merge=1
if [ "${1:-}" = "--campaign" ]; then
  campaign=1
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; seconds=""; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --report) report=$2; shift 2 ;;
    --no-merge) merge=0; shift ;;
    *) break ;;
    esac
  done
fi
build_dir=${1:?fuzz build directory}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$campaign" -eq 0 ]; then
  seconds=${1:-20}
  status=0
  for target in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    mkdir -p "$work/$name"
    if [ -d "$root/fuzz/corpus/$name" ]; then
      cp -r "$root/fuzz/corpus/$name/." "$work/$name/"
    fi
    echo "fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work/" \
        "$work/$name" 2>"$work/$name.log"; then
      tail -n 40 "$work/$name.log"
      echo "fuzz: $name FAILED"
      status=1
    else
      grep -E '^Done|#[0-9]+.*DONE' "$work/$name.log" | tail -n 1 || true
    fi
  done
  exit $status
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for target in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$target" ] && targets+=("$(basename "$target")")
  done
fi
limit=(-runs="$runs")
[ -n "$seconds" ] && limit=(-max_total_time="$seconds")

table="| target | executions | exec/s | exec/s per CPU | cov | ft | corpus files | findings |
|---|---:|---:|---:|---:|---:|---:|---:|"
status=0
for name in "${targets[@]}"; do
  target="$build_dir/fuzz/$name"
  corpus="$root/fuzz/corpus/$name"
  findings="$root/fuzz/findings/$name"
  mkdir -p "$work/$name/found" "$work/$name/artifacts" "$corpus"
  if [ -n "$seconds" ]; then length="${seconds}s"; else length="$runs runs"; fi
  echo "fuzz campaign: $name ($length)" >&2
  # The corpus stays as it is while the target runs: what it finds goes to a folder of the
  # campaign's own, and both are merged at the end. Wall clock and CPU seconds (user and
  # system) of the run:
  TIMEFORMAT='%R %U %S'
  { time "$target" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" \
    "$work/$name/found" "$corpus" >"$work/$name.log" 2>&1 || true; } 2>"$work/$name.time"
  read -r wall user system <"$work/$name.time"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
  executions=${executions:-0}
  last=$(grep -E '^#[0-9]+' "$work/$name.log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  found=$(find "$work/$name/artifacts" -type f | wc -l)
  if [ "$found" -gt 0 ]; then
    mkdir -p "$findings"
    cp "$work/$name/artifacts/"* "$findings/"
    grep -E 'ERROR|SUMMARY|runtime error' "$work/$name.log" | head -n 5 >&2 || true
    status=1
  fi
  if [ "$merge" -eq 1 ]; then
    mkdir -p "$work/$name/merged"
    "$target" -merge=1 "$work/$name/merged" "$corpus" "$work/$name/found" >"$work/$name.merge.log" 2>&1
    # The merge names files by the SHA-1 of their contents and drops the inputs that add no
    # coverage. Named seeds stay under their names, also those the merge dropped: each one
    # is a case someone chose to keep.
    for seed in "$corpus"/*; do
      [ -f "$seed" ] || continue
      hash=$(sha1sum "$seed" | cut -d' ' -f1)
      if [ "$hash" != "$(basename "$seed")" ]; then
        rm -f "$work/$name/merged/$hash"
        cp "$seed" "$work/$name/merged/"
      fi
    done
    find "$corpus" -type f -delete
    cp -r "$work/$name/merged/." "$corpus/"
  fi
  files=$(find "$corpus" -type f | wc -l)
  rates=$(awk -v n="$executions" -v w="$wall" -v u="$user" -v s="$system" \
    'BEGIN { printf "%.0f | %.0f", (w > 0 ? n / w : 0), (u + s > 0 ? n / (u + s) : 0) }')
  row="| $name | $executions | $rates | ${cov:-?} | ${ft:-?} | $files | $found |"
  # Each row as soon as its target is done: a long campaign shows its progress.
  echo "$row" >&2
  table+="
$row"
done
echo "$table"
[ -n "$report" ] && echo "$table" >"$report"
exit $status
