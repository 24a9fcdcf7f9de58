#!/usr/bin/env bash
# Line coverage of the core (model/ and output/) from the fuzz corpora alone:
# builds both corpus replays with clang's source-based coverage in
# build-coverage, replays fuzz/corpus and fuzz/session_corpus, and prints
# llvm-cov's report and every line that no seed reached.
#   fuzz/coverage.sh            (make fuzz-coverage)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${COVERAGE_BUILD_DIR:-build-coverage}
jobs=${JOBS:-$(nproc)}
flags="-fprofile-instr-generate -fcoverage-mapping"

# The profile format belongs to the compiler's version: llvm-profdata and
# llvm-cov of the clang that builds (14 on Debian 12, 19 on Debian 13).
clang_version=$(clang -dumpversion)
llvm_tool() { # name
    command -v "$1-${clang_version%%.*}" || command -v "$1" ||
        { echo "no $1 for clang $clang_version (tools/setup.sh test installs it)" >&2 && exit 1; }
}
profdata=$(llvm_tool llvm-profdata)
cov=$(llvm_tool llvm-cov)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" --target loadfile_fuzz_replay session_fuzz_replay --parallel "$jobs"

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
LLVM_PROFILE_FILE="$profiles/loadfile.profraw" "$build/fuzz/loadfile_fuzz_replay" fuzz/corpus \
    2>/dev/null
LLVM_PROFILE_FILE="$profiles/session.profraw" "$build/fuzz/session_fuzz_replay" \
    fuzz/session_corpus 2>/dev/null
"$profdata" merge -sparse "$profiles"/*.profraw -o "$profiles/corpus.profdata"

# The other system's layer is not built here.
sources=(model/*.cpp $(ls output/*.cpp | grep -v platform_windows))
objects=("$build/fuzz/loadfile_fuzz_replay" -object "$build/fuzz/session_fuzz_replay")
"$cov" report "${objects[@]}" -instr-profile="$profiles/corpus.profdata" "${sources[@]}"

echo
echo "Lines no seed reached:"
"$cov" show "${objects[@]}" -instr-profile="$profiles/corpus.profdata" \
    -show-line-counts "${sources[@]}" \
    | awk '/^\/.*:$/ { file = $0; sub(/:$/, "", file); sub(".*/(model|output)/", "&", file) }
           /^ +[0-9]+\| +0\|/ { split($0, part, "|"); sub(/^ +/, "", part[1]);
                                 text = $0; sub(/^[^|]*\|[^|]*\|/, "", text);
                                 print file ":" part[1] ":" text }'
