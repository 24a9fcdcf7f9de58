#!/usr/bin/env bash
# Shows that `make run` needs no package outside the "run" group of
# tools/setup.sh: it builds the program as `make run` does into a scratch
# folder under strace, finds the Debian package of every file the build opened
# or ran, and fails if one of them is neither in the run group, nor pulled in by
# it, nor a package every Debian system has (priority required or important).
# Also lists what setup.sh would install on a machine that has only the run
# group, from a copy of dpkg's status that leaves the test group out.
# Usage: tools/check-run-packages.sh   (as any user; needs strace, which
# `tools/setup.sh test` installs; takes about a minute)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v strace >/dev/null || { echo "needs strace: bash tools/setup.sh test installs it" >&2 && exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_group=$(bash tools/setup.sh --list run)
test_group=$(bash tools/setup.sh --list test)

# A machine with the run group but none of the test group: setup.sh run finds
# nothing to do there, setup.sh test names the test group.
# dpkg-query needs only the status file; dpkg's lock files are root's alone.
mkdir -p "$work/dpkg/updates" "$work/dpkg/info"
cp /var/lib/dpkg/status "$work/dpkg/"
for package in $test_group; do
    awk -v name="$package" 'BEGIN { RS = ""; ORS = "\n\n" }
        { split($0, lines, "\n"); if (lines[1] != "Package: " name) print }' \
        "$work/dpkg/status" >"$work/status" && mv "$work/status" "$work/dpkg/status"
done
echo "without the test group, setup.sh run:  $(DPKG_ADMINDIR=$work/dpkg bash tools/setup.sh --dry-run run)"
echo "without the test group, setup.sh test: $(DPKG_ADMINDIR=$work/dpkg bash tools/setup.sh --dry-run test)"

# The program's build as `make run` does it on a fresh clone.
strace -f -qq -e trace=openat,execve -o "$work/trace" \
    bash -c "cmake -S . -B '$work/build' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null &&
             cmake --build '$work/build' --target tarvelle-loader --parallel ${JOBS:-6} >/dev/null"
# Files read because they happen to be there say nothing: pkg-config reads every
# .pc file while it looks for one, ld loads every plugin in bfd-plugins, and the
# C library reads locale.alias when some package installed it.
grep -v ENOENT "$work/trace" | grep -o '"/usr/[^"]*"' | tr -d '"' |
    grep -v -E '/pkgconfig/.*\.pc$|/bfd-plugins/|/locale\.alias$' | sort -u >"$work/files"
{ xargs -a "$work/files" -d '\n' realpath -e 2>/dev/null || true; } | sort -u >"$work/real"
# Files only: a folder such as /usr/lib/x86_64-linux-gnu/cmake belongs to many packages.
cat "$work/files" "$work/real" | sort -u | while read -r file; do if [ -f "$file" ]; then echo "$file"; fi; done |
    { xargs -d '\n' dpkg -S 2>/dev/null || true; } | grep -v '^diversion by ' |
    cut -d: -f1 | tr ',' '\n' | sed 's/^ *//' | sort -u >"$work/used"

# shellcheck disable=SC2086
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $run_group 2>/dev/null |
    grep -v '^ ' | sed 's/:amd64$//' | sort -u >"$work/pulled"
dpkg-query -W -f='${Package} ${Priority}\n' | awk '$2 == "required" || $2 == "important" { print $1 }' |
    sort -u >"$work/base"

outside=$(sort -u "$work/pulled" "$work/base" | comm -23 "$work/used" -)
echo "packages the program's build used: $(wc -l <"$work/used")"
if [ -n "$outside" ]; then
    echo "used but outside the run group and what it pulls in:" $outside
    exit 1
fi
echo "every one of them is in the run group, pulled in by it, or part of every Debian system"
if grep -q -E 'gtest|benchmark|clang|Xvfb|xdotool' "$work/files"; then
    echo "the build touched a test tool" >&2
    exit 1
fi
