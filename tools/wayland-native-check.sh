#!/usr/bin/env bash
# Runs the program on Wayland itself (QT_QPA_PLATFORM=wayland, no X11
# display) under weston, nested in its own Xvfb, where the compositor draws no
# window frames: the splash shows without a title bar, Return opens the
# loader, which carries Qt's own title bar with its close button and no
# maximise or minimise button, a click where those two are drawn on other
# windows leaves the loader on screen at its size, as it leaves a failed
# Save's message box, and a click on the close button closes the loader and
# ends the program.
# Usage: tools/wayland-native-check.sh [program] [screenshot folder]
# Needs weston (with weston-debug and weston-screenshooter), xvfb, xdotool and
# netpbm (tools/setup.sh test).
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x

program=$(realpath "${1:-build/ui/tarvelle-loader}")
shots=${2:-}

# shellcheck source=tools/x11-scratch.sh
. "$(dirname "${BASH_SOURCE[0]}")/x11-scratch.sh"

start_xvfb 1280x800 || fail "Xvfb did not start"
outer=$xvfb_display
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=wayland-native-check
# weston's own window on the outer display, through which input reaches it.
outputWindow() { DISPLAY=$outer xdotool search --class '^Weston Compositor$' | head -1; }
# The place of the pointer's image on weston's output: "<x> <y>".
cursor() {
    timeout 2 weston-debug scene-graph 2>/dev/null | awk '
        index($0, "role wl_pointer-cursor") { found = 1; next }
        found && /position:/ { gsub(/[(),]/, " "); print $2, $3; exit }'
}
# pointerAt X Y: moves the pointer to (X, Y) on weston's output and tells
# whether weston has it there (its image within a cursor's size of it). It
# comes from a pixel away, so that each try is a motion weston sees.
pointerAt() {
    DISPLAY=$outer xdotool mousemove $((left + $1 + 1)) $((top + $2)) mousemove $((left + $1)) $((top + $2))
    local cx cy
    read -r cx cy <<<"$(cursor)"
    [ -n "$cx" ] && [ $(($1 - cx)) -ge 0 ] && [ $(($1 - cx)) -le 32 ] &&
        [ $(($2 - cy)) -ge 0 ] && [ $(($2 - cy)) -le 32 ]
}
# startWeston: weston on the outer display, with the pointer on its output.
# --debug lets weston-debug read the scene graph: where each window lies.
startWeston() {
    rm -f "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"*
    # The pointer starts outside weston's window and enters it as a hand brings it.
    DISPLAY=$outer xdotool mousemove 1279 799
    DISPLAY=$outer weston --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" --debug \
        --width=1200 --height=760 --idle-time=0 >"$work/weston.log" 2>&1 &
    weston=$!
    pids+=("$weston")
    eventually test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"
    eventually test -n "$(outputWindow)" || fail "no weston window on $outer"
    # Where that window lies on the outer display: weston's output
    # coordinates plus these are the pointer's.
    read -r left top <<<"$(DISPLAY=$outer xdotool getwindowgeometry --shell "$(outputWindow)" |
        awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }')"
    eventually pointerAt 600 600
}
# A nested weston at times never takes the outer server's pointer (its image
# stays in the corner whatever the pointer does; two starts in ten here): that
# weston is ended and another started.
for try in 1 2 3; do
    startWeston && break
    echo "weston $try took no pointer; starting it again"
    kill "$weston"
    wait "$weston" 2>/dev/null || true
    [ "$try" = 3 ] && fail "weston took no pointer in three starts"
done
echo "weston on $WAYLAND_DISPLAY inside Xvfb $outer"
# The place of the program's top-level window of that title on weston's
# output, frame included: "<x> <y> <width> <height>".
view() {
    timeout 2 weston-debug scene-graph 2>/dev/null | awk -v title="top-level window '$1' of" '
        index($0, "role xdg_toplevel") && index($0, title) { found = 1; next }
        found && /position:/ {
            gsub(/[(),]/, " ")
            print $2, $3, $5 - $2, $6 - $3
            exit
        }'
}
hasView() { [ -n "$(view "$1")" ]; }

