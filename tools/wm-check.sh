#!/usr/bin/env bash
# Runs the program under real X11 window managers, each in an Xvfb of its own,
# as a user meets it there, and checks what only a window manager shows:
#   - the splash is centred, has no frame and no task-bar or pager entry, and
#     has the keyboard focus;
#   - a click on the picture, and Return, each open the loader, active, with
#     the keys on seat 1A (Space, then Tab to Save and Space, writes 1A);
#   - the loader's hints are fixed: least and largest size one, no resize or
#     maximise in the Motif hints or the manager's allowed actions, and a
#     maximise, full-screen or resize request leaves it at its size;
#   - the manager's close command on the splash (_NET_CLOSE_WINDOW, as
#     `wmctrl -c` sends it, and Alt+F4) ends the program: no loader, no file.
# Usage: tools/wm-check.sh [program] [screenshot folder]
# WINDOW_MANAGERS picks some of: kwin xfwm4 openbox icewm fluxbox mutter (default:
# all but mutter, which GNOME's desktop brings with it and tools/setup.sh does not).
# Needs kwin-x11, xfwm4, openbox, icewm, fluxbox, wmctrl, dbus-daemon, xvfb,
# x11-utils, xdotool, x11-apps, netpbm (tools/setup.sh test). A missing manager
# is skipped on a developer's machine and fails where CI is set.
# Every wait is for an answer of the X server (a window mapped, the focus
# moved, a property set, a process gone); a failure prints one FAIL line.
set -Eeuo pipefail
[ -n "${TRACE:-}" ] && set -x

program=$(realpath "${1:-build/ui/tarvelle-loader}")
shots=${2:-}
[ -z "$shots" ] || shots=$(mkdir -p "$shots" && realpath "$shots")
managers=(${WINDOW_MANAGERS:-kwin xfwm4 openbox icewm fluxbox})
# The managers and their services (KWin's shortcuts are a Qt program) run on
# the X server, whatever platform the tests around ask for.
unset QT_QPA_PLATFORM

# shellcheck source=tools/x11-scratch.sh
. "$(dirname "${BASH_SOURCE[0]}")/x11-scratch.sh"

manager=
fail() {
    echo "FAIL ($manager): $*" >&2
    [ -s "$work/program.log" ] && tail -20 "$work/program.log" >&2
    [ -s "$work/$manager.log" ] && tail -5 "$work/$manager.log" >&2
    exit 1
}
# Any other command that fails names itself (once: not from a subshell,
# whose caller fails in turn).
trap 'status=$?; [ "$BASH_SUBSHELL" != 0 ] || fail "line $LINENO: $BASH_COMMAND exited $status"' ERR

