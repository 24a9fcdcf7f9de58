# Sourced by the scripts that run the program under X servers of their own
# (tools/weston-check.sh, tools/wm-check.sh, tests/atspi-session.sh): a
# scratch folder in $work, removed at exit together with every process listed
# in pids; a wait for a condition; and an Xvfb on a display number it picks
# itself, so that no other server is disturbed. KEEP_WORK keeps the folder.
work=$(mktemp -d)
pids=()
scratch_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # A session service may still be writing its settings as it ends.
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap scratch_cleanup EXIT

# Waits up to ten seconds for a command to succeed.
eventually() {
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# start_xvfb WIDTHxHEIGHT: a new Xvfb of that size, its log in $work/xvfb.log;
# sets xvfb_display (":N"), or returns 1 when the server did not start.
start_xvfb() {
    rm -f "$work/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/xvfb.display" 2>"$work/xvfb.log" &
    pids+=($!)
    eventually test -s "$work/xvfb.display" || return 1
    xvfb_display=:$(cat "$work/xvfb.display")
}
