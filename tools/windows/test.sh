#!/usr/bin/env bash
# The Windows build's tests under Wine (make test-windows): in an Xvfb of
# their own, with the build folder's own Wine prefix (in the user's cache:
# BUILD_DIR/wine-run.sh --prefix names it), whatever WINEPREFIX says.
#   tools/windows/test.sh BUILD_DIR JOBS [CTEST ARGUMENTS...]
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-6}
shift 2

WINEPREFIX=$(WINEPREFIX='' "$build/wine-run.sh" --prefix)
export WINEPREFIX
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's file names follow the locale: UTF-8, so that every letter of a
# folder's name reaches the program.
export LC_ALL=C.UTF-8

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    "$build/wine-run.sh" wineboot --init >"$build/wineboot.log" 2>&1
fi
# Wine's background processes, started by the first program, would hold the
# output pipe of whichever test started them: start them here, away from it.
# (A server of this prefix already running is as good.)
wineserver --persistent >/dev/null 2>&1 || true
# Xvfb has no window manager: for the test programs Wine places and
# activates the windows itself rather than waiting for a manager that never
# answers (about 2 s a window). The loader itself is left as on a desktop,
# its frame the manager's, so that its X window is its client area.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\AppDefaults\tarvelle-loader.exe\X11 Driver' \
    /v Managed /d Y /f >/dev/null 2>&1
wine cmd /c exit >/dev/null 2>&1 </dev/null
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@"