screenshot() {
    [ -n "$shots" ] || return 0
    mkdir -p "$shots"
    (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1 &&
        mv wayland-screenshot-*.png "$(realpath "$shots")/$1.png") || echo "no screenshot $1"
}

mkdir "$work/program"
cp "$program" "$work/program/"
(cd "$work/program" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland \
    ./"$(basename "$program")" >"$work/program.log" 2>&1) &
app=$!
pids+=("$app")

# The splash: its picture alone, without a frame.
eventually hasView tarvelle-loader || fail "no splash window on Wayland"
read -r x y width height <<<"$(view tarvelle-loader)"
[ "${width}x$height" = 640x433 ] || fail "the splash is ${width}x$height on Wayland, not 640x433"
echo "splash: ${width}x$height, no frame"
sleep 0.5
screenshot splash-wayland-native
# Return opens the loader, with the pointer on the picture.
eventually pointerAt $((x + 40)) $((y + 300)) || fail "the pointer does not reach the splash: weston has it at $(cursor)"
DISPLAY=$outer xdotool key Return
eventually hasView 'Tarvelle Cabrisan' || fail "no loader window after Return on the splash"
read -r x y width height <<<"$(view 'Tarvelle Cabrisan')"
echo "loader: ${width}x$height at $x,$y"
# Qt's title bar above the 604x244 client area and its thin border round it.
[ "$width" -gt 604 ] && [ "$height" -ge $((244 + 20)) ] ||
    fail "the loader has no title bar of Qt's: ${width}x$height"

# Qt's title bar has its buttons 18 pixels square, 5 apart, the last 8 from
# the frame's right edge, centred in its 30 pixels of height: from the right
# close, maximise and minimise. clickTitleBar OFFSET NAME clicks the middle
# of the button OFFSET pixels left of the frame's right edge. The pointer
# comes over the title bar first, as a hand moves it, and the click's press
# and release come apart: Qt's title bar takes a press and a release that
# reach it together as no click.
clickTitleBar() {
    eventually pointerAt $((x + width / 2)) $((y + 15)) || fail "the pointer does not reach the title bar"
    eventually pointerAt $((x + width - $1)) $((y + 15)) || fail "the pointer does not reach the $2 button"
    DISPLAY=$outer xdotool mousedown 1 sleep 0.2 mouseup 1
}
# titleBarShows: whether weston's output shows the title bar of the window
# at x, y with its close button (more than one colour there) and without the maximise and
# minimise buttons (one colour only where they would be, from a little left
# of them).
titleBarShows() {
    local shot left=$((x + width - 8 - 3 * 18 - 2 * 5)) right=$((x + width - 8 - 18 - 5))
    shot=$(cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1 &&
        realpath wayland-screenshot-*.png) || return 1
    [ "$(pngtopnm "$shot" | pamcut -left $((right + 5)) -top $((y + 6)) -width 18 -height 18 |
        ppmhist -noheader | wc -l)" -gt 1 ] &&
        [ "$(pngtopnm "$shot" | pamcut -left $((left - 10)) -top $((y + 6)) -width $((right - left + 10)) \
            -height 18 | ppmhist -noheader | wc -l)" = 1 ]
}
eventually titleBarShows || fail "the loader's title bar does not show its close button alone"
echo "the title bar shows its close button alone"
# The title bar and the controls below it come in one picture, once the
# splash has faded out (weston keeps a closed window's last picture, of no
# program, while it fades).
splashFaded() {
    local graph
    graph=$(timeout 2 weston-debug scene-graph 2>/dev/null) && [ -n "$graph" ] &&
        ! grep -q "role xdg_toplevel, PID 0," <<<"$graph"
}
eventually splashFaded || fail "the splash stays on screen behind the loader"
screenshot loader-wayland-native
running() { kill -0 "$app" 2>/dev/null; }
# dragBy DX DY AFTER: drags the window at x, y by the middle of its title
# bar by DX, DY and waits until weston shows it moved so, at its size.
# Weston moves the window only from the moment it has taken the program's
# move request, and a motion before then moves nothing: the pointer goes a
# few pixels to and fro until the window follows it, and only then the whole
# way. Weston answers the requests of the program in turn, so the move also
# says that whatever the program asked before it (after AFTER) has been
# answered.
dragBy() {
    local fromX=$((x + width / 2)) fromY=$((y + 15)) wiggle=0 place= status=0
    eventually pointerAt $fromX $fromY || fail "the pointer does not reach the title bar"
    DISPLAY=$outer xdotool mousedown 1
    begun() {
        wiggle=$((3 - wiggle))
        pointerAt $((fromX + wiggle)) $fromY || return 1
        place=$(view 'Tarvelle Cabrisan')
        [ -n "$place" ] && [ "${place%% *}" != "$x" ]
    }
    # Where the move began lies within those few pixels of the press.
    followed() {
        local viewX viewY viewWidth viewHeight
        pointerAt $((fromX + $1)) $((fromY + $2)) || return 1
        place=$(view 'Tarvelle Cabrisan')
        read -r viewX viewY viewWidth viewHeight <<<"$place"
        [ "$viewWidth $viewHeight" = "$width $height" ] &&
            [ $((viewX - x - $1)) -ge -4 ] && [ $((viewX - x - $1)) -le 4 ] && [ "$viewY" -eq $((y + $2)) ]
    }
    { eventually begun && eventually followed "$1" "$2"; } || status=1
    DISPLAY=$outer xdotool mouseup 1
    if [ $status -ne 0 ]; then
        running || fail "the program ended after $3"
        fail "the window did not follow a drag of its title bar after $3; weston shows it at: $place"
    fi
    read -r x y _ _ <<<"$place"
}

