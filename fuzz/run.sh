#!/usr/bin/env bash
# Builds the libFuzzer target with clang in build-fuzz and fuzzes a copy of
# fuzz/corpus for a bounded time: fuzz/run.sh [SECONDS] (default 60). Exits
# non-zero on any crash or violated property; the input that did it is kept in
# build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/fuzz/loadfile_fuzzer build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELLE_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --target loadfile_fuzzer --parallel "$jobs"

# The fuzzer adds what it finds to its corpus; the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$build/artifacts"
cp fuzz/corpus/* "$work/corpus/"

log="$build/fuzz.log"
echo "Fuzzing for ${seconds} s (log: $log)"
status=0
start=$(date +%s)
"$build/fuzz/loadfile_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
    "$work/corpus" >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))

if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzing FAILED (exit $status) after ${elapsed} s; the input is in $build/artifacts/" >&2
    exit "$status"
fi
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 1 "$log"
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log"
echo "fuzzing passed: ${elapsed} s, no crash, every property held"
