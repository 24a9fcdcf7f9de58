# What the package tests share, sourced by them: a scratch folder removed at
# exit with the program they started, and checks that go on after a failure
# (`fail`) or end the test (`stop`); `finish` ends it with the count.
work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
stop() {
    echo "FAIL: $*" >&2
    exit 1
}
finish() {
    [ "$failures" -eq 0 ] || stop "$failures check(s) failed"
}