# sizeButtons WINDOW: the window at x, y is of fixed size; where the
# maximise and minimise buttons are drawn on other windows, a click leaves it
# on screen at its size, to be moved and closed.
sizeButtons() {
    local row button offset
    for row in "maximise 40" "minimise 63"; do
        read -r button offset <<<"$row"
        clickTitleBar "$offset" "$button"
        dragBy -20 -10 "the $button button of $1"
        running || fail "the program ended after the $button button of $1"
        echo "the $button button left $1 at ${width}x$height"
    done
}
sizeButtons "the loader"

# A failed Save's message box, of fixed size too, has the same title bar. The
# cargo box calls up weston's keyboard at the foot of the screen, and the
# loader goes up to the top first, just below weston's panel, wherever weston
# placed it. 14864 kg is more than Save can write. The cargo box and Save lie
# 555,198 and 111,262 pixels into the loader's frame.
dragBy 0 $((40 - y)) "the loader's size buttons"
loader="$x $y $width $height"
# Whether weston shows that many windows of the program's title.
windowsShown() {
    [ "$(timeout 2 weston-debug scene-graph 2>/dev/null |
        grep -c "role xdg_toplevel.*'Tarvelle Cabrisan'")" = "$1" ]
}
eventually pointerAt $((x + 555)) $((y + 198)) || fail "the pointer does not reach the cargo box"
DISPLAY=$outer xdotool mousedown 1 sleep 0.2 mouseup 1 type 14864
eventually pointerAt $((x + 111)) $((y + 262)) || fail "the pointer does not reach Save"
DISPLAY=$outer xdotool mousedown 1 sleep 0.2 mouseup 1
eventually windowsShown 2 || fail "no message box after Save with 14864 kg of cargo"
# Weston lists the windows from the top: the message box first.
read -r x y width height <<<"$(view 'Tarvelle Cabrisan')"
echo "message box: ${width}x$height at $x,$y"
eventually titleBarShows || fail "the message box's title bar does not show its close button alone"
screenshot message-box-wayland-native
sizeButtons "the message box"
DISPLAY=$outer xdotool key Return
eventually windowsShown 1 || fail "Return leaves the message box open"
read -r x y width height <<<"$loader"

# Qt's close button.
clickTitleBar 17 close
ended() { ! running; }
if ! eventually ended; then
    hasView 'Tarvelle Cabrisan' && echo "the loader is still shown" >&2
    screenshot after-close
    fail "the close button did not end the program"
fi
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status after the close button"
echo "the close button closed the loader and ended the program"
echo "PASS"
