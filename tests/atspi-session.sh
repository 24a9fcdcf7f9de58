#!/usr/bin/env bash
# Runs a program where a screen reader would meet it: in an Xvfb of its own,
# with a session bus of its own and the accessibility bus on it, and Qt's
# bridge to that bus switched on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as a
# desktop with a screen reader running sets it).
#   tests/atspi-session.sh PROGRAM [ARGUMENTS...]
# Needs xvfb, dbus and at-spi2-core; exits with 77 (skipped) where
# one is missing.
set -euo pipefail

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
for tool in Xvfb dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done
[ -n "$launcher" ] || { echo "SKIP: at-spi-bus-launcher (at-spi2-core) is not installed" >&2; exit 77; }

# A session bus of its own, so that no desktop's screen reader is disturbed.
if [ -z "${TARVELLE_ATSPI_SESSION:-}" ]; then
    TARVELLE_ATSPI_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=tools/x11-scratch.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tools/x11-scratch.sh"


start_xvfb 1280x1024 || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$xvfb_display

# Qt asks the session bus for the accessibility bus once, at start: the
# launcher must own its name by then.
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
has_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
eventually has_bus || { cat "$work/launcher.log" >&2; echo "the accessibility bus did not start" >&2; exit 1; }

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
