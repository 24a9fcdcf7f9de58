#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and fuzzes a copy of
# each one's corpus for a bounded time, both at once: fuzz/run.sh [SECONDS]
# (default 60).
#   loadfile_fuzzer  the numeric rules and the load file's text (fuzz/corpus)
#   session_fuzzer   whole loading sessions against a model (fuzz/session_corpus)
# Exits non-zero on any crash or violated property; the input that did it is
# kept in build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELLE_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --target loadfile_fuzzer session_fuzzer --parallel "$jobs"

# The fuzzers add what they find to their corpus; the committed seeds stay as they are.
work=$(mktemp -d)
# The session fuzzer saves in TMPDIR; a fuzzer ended at its time limit may not
# clean up after itself, so it gets a folder of this run's own, on a RAM disk
# where there is one.
saves=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$saves"' EXIT
mkdir -p "$build/artifacts"
artifacts=$(cd "$build/artifacts" && pwd)

declare -A seeds=([loadfile_fuzzer]=fuzz/corpus [session_fuzzer]=fuzz/session_corpus)
declare -A pids
echo "Fuzzing for ${seconds} s (logs: $build/<target>.log)"
start=$(date +%s)
for target in loadfile_fuzzer session_fuzzer; do
    mkdir -p "$work/$target"
    cp "${seeds[$target]}"/* "$work/$target/"
    TMPDIR=$saves "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$work/$target" >"$build/$target.log" 2>&1 &
    pids[$target]=$!
done

failed=0
for target in loadfile_fuzzer session_fuzzer; do
    status=0
    wait "${pids[$target]}" || status=$?
    log="$build/$target.log"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "$target FAILED (exit $status); the input is in $build/artifacts/" >&2
        failed=1
        continue
    fi
    echo "$target:"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 1 "$log"
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log"
done
elapsed=$(($(date +%s) - start))
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing passed: ${elapsed} s, no crash, every property held"
