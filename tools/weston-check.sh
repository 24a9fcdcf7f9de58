#!/usr/bin/env bash
# Runs the program in a Wayland session, weston nested in its own Xvfb with
# XWayland, as a user's desktop starts it (XDG_SESSION_TYPE=wayland, no
# QT_QPA_PLATFORM), and checks that its windows are X11 windows there: the
# splash without title bar, then the loader after a click on the picture,
# with fixed hints, its size kept after a resize request, and the keys on its
# first seat, and again after Return on the splash. Then it checks that a
# platform the user chose is kept: with QT_QPA_PLATFORM=wayland no X11 window
# appears, and the program runs on Wayland itself.
# Usage: tools/weston-check.sh [program] [screenshot folder]
# Needs weston, xwayland, xvfb, x11-utils and xdotool (tools/setup.sh test).
# Every wait is for an answer of a server (a window mapped, the focus moved,
# a size changed, a surface shown); a failure prints one FAIL line.
set -Eeuo pipefail
[ -n "${TRACE:-}" ] && set -x

program=$(realpath "${1:-build/ui/tarvelle-loader}")
shots=${2:-}
# Absolute: the screenshots are taken from inside the scratch folder.
[ -z "$shots" ] || shots=$(mkdir -p "$shots" && realpath "$shots")

# shellcheck source=tools/x11-scratch.sh
. "$(dirname "${BASH_SOURCE[0]}")/x11-scratch.sh"

# Any other command that fails names itself (once: not from a subshell,
# whose caller fails in turn).
trap 'status=$?; [ "$BASH_SUBSHELL" != 0 ] || fail "line $LINENO: $BASH_COMMAND exited $status"' ERR

# The outer X server.
start_xvfb 1280x800 || fail "Xvfb did not start"
outer=$xvfb_display

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=wayland-check
# XWayland's display number is weston's pick: under the lock of tools/x11-scratch.sh,
# until weston listens on it.
x11_display_lock
DISPLAY=$outer weston --backend=x11-backend.so --socket=$socket --xwayland --debug \
    --width=1200 --height=760 --idle-time=0 >"$work/weston.log" 2>&1 {x11_lock_fd}>&- &
weston=$!
pids+=("$weston")
xwaylandListens() {
    ! kill -0 "$weston" 2>/dev/null || grep -q 'xserver listening on display' "$work/weston.log"
}
eventually xwaylandListens || true
x11_display_unlock
grep -q 'xserver listening on display' "$work/weston.log" || fail "weston did not start XWayland"
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
echo "weston on $socket inside Xvfb $outer, XWayland on $xwayland"

screenshot() {
    [ -n "$shots" ] || return 0
    # Time for the last paint to reach the screen: a picture, not a check.
    sleep 0.5
    mkdir -p "$shots"
    (cd "$work" && rm -f wayland-screenshot-*.png &&
        WAYLAND_DISPLAY=$socket weston-screenshooter >/dev/null 2>&1 &&
        mv wayland-screenshot-*.png "$(realpath "$shots")/$1.png") || echo "no screenshot $1"
}