# A window of the program by its title, carrying the program's class as its
# top-level windows do: its id.
programWindow() {
    local tree
    tree=$(x11_tree) || return 1
    awk -v title="\"$1\": (\"tarvelle-loader\"" 'index($0, title) { print $1; exit }' <<<"$tree"
}
hasWindow() { [ -n "$(programWindow "$1")" ]; }
# The mapped window of another program with this title: its id.
mappedWindow() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | awk 'NR == 1'; }
hasMapped() { [ -n "$(mappedWindow "$1")" ]; }
# Whether a new window of another program, once mapped, gets the focus.
focusesNewWindow() {
    local probe window result=1
    xlogo &
    probe=$!
    if eventually hasMapped xlogo; then
        window=$(mappedWindow xlogo)
        X11_WAIT_SECONDS=10 eventually isActive "$window" && result=0
    fi
    kill "$probe"
    wait "$probe" 2>/dev/null || true
    return $result
}
# "<width>x<height>+<x>+<y>" of a window on the screen.
place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }'
}
# The active window as a number, 0 for none.
activeWindow() {
    local id
    id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
    echo $((${id:-0}))
}
isActive() { [ "$(activeWindow)" = "$(($1))" ]; }
hasState() { xprop -id "$1" _NET_WM_STATE | grep -q "$2"; }
hasTaskBarEntry() { ! hasState "$1" _NET_WM_STATE_SKIP_TASKBAR; }
normalPlace() {
    [ "$(place "$1")" = "$2" ] && ! hasState "$1" '_NET_WM_STATE_\(FULLSCREEN\|MAXIMIZED\)'
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
running() { kill -0 "$app" 2>/dev/null; }
savedSeat1A() { grep -q 'Seat 1A' "$work/program/new_loads.txt"; }

screenshot() {
    [ -n "$shots" ] || return 0
    # Time for the last paint to reach the screen: a picture, not a check.
    sleep 0.3
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
}

# The program from its own copy, so that a Save stays in the scratch folder.
mkdir "$work/program"
cp "$program" "$work/program/"
start() {
    rm -f "$work/program/new_loads.txt"
    (cd "$work/program" && exec env QT_QPA_PLATFORM=xcb ./"$(basename "$program")" \
        >"$work/program.log" 2>&1) &
    app=$!
    pids+=("$app")
    eventually hasWindow tarvelle-loader || fail "no splash window"
    splash=$(programWindow tarvelle-loader)
}
stop() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# Where a loader opened: active, with the keys on seat 1A from the first key.
checkLoaderActive() {
    eventually hasWindow 'Tarvelle Cabrisan' || fail "no loader window after $1"
    loader=$(programWindow 'Tarvelle Cabrisan')
    eventually isActive "$loader" || fail "the loader is not active after $1"
    eventually noSplash || fail "the splash stayed open after $1"
}
noSplash() { ! viewable "$splash"; }

startManager() {
    # The file a manager's start-up command makes once it takes requests;
    # none for a manager without such a command.
    readyFile=
    case $1 in
    kwin)
        # Plasma 6 (Debian 13) keeps the global shortcuts, Alt+F4 among them,
        # in a service of their own that the session starts before KWin;
        # Plasma 5's KWin (Debian 12) has them inside.
        local shortcuts
        for shortcuts in /usr/lib/*/libexec/kglobalacceld /usr/libexec/kglobalacceld; do
            if [ -x "$shortcuts" ]; then
                "$shortcuts" >"$work/kglobalacceld.log" 2>&1 &
                pids+=($!)
                eventually dbus-send --session --print-reply --dest=org.freedesktop.DBus \
                    / org.freedesktop.DBus.GetNameOwner string:org.kde.kglobalaccel ||
                    fail "the global shortcuts service did not start"
                break
            fi
        done
        # No compositing: Xvfb has no OpenGL, and the checks need none.
        KWIN_COMPOSE=N kwin_x11 >"$work/kwin.log" 2>&1 &
        ;;
    xfwm4)
        xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
        ;;
    openbox)
        # openbox names itself on the root window before it takes requests:
        # a window that asks to be mapped in between is never mapped. Its
        # start-up command runs once it takes them.
        readyFile=$work/openbox.ready
        rm -f "$readyFile"
        openbox --sm-disable --startup "touch $(printf %q "$readyFile")" >"$work/openbox.log" 2>&1 &
        ;;
    mutter)
        # GNOME's manager composites always, here with Mesa's software GL.
        mutter --x11 --replace >"$work/mutter.log" 2>&1 &
        ;;
    icewm | fluxbox)
        # Both write their settings into the home folder on the first start.
        HOME=$work/$1/home "$1" >"$work/$1.log" 2>&1 &
        ;;
    esac
    pids+=($!)
}
# The manager's own window that says it runs (_NET_SUPPORTING_WM_CHECK), and
# the file its start-up command makes where it has one, or the manager gone.
managerAnnounced() {
    ! kill -0 "$managerPid" 2>/dev/null && return 0
    [ -z "$readyFile" ] || [ -e "$readyFile" ] || return 1
    xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q 'window id #'
}
managerProgram() {
    case $1 in
    kwin) echo kwin_x11 ;;
    *) echo "$1" ;;
    esac
}

checked=()
skipped=()
for manager in "${managers[@]}"; do
    if ! command -v "$(managerProgram "$manager")" >/dev/null; then
        [ -z "${CI:-}" ] || fail "$(managerProgram "$manager") is missing"
        echo "SKIP: $(managerProgram "$manager") is not installed (tools/setup.sh run test installs it)"
        skipped+=("$manager")
        continue
    fi

    # An X server, a session bus and a configuration of its own for each manager.
    start_xvfb 1280x800 || fail "Xvfb did not start"
    export DISPLAY=$xvfb_display
    export XDG_RUNTIME_DIR=$work/$manager/runtime XDG_CONFIG_HOME=$work/$manager/config
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_CONFIG_HOME" "$work/$manager/home"
    # Each bus writes its address to a file of its own: one left by the last
    # manager's bus would send this manager to a bus that is gone.
    dbus-daemon --session --nofork --print-address=3 3>"$work/$manager/bus" >/dev/null 2>&1 &
    pids+=($!)
    eventually test -s "$work/$manager/bus" || fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/$manager/bus")
    startManager "$manager"
    managerPid=$!
    # Ready: a manager may leave windows that map while it starts without the
    # focus (openbox does), so a window of another program must have it first.
    eventually managerAnnounced || fail "the window manager did not start"
    if ! kill -0 "$managerPid" 2>/dev/null; then
        xvfb_running || fail "the window manager ended as it started: Xvfb $DISPLAY had ended ($(tail -2 "$work/xvfb.log"))"
        fail "the window manager ended as it started"
    fi
    for _ in $(seq 5); do
        focusesNewWindow && break
    done || fail "the window manager gives a new window no focus"
    echo "$manager on $DISPLAY"

    # 1. A click on the picture.
    start
    eventually isActive "$splash" || fail "the splash does not have the focus (active: $(activeWindow), splash $((splash)))"
    size=$(place "$splash")
    # Centred on the 1280 x 800 screen; 433 rows leave 367, split 183 and 184.
    case $size in
    640x433+320+183 | 640x433+320+184) ;;
    *) fail "the splash is at $size, not 640x433 in the middle of 1280x800" ;;
    esac
    states=$(xprop -id "$splash" _NET_WM_STATE)
    grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states" && grep -q _NET_WM_STATE_SKIP_PAGER <<<"$states" ||
        fail "the splash asks for a task-bar or pager entry: $states"
    # Motif hints: the decorations given (flag 2), and none of them.
    motif=$(xprop -id "$splash" _MOTIF_WM_HINTS | sed 's/.* = //')
    IFS=', ' read -r flags _ decorations _ <<<"$motif"
    [ $((flags & 2)) = 2 ] && [ $((decorations)) = 0 ] || fail "the splash asks for decorations: $motif"
    screenshot "splash-$manager"
    xdotool mousemove --window "$splash" 40 300 click 1
    checkLoaderActive "a click"

    hints=$(xprop -id "$loader" WM_NORMAL_HINTS)
    grep -q 'minimum size: 604 by 244' <<<"$hints" && grep -q 'maximum size: 604 by 244' <<<"$hints" ||
        fail "the loader's size hints are not fixed: $hints"
    # Functions given (flag 1): move and close only, no resize (2), minimise (8) or maximise (16).
    motif=$(xprop -id "$loader" _MOTIF_WM_HINTS | sed 's/.* = //')
    IFS=', ' read -r flags functions _ <<<"$motif"
    [ $((flags & 1)) = 1 ] && [ $((functions & (1 | 2 | 8 | 16))) = 0 ] ||
        fail "the loader's Motif hints allow a resize or maximise: $motif"
    actions=$(xprop -id "$loader" _NET_WM_ALLOWED_ACTIONS)
    ! grep -Eq '_NET_WM_ACTION_(RESIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT)' <<<"$actions" ||
        fail "the window manager lets the loader be resized or maximised: $actions"
    size=$(place "$loader")
    # A window manager handles requests in order: once the "no task-bar
    # entry" that follows it shows, the maximise, full screen or resize has
    # been dealt with (a state no manager ties to the size or the layer). A resize comes as a keyboard resize or a tiling layout sends it.
    for request in maximized_vert,maximized_horz fullscreen resize; do
        case $request in
        resize) xdotool windowsize "$loader" 900 500 ;;
        *) wmctrl -i -r "$loader" -b add,$request ;;
        esac
        wmctrl -i -r "$loader" -b add,skip_taskbar
        eventually hasState "$loader" _NET_WM_STATE_SKIP_TASKBAR || fail "no answer to a $request request for the loader"
        eventually normalPlace "$loader" "$size" ||
            fail "a $request request left the loader at $(place "$loader") instead of $size: $(xprop -id "$loader" _NET_WM_STATE)"
        wmctrl -i -r "$loader" -b remove,skip_taskbar
        eventually hasTaskBarEntry "$loader" || fail "the loader kept no task-bar entry after it was asked for one again"
    done
    screenshot "resized-$manager"
    # The keys are on 1A at once: Space occupies it, 24 Tabs reach Save.
    xdotool key space
    xdotool key --delay 20 --repeat 24 Tab
    xdotool key space
    eventually savedSeat1A || fail "Space, Tab and Space after the click did not save seat 1A"
    screenshot "loader-$manager"
    stop

    # 2. Return on the splash, without a click.
    start
    eventually isActive "$splash" || fail "the splash does not have the focus (active: $(activeWindow), splash $((splash)))"
    xdotool key Return
    checkLoaderActive "Return"
    stop

    # 3. The window manager's close command, then Alt+F4: the program ends,
    #    with no loader and no file.
    for command in "wmctrl -c" "Alt+F4"; do
        start
        eventually isActive "$splash" || fail "the splash does not have the focus (active: $(activeWindow), splash $((splash)))"
        case $command in
        "wmctrl -c") wmctrl -i -c "$splash" ;;
        Alt+F4) xdotool key alt+F4 ;;
        esac
        # Until the program ends, or long after it should have.
        deadline=$((SECONDS + ${X11_WAIT_SECONDS:-60}))
        while running && [ "$SECONDS" -lt "$deadline" ]; do
            hasWindow 'Tarvelle Cabrisan' && fail "$command on the splash opened the loader"
            sleep 0.05
        done
        if running; then
            [ -n "$(programWindow tarvelle-loader)" ] && fail "$command did not close the splash"
            fail "$command closed the splash but the program runs on"
        fi
        wait "$app" 2>/dev/null || true
        [ ! -e "$work/program/new_loads.txt" ] || fail "$command on the splash wrote a file"
    done
    echo "$manager: click and Return open the loader active, its hints and size are fixed, wmctrl -c and Alt+F4 end the program"
    checked+=("$manager")

    # This manager's server, bus and manager go before the next one starts.
    end_pids
done

if [ ${#checked[@]} -eq 0 ]; then
    echo "SKIP: no window manager to check"
    exit 77
fi
echo "PASS: ${checked[*]}${skipped[*]:+ (skipped: ${skipped[*]})}"
