#!/usr/bin/env bash
# The zip as a Windows user gets it: cpack makes it, it holds one folder with
# the program and exactly the DLLs and plugins it needs, stripped; the program
# is a window program with its icon, version and manifest. Unzipped into a
# folder whose name has blanks and accents and started under Wine from
# another directory, on Wine's real Windows platform, it shows the splash, a
# click opens the loader, seat 1A is occupied and Save writes the expected
# bytes beside the .exe. Needs an X display and WINEPREFIX (make test-windows
# gives both). With SCREENSHOTS=DIR it leaves both windows there as PNGs.
#
#   zip_test.sh CPACK CPACK_CONFIG PACKAGE_FILE_NAME OBJDUMP EXPECTED_LOAD_FILE
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

cpack=$1
config=$2
name=$3
objdump=$4
expected_file=$5

: "${DISPLAY:?needs an X display (make test-windows runs this in Xvfb)}"
: "${WINEPREFIX:?needs the Wine prefix of the build (make test-windows sets it)}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
# The program must find its DLLs in its own folder, not on a path of the build.
unset WINEPATH

# shellcheck source=packaging/package-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../package-test-lib.sh"

# --- The zip: made by cpack, one folder, exactly the files a user needs.
if ! "$cpack" -G ZIP --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    stop "cpack -G ZIP failed"
fi
zip=$work/out/$name.zip
[ -f "$zip" ] || stop "cpack made no $name.zip; it made: $(ls "$work/out")"
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/entries"
printf "$name/%s\n" LiberationSans-LICENSE.txt Qt-LGPL-3.txt GPL-3.txt README.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    imageformats/qjpeg.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll \
    platforms/qwindows.dll tarvelle-loader.exe | sort >"$work/expected"
diff -u "$work/expected" "$work/entries" >&2 || fail "the zip does not hold exactly the expected files"

folder_parent="$work/Mes programmes é ü"
mkdir -p "$folder_parent"
unzip -q "$zip" -d "$folder_parent"
folder=$folder_parent/$name
exe=$folder/tarvelle-loader.exe

# --- Each DLL and the program: stripped, and the program a window program.
while IFS= read -r -d '' binary; do
    "$objdump" -h "$binary" >"$work/sections"
    "$objdump" -t "$binary" >"$work/symbols"
    if grep -q '\.debug_' "$work/sections"; then
        fail "$(basename "$binary") carries debug information"
    fi
    if grep -q '^\[' "$work/symbols"; then
        fail "$(basename "$binary") carries a symbol table"
    fi
done < <(find "$folder" \( -name '*.dll' -o -name '*.exe' \) -print0)
"$objdump" -p "$exe" >"$work/headers"
grep -q '^Subsystem.*(Windows GUI)' "$work/headers" \
    || fail "tarvelle-loader.exe is not a window program (it would open a console)"