# A window of the program on the XWayland display, by its title, that carries
# the program's class (as top-level windows do): "<id> <width>x<height>+<x>+<y>".
x11Window() {
    local tree
    tree=$(DISPLAY=$xwayland x11_tree) || return 1
    awk -v title="\"$1\": (\"tarvelle-loader\"" 'index($0, title) { print $1, $(NF - 1); exit }' <<<"$tree"
}
hasWindow() { [ -n "$(x11Window "$1")" ]; }
# A window takes a click or a key only once it is mapped and has the keyboard
# focus; on a busy machine that comes a while after the window exists.
takesInput() {
    DISPLAY=$xwayland xwininfo -id "$1" 2>/dev/null | grep -q IsViewable &&
        [ "$(DISPLAY=$xwayland xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]
}

# The program from its own copy, so that a Save stays in the scratch folder.
mkdir "$work/program"
cp "$program" "$work/program/"
start() {
    (cd "$work/program" && exec env -u QT_QPA_PLATFORM "$@" XDG_SESSION_TYPE=wayland \
        WAYLAND_DISPLAY=$socket ./"$(basename "$program")" >"$work/program.log" 2>&1) &
    app=$!
    pids+=("$app")
}

# 1. As a desktop starts it: both windows are X11 windows through XWayland.
start DISPLAY="$xwayland"
eventually hasWindow tarvelle-loader || fail "no X11 splash window on $xwayland"
read -r splash size <<<"$(x11Window tarvelle-loader)"
echo "splash: X11 window $splash, $size"
[ "${size%%+*}" = 640x433 ] || fail "the splash is $size, not 640x433"
# No title bar from weston's window manager: the Motif hints give the
# decorations (flag 2), and none of them.
motif=$(DISPLAY=$xwayland xprop -id "$splash" _MOTIF_WM_HINTS | sed 's/.* = //')
IFS=', ' read -r flags _ decorations _ <<<"$motif"
[ $((flags & 2)) = 2 ] && [ $((decorations)) = 0 ] || fail "the splash asks for decorations: $motif"
screenshot splash-xwayland
eventually takesInput "$splash" || fail "the splash is not mapped with the keyboard focus"
DISPLAY=$xwayland xdotool mousemove --window "$splash" 40 300 click 1
eventually hasWindow 'Tarvelle Cabrisan' || fail "no X11 loader window after the click"
read -r loader size <<<"$(x11Window 'Tarvelle Cabrisan')"
echo "loader: X11 window $loader, $size"
[ "${size%%+*}" = 604x244 ] || fail "the loader is $size, not 604x244"
eventually takesInput "$loader" || fail "the loader is not mapped with the keyboard focus"
# A window manager offers no maximise for a window whose least and largest sizes are one.
hints=$(DISPLAY=$xwayland xprop -id "$loader" WM_NORMAL_HINTS)
grep -q 'minimum size: 604 by 244' <<<"$hints" && grep -q 'maximum size: 604 by 244' <<<"$hints" ||
    fail "the loader's size hints are not fixed: $hints"
# Motif functions given (flag 1): no resize (2) or maximise (16), which weston
# would offer on a double click on the title bar.
motif=$(DISPLAY=$xwayland xprop -id "$loader" _MOTIF_WM_HINTS | sed 's/.* = //')
IFS=', ' read -r flags functions _ <<<"$motif"
[ $((flags & 1)) = 1 ] && [ $((functions & (1 | 2 | 16))) = 0 ] ||
    fail "the loader's Motif hints allow a resize or maximise: $motif"
noSplash() { ! DISPLAY=$xwayland xwininfo -id "$splash" 2>/dev/null | grep -q IsViewable; }
eventually noSplash || fail "the splash stayed open"
screenshot loader-xwayland
kill -0 "$app" 2>/dev/null || fail "the program ended"
# A resize request, as a keyboard resize or a tiling layout sends it: weston
# resizes any window on it, whatever its hints say, and the loader goes
# back to its size. Every size the window takes is in the X server's
# configure notices, however briefly it has it.
loaderSize() { DISPLAY=$xwayland xwininfo -id "$loader" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h }'; }
DISPLAY=$xwayland stdbuf -oL xev -id "$loader" -event structure -event property >"$work/loader-events" 2>&1 &
pids+=($!)
# Listening once it tells of a property this check sets.
xevListens() {
    DISPLAY=$xwayland xprop -id "$loader" -f _TARVELLE_CHECK 8s -set _TARVELLE_CHECK listening &&
        grep -q '_TARVELLE_CHECK' "$work/loader-events"
}
eventually xevListens || fail "no notices of the loader's window"
DISPLAY=$xwayland xdotool windowsize "$loader" 900 500
resizedOnce() { grep -q 'width 900, height 500' "$work/loader-events"; }
eventually resizedOnce || fail "weston did not resize the loader on request: $(loaderSize)"
sizeKept() { [ "$(loaderSize)" = 604x244 ]; }
eventually sizeKept || fail "a resize request left the loader at $(loaderSize), not 604x244"
screenshot resized-xwayland
# The keys go to the loader, on seat 1A: Space occupies it, 24 Tabs reach
# Save, Space saves. Where weston has moved the keyboard away from the loader
# after the resize (seen once under the sanitizers on Debian 13), a click on
# its empty corner, where no control lies, gives the keyboard back as a user's
# would; the focus stays on the seat.
if ! takesInput "$loader"; then
    DISPLAY=$xwayland xdotool mousemove --window "$loader" 600 240 click 1
    eventually takesInput "$loader" || fail "the loader has no keyboard focus after a resize request, nor after a click on it"
fi
DISPLAY=$xwayland xdotool key space
DISPLAY=$xwayland xdotool key --delay 20 --repeat 24 Tab
DISPLAY=$xwayland xdotool key space
savedSeat1A() { grep -q 'Seat 1A' "$work/program/new_loads.txt"; }
eventually savedSeat1A || fail "Space, Tab and Space in the loader did not save seat 1A"
kill "$app"
wait "$app" 2>/dev/null || true
rm -f "$work/program/new_loads.txt"

# Return on the splash opens the loader too. (Weston's window manager has no
# close command for a window without title bar: tools/wm-check.sh checks the
# close under window managers that have one.)
start DISPLAY="$xwayland"
eventually hasWindow tarvelle-loader || fail "no X11 splash window on $xwayland"
read -r splash _ <<<"$(x11Window tarvelle-loader)"
eventually takesInput "$splash" || fail "the splash is not mapped with the keyboard focus"
DISPLAY=$xwayland xdotool key Return
eventually hasWindow 'Tarvelle Cabrisan' || fail "no X11 loader window after Return"
kill "$app"
wait "$app" 2>/dev/null || true
echo "Space and Tab reach the loader's seats and Save; Return opens the loader"

# 2. The user's choice is kept: on Wayland itself no X11 window appears.
# The splash is shown once the program gives its surface a buffer, which
# the Wayland protocol's own log tells (objects as wl_surface@27 in Debian
# 12's libwayland, as wl_surface#27 in Debian 13's).
start DISPLAY="$xwayland" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
shownOnWayland() { ! kill -0 "$app" 2>/dev/null || grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer[@#]' "$work/program.log"; }
eventually shownOnWayland || fail "the splash showed no surface on Wayland"
kill -0 "$app" 2>/dev/null || fail "the program ended on Wayland: $(tail -5 "$work/program.log")"
[ -z "$(x11Window tarvelle-loader)" ] || fail "QT_QPA_PLATFORM=wayland was not kept: an X11 window appeared"
echo "with QT_QPA_PLATFORM=wayland: no X11 window, the program runs"
screenshot splash-wayland
kill "$app"
wait "$app" 2>/dev/null || true
echo "PASS"
