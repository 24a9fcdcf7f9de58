# Sourced by the scripts that run the program under X servers of their own
# (tools/weston-check.sh, tools/wm-check.sh, tests/atspi-session.sh,
# tools/screenshots.sh): a scratch folder in $work, removed at exit together
# with every process listed in pids (end_pids ends them sooner); a wait for
# a condition; a query of the
# window tree that survives a window going while it is read; and an Xvfb on a
# display number it picks itself, so that no other server is disturbed.
# KEEP_WORK keeps the folder.
#
# Run as a command, it runs one in an Xvfb of its own with DISPLAY set, and
# exits as that command does:
#   bash tools/x11-scratch.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]
work=$(mktemp -d)
pids=()
# Ends every process in pids, the last started first (a window manager before
# its X server: fluxbox, its server gone first, never ends), and waits for
# them; one still there five seconds after its SIGTERM is killed.
end_pids() {
    local i pid state
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do
            state=$(ps -o stat= -p "$pid" 2>/dev/null) && [[ $state != Z* ]] || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
scratch_cleanup() {
    end_pids
    wait 2>/dev/null || true
    # A session service may still be writing its settings as it ends.
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap scratch_cleanup EXIT

# fail MESSAGE: one FAIL line, then the ends of the program's and weston's
# logs where the check keeps them in the scratch folder; ends the check. A
# check with more to say defines its own after sourcing this file.
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/program.log" ] && tail -20 "$work/program.log" >&2
    [ -f "$work/weston.log" ] && tail -5 "$work/weston.log" >&2
    exit 1
}

# Waits for a command to succeed, asking again and again; the limit (60 s,
# X11_WAIT_SECONDS) is there only so that a condition that never comes fails
# with its name rather than at the test's time-out: a loaded machine answers
# late, never wrongly.
eventually() {
    local deadline=$((SECONDS + ${X11_WAIT_SECONDS:-60}))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The window tree of DISPLAY as xwininfo -root -tree prints it. A window that
# goes while the tree is read makes xwininfo fail (BadWindow); the tree is
# then read again.
x11_tree() {
    local tree
    for _ in $(seq 50); do
        tree=$(xwininfo -root -tree 2>/dev/null) && { printf '%s\n' "$tree"; return 0; }
    done
    return 1
}

# Display numbers belong to the whole machine, and the servers that pick one
# themselves (Xvfb's -displayfd, weston's XWayland) can take the same number
# when they start at once: one takes a lock file the other has created and
# not yet written. Every server these scripts start is started holding this
# lock, until its display answers.
x11_display_lock() {
    local lock=/tmp/.tarvelle-x11-displays.lock
    # Made by whoever comes first, for every user; read-only is enough to lock.
    if [ -w "$lock" ] || [ ! -e "$lock" ]; then
        exec {x11_lock_fd}>>"$lock"
        chmod a+rw "$lock" 2>/dev/null || true
    else
        exec {x11_lock_fd}<"$lock"
    fi
    flock "$x11_lock_fd"
}
x11_display_unlock() {
    flock -u "$x11_lock_fd"
    exec {x11_lock_fd}>&-
}

# Whether the X server on display $1 answers a client.
x11_answers() {
    if command -v xdpyinfo >/dev/null; then
        DISPLAY=$1 xdpyinfo >/dev/null 2>&1
    elif command -v xdotool >/dev/null; then
        DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1
    fi
}

# start_xvfb WIDTHxHEIGHT [XVFB ARGUMENTS...]: a new Xvfb of that size, its
# log in $work/xvfb.log; sets xvfb_display (":N") and xvfb_pid once the server
# answers a client, or returns 1 when the server did not start.
start_xvfb() {
    local size=$1 answer=1
    shift
    rm -f "$work/xvfb.display"
    x11_display_lock
    # The lock stays with this shell, not with the server. No reset when the
    # last client leaves: the check's own first answer would leave the next
    # client a server in the middle of its reset, which refuses it.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$work/xvfb.display" \
        2>"$work/xvfb.log" {x11_lock_fd}>&- &
    xvfb_pid=$!
    pids+=("$xvfb_pid")
    # Xvfb writes its number once it takes connections, or ends.
    until [ -s "$work/xvfb.display" ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -s "$work/xvfb.display" ]; then
        xvfb_display=:$(head -1 "$work/xvfb.display")
        x11_answers "$xvfb_display" && answer=0
    fi
    x11_display_unlock
    [ $answer = 0 ] || echo "Xvfb ${xvfb_display:-} did not answer: $(tail -3 "$work/xvfb.log")" >&2
    return $answer
}

# Whether this script's last Xvfb runs; a check's failure names it when not.
xvfb_running() { kill -0 "$xvfb_pid" 2>/dev/null; }

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -ge 2 ] || { echo "usage: $0 WIDTHxHEIGHT COMMAND [ARGUMENTS...]" >&2; exit 2; }
    start_xvfb "$1" || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    shift
    status=0
    DISPLAY=$xvfb_display "$@" || status=$?
    exit $status
fi