# The icon, the version information and the manifest that Explorer reads.
wrestool -l "$exe" >"$work/resources"
grep -q 'type=group_icon' "$work/resources" || fail "tarvelle-loader.exe has no icon"
wrestool -x --raw --type=16 "$exe" | strings -el >"$work/version"
for pair in "ProductName Tarvelle loader" "FileDescription Tarvelle loader" \
    "FileVersion ${name#tarvelle-loader-}" "OriginalFilename tarvelle-loader.exe"; do
    key=${pair%% *}
    value=${pair#* }
    value=${value%-Windows}
    grep -A1 -x "$key" "$work/version" | tail -1 | grep -q -x "$value" \
        || fail "version information: $key is not \"$value\": $(tr '\n' ' ' <"$work/version")"
done
wrestool -x --raw --type=24 "$exe" >"$work/manifest"
grep -q '<dpiAwareness[^>]*>PerMonitorV2<' "$work/manifest" || fail "the manifest does not ask for per-monitor DPI"
grep -q 'level="asInvoker"' "$work/manifest" || fail "the manifest does not run the program as its user"

# --- The program, started from another directory by its Windows path.
windows_exe="Z:${exe//\//\\}"
mkdir "$work/elsewhere"
listing_before=$(cd "$folder" && find . | sort)
(cd "$work/elsewhere" && exec wine "$windows_exe") >"$work/program.log" 2>&1 &
program_pid=$!

# Wine names each X window after its Windows program's file. A window found
# counts once it still stands a moment later (Qt makes short-lived ones).
# The windows shown that match, one a line; none when the search finds none
# (which xdotool calls a failure).
shown() { # what to search by, its value
    xdotool search --onlyvisible "$1" "$2" 2>/dev/null || true
}
wait_window() { # what to search by, its value; prints the window
    local window
    for _ in $(seq 300); do
        window=$(shown "$1" "$2" | head -1)
        if [ -n "$window" ] && sleep 0.2 && xdotool getwindowgeometry "$window" >/dev/null 2>&1; then
            echo "$window"
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
splash=$(wait_window --classname tarvelle-loader.exe) \
    || stop "no splash window within 30 s: $(cat "$work/program.log")"
geometry=$(xdotool getwindowgeometry --shell "$splash") || stop "the splash window went away"
eval "$geometry"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 433 ] || fail "the splash is ${WIDTH}x$HEIGHT, not 640x433"
sleep 1
if [ -n "${SCREENSHOTS:-}" ]; then
    { xwd -silent -id "$splash" | xwdtopnm 2>/dev/null | pnmtopng >"$SCREENSHOTS/windows-splash.png"; } ||
        fail "no screenshot of the splash"
fi

# On the picture, outside both captions.
xdotool mousemove --window "$splash" 40 300 click 1 || stop "cannot click the splash"
loader=$(wait_window --name '^Tarvelle Cabrisan$') \
    || stop "no loader window after the click: $(cat "$work/program.log")"
geometry=$(xdotool getwindowgeometry --shell "$loader") || stop "the loader window went away"
eval "$geometry"
[ "$WIDTH" = 604 ] && [ "$HEIGHT" = 244 ] || fail "the loader window is ${WIDTH}x$HEIGHT, not 604x244"
sleep 1
# Seat 1A, then Save, at the middle of each.
xdotool mousemove --window "$loader" 128 132 click 1 || stop "cannot click seat 1A"
if [ -n "${SCREENSHOTS:-}" ]; then
    sleep 2
    { xwd -silent -id "$loader" | xwdtopnm 2>/dev/null | pnmtopng >"$SCREENSHOTS/windows-loader.png"; } ||
        fail "no screenshot of the loader"
fi
xdotool mousemove --window "$loader" 108 232 click 1 || stop "cannot click Save"

saved=$folder/new_loads.txt
for _ in $(seq 100); do
    [ -s "$saved" ] && break
    sleep 0.1
done
if [ ! -f "$saved" ]; then
    fail "Save wrote no new_loads.txt beside the program; the folder holds: $(ls "$folder")"
elif ! cmp "$expected_file" "$saved"; then
    fail "new_loads.txt differs from $(basename "$expected_file"):$(od -c "$saved" | head -20)"
fi
listing_after=$(cd "$folder" && find . | sort)
[ "$listing_after" = "$(printf '%s\n' "$listing_before" ./new_loads.txt | sort)" ] \
    || fail "the program left more than new_loads.txt in its folder: $listing_after"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the program wrote into the directory it was started from"

kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=

# --- A folder the user may not write to, as C:\Program Files is for a user:
# a folder of root's, the program started by the user nobody. Save writes
# nothing there and says so in a message box (whose words the core and window
# tests check; here it is the real program on the real platform).
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the folder not writable for its user is left out"
else
    chmod 755 "$work"
    system_folder="$work/Program Files"
    mkdir "$system_folder"
    unzip -q "$zip" -d "$system_folder"
    nobody_home=$work/nobody
    mkdir "$nobody_home"
    chown nobody: "$nobody_home"
    identity=(env HOME="$nobody_home" USER=nobody WINEPREFIX="$nobody_home/wine"
        XAUTHORITY="$nobody_home/.Xauthority")
    as_nobody() {
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "${identity[@]}" "$@"
    }
    # The display's key, for nobody too.
    touch "$nobody_home/.Xauthority"
    if [ -n "${XAUTHORITY:-}" ]; then
        xauth extract - "$DISPLAY" | xauth -f "$nobody_home/.Xauthority" merge -
    fi
    chown nobody: "$nobody_home/.Xauthority"
    (cd "$nobody_home" && as_nobody wineboot --init) >/dev/null 2>&1
    (cd "$nobody_home" && exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        "${identity[@]}" wine "$system_folder/$name/tarvelle-loader.exe") >"$work/nobody.log" 2>&1 &
    program_pid=$!
    splash=$(wait_window --classname tarvelle-loader.exe) \
        || stop "as nobody: no splash window within 30 s: $(cat "$work/nobody.log")"
    sleep 1
    xdotool mousemove --window "$splash" 40 300 click 1
    loader=$(wait_window --name '^Tarvelle Cabrisan$') \
        || stop "as nobody: no loader window after the click: $(cat "$work/nobody.log")"
    sleep 1
    xdotool mousemove --window "$loader" 108 232 click 1
    # The message box has the loader's title: a second window of that name.
    boxes=0
    for _ in $(seq 100); do
        boxes=$(shown --name '^Tarvelle Cabrisan$' | wc -l)
        [ "$boxes" -ge 2 ] && break
        sleep 0.1
    done
    [ "$boxes" -ge 2 ] || fail "as nobody: Save in a folder not writable showed no message"
    if [ -n "${SCREENSHOTS:-}" ]; then
        sleep 1
        # Wine leaves a window black on the screen where it lies over
        # another of the same program (a Win32 program's message box alike),
        # while the window itself holds its pixels: the box's own image goes
        # over the screen's.
        box=$(shown --name '^Tarvelle Cabrisan$' | awk -v loader="$loader" '$0 != loader { print; exit }')
        [ -n "$box" ] || fail "as nobody: the message box went before its screenshot"
        geometry=$(xdotool getwindowgeometry --shell "$box") || fail "as nobody: the message box went"
        eval "$geometry"
        xwd -silent -root | xwdtopnm >"$work/screen.pnm" 2>/dev/null || fail "no screenshot of the screen"
        xwd -silent -id "$box" | xwdtopnm >"$work/box.pnm" 2>/dev/null || fail "no screenshot of the message box"
        pnmpaste "$work/box.pnm" "$X" "$Y" "$work/screen.pnm" |
            pnmcut -left 560 -top 340 -width 800 -height 400 | pnmtopng >"$SCREENSHOTS/windows-not-writable.png"
    fi
    [ ! -e "$system_folder/$name/new_loads.txt" ] || fail "as nobody: Save wrote into a folder of root's"
    (cd "$nobody_home" && as_nobody wineserver --kill) >/dev/null 2>&1 || true
fi

finish
echo "The zip $name.zip unzips, starts under Wine and saves beside the program."
