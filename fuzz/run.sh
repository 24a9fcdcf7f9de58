#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and fuzzes each one's
# committed corpus, both targets at once, one process each:
#   loadfile_fuzzer  single steps of the rules and the load file (fuzz/corpus)
#   session_fuzzer   whole loading sessions against a model (fuzz/session_corpus)
#
#   fuzz/run.sh [SECONDS]       for SECONDS (default 60) from fresh seeds, which
#                               it prints: a developer's run (`make fuzz`)
#   fuzz/run.sh --ci [TARGET…]  CI's run (.ci/run): the fixed seeds and numbers
#                               of runs below, so that one commit tries the same
#                               inputs on a slow machine and a fast one; it
#                               prints the command that replays it
#
# Exits non-zero on any crash or violated property; the input that did it is
# kept in build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>-crash-...
#
# What a seed needs to give the same inputs again, and how CI gives it: one
# process per target (no -jobs, -workers or -fork); a number of runs, not a
# time; the seeds read in one order, by name (-seed_inputs: a corpus folder is
# read in the file system's order), into an empty corpus; no reloading of the
# corpus and no purging of the allocator's caches, both of which go by the
# clock (-reload=0, -purge_allocator_interval=-1); and the same memory layout,
# since the fuzzer learns from compared values, addresses among them: no
# address randomisation (setarch -R), and the same environment, arguments and
# working directory, whose size moves the stack. So each target runs in a
# folder of a fixed name with a fixed environment, the session fuzzer's Saves
# in a folder of a fixed name inside it (the messages name it); CI runs take
# turns at those folders. The binaries hold the path of the clone (the
# sanitizers name source files), so a clone elsewhere may try other inputs
# from the same seed; the input of a failure replays anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(loadfile_fuzzer session_fuzzer)
# CI's seeds and numbers of runs. Both targets at once, on the machine the
# team works on (15 cores, most of them busy) the loadfile fuzzer runs some
# 7000 inputs a second and the session fuzzer 700: about 50 s each, where
# the runs for a time took 60 s.
declare -A ci_seed=([loadfile_fuzzer]=1729 [session_fuzzer]=2718)
declare -A ci_runs=([loadfile_fuzzer]=350000 [session_fuzzer]=36000)

ci=false
seconds=60
if [ "${1:-}" = --ci ]; then
    ci=true
    shift
    [ $# -gt 0 ] && targets=("$@")
elif [ $# -gt 0 ]; then
    seconds=$1
fi
for target in "${targets[@]}"; do
    [ -n "${ci_seed[$target]:-}" ] || {
        echo "usage: $0 [SECONDS] | --ci [loadfile_fuzzer] [session_fuzzer]" >&2
        exit 2
    }
done

build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVELLE_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$build" --target "${targets[@]}" --parallel "$jobs"
binaries=$(cd "$build/fuzz" && pwd)
mkdir -p "$build/artifacts"

# Where the targets run, on a RAM disk where there is one, since the session
# fuzzer syncs every file it saves.
ram=/dev/shm
[ -d "$ram" ] && [ -w "$ram" ] || ram=/tmp
prefix=()
if $ci; then
    root=$ram/tarvelle-fuzz-ci
    exec 9>"$root.lock"
    if ! flock -n 9; then
        echo "Waiting for another CI fuzz run to leave $root"
        flock 9
    fi
    rm -rf "$root"
    mkdir "$root"
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        prefix=(setarch "$(uname -m)" -R)
    else
        echo "warning: setarch -R is refused here; addresses vary, so a replay may try other inputs" >&2
    fi
    environment=(env -i PATH=/usr/bin:/bin)
    echo "Fuzzing with fixed seeds and numbers of runs (logs: $build/<target>.log)"
else
    root=$(mktemp -d -p "$ram")
    environment=(env)
    echo "Fuzzing for ${seconds} s from fresh seeds (logs: $build/<target>.log)"
fi
# A fuzzer ended at its time limit may not clean up after itself.
trap 'rm -rf "$root"' EXIT

declare -A corpus=([loadfile_fuzzer]=fuzz/corpus [session_fuzzer]=fuzz/session_corpus)
declare -A pids
start=$(date +%s)
for target in "${targets[@]}"; do
    folder=$root/$target
    # The fuzzers add what they find to a corpus of their own (found/); the
    # committed seeds stay as they are.
    mkdir -p "$folder/seeds" "$folder/found" "$folder/artifacts"
    cp "${corpus[$target]}"/* "$folder/seeds/"
    ln -s "$binaries/$target" "$folder/$target"
    printf %s "$(cd "$folder" && find seeds -type f | LC_ALL=C sort | paste -sd,)" \
        >"$folder/seeds.list"
    if $ci; then
        limit=(-seed="${ci_seed[$target]}" -runs="${ci_runs[$target]}"
            -purge_allocator_interval=-1)
    else
        limit=(-seed="$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')" -max_total_time="$seconds")
    fi
    saves=()
    if [ "$target" = session_fuzzer ]; then
        mkdir "$folder/saves"
        saves=(TARVELLE_SESSION_FOLDER="$folder/saves")
    fi
    command=("${environment[@]}" "${saves[@]}" "${prefix[@]}"
        "./$target" "${limit[@]}" -reload=0 -max_len=4096 -timeout=10 -use_value_profile=1
        -print_final_stats=1 -artifact_prefix="artifacts/$target-" -seed_inputs=@seeds.list
        found)
    echo "$target: ${limit[*]}"
    if $ci; then
        echo "  replay: bash fuzz/run.sh --ci $target"
    else
        echo "  (a run for a time does not replay; a failing input is kept)"
    fi
    printf '  runs in %q:' "$folder" && printf ' %q' "${command[@]}" && echo
    (cd "$folder" && exec "${command[@]}") >"$build/$target.log" 2>&1 &
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${pids[$target]}" || status=$?
    log="$build/$target.log"
    find "$root/$target/artifacts" -type f -exec mv -t "$build/artifacts" {} +
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "$target FAILED (exit $status); the input is in $build/artifacts/" >&2
        failed=1
        continue
    fi
    echo "$target:"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 1 "$log"
    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' "$log"
done
elapsed=$(($(date +%s) - start))
[ "$failed" -eq 0 ] || exit 1
echo "fuzzing passed: ${elapsed} s, no crash, every property held"
