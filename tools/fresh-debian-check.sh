#!/usr/bin/env bash
# The README's two commands on a fresh Debian, as a new user runs them: a
# minbase Debian 13 (or 12) made with debootstrap from the machine's own
# mirror, with git, make and sudo and an ordinary user in the sudo group (the
# README's first step), a clone of the current commit in that user's home,
# in a folder whose name has a blank and an accent, then, as that user:
#   - `make run` under an X server of its own: the splash shows, a click opens
#     the loader, seat 1A and Save write the four lines of new_loads.txt, and
#     both windows have the pixels of docs/splash.png and docs/loader.png;
#   - `make test`, the Windows part included.
# The base system and every package downloaded are kept in
# ~/.cache/tarvelle-loader/fresh-debian/SUITE, so a second run downloads only
# what changed; the system itself is made anew each time and removed after.
# The release's own Qt for Windows, which takes longer to build than the rest
# of the check, is kept there too (qt-windows/, the user's
# ~/.cache/tarvelle-loader inside); the Wine prefixes made there are not.
#
#   tools/fresh-debian-check.sh [MODE] [trixie | bookworm]   as root; trixie,
#                                  Debian 13, is the default
#   MODE --windows-if-cached   the Windows part only when the release's Qt for
#                              Windows is cached, as make test runs it
#        --qt-windows          only builds that cache (make cache-debian13)
#
# JOBS (default 2) is the build's parallelism there, FUZZ and FUZZ_* reach make fuzz as
# they are, FRESH_DEBIAN_AGAIN=yes runs make test a second time in the same
# system, FRESH_DEBIAN_TEST='COMMANDS' runs those in the clone in place of make
# test (to look into a failure seen there), and FRESH_DEBIAN_SHOTS=DIR receives
# the splash.png and loader.png taken inside. Skipped, with a line that says why, without root, mounts or
# the mirror.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
user=newcomer
# Where the clone goes in the user's home: a blank and an accent, as the README allows.
folder="Mes projets é/loader"
if [ "${1:-}" != --inside ]; then
    mode=whole
    case ${1:-} in
    --windows-if-cached | --qt-windows)
        mode=${1#--}
        shift
        ;;
    esac
    suite=${1:-trixie}
    case $suite in
    trixie | bookworm) ;;
    *)
        echo "usage: $0 [--windows-if-cached | --qt-windows] [trixie | bookworm]" >&2
        exit 2
        ;;
    esac
fi
say() { echo "fresh-debian-check ($suite): $*"; }
skip() {
    say "skipped: $*"
    exit 0
}

# --- Inside a mount namespace of its own: the mounts, the user's steps.
if [ "${1:-}" = --inside ]; then
    root=$2 archives=$3 clone=$4 suite=$5 qt_cache=$6 mode=$7
    unmount() {
        local point
        for point in "home/$user/.cache/tarvelle-loader" tmp dev/shm dev/pts dev sys proc var/cache/apt/archives; do
            if mountpoint -q "$root/$point"; then umount -l "$root/$point"; fi
        done
    }
    trap unmount EXIT
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs -o mode=755 dev "$root/dev"
    for device in null zero full random urandom tty; do
        touch "$root/dev/$device"
        mount --bind "/dev/$device" "$root/dev/$device"
    done
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    ln -s /proc/self/fd "$root/dev/fd"
    for stream in 0:stdin 1:stdout 2:stderr; do ln -s "/proc/self/fd/${stream%%:*}" "$root/dev/${stream#*:}"; done
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmp "$root/tmp"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
    as_user() {
        chroot "$root" runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="/home/$user" \
            USER="$user" LOGNAME="$user" SHELL=/bin/bash LANG=C.UTF-8 JOBS="$JOBS" \
            bash -c "cd ~/$(printf %q "$folder") && $1"
    }

    say "the README's first step, as root: apt install git make sudo"
    # What each step downloads is what the package cache grows by (all of it
    # when the cache is cold) and how long it takes, for the README's figures.
    megabytes() { du -sm "$archives" | cut -f1; }
    took() { # step, start time, megabytes at the start
        say "$1 took $(($(date +%s) - $2)) s and downloaded $(($(megabytes) - $3)) MB of packages"
    }
    in_root apt-get update -q
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q git make sudo
    in_root useradd --create-home --shell /bin/bash --groups sudo "$user"
    # sudo asks for no password here, where a desktop user types theirs.
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 0440 "$root/etc/sudoers.d/$user"
    # The commit under test, as a clone has it: what is committed, nothing else.
    mkdir -p "$root/home/$user/$folder"
    git clone -q --no-hardlinks --no-checkout "$clone" "$root/home/$user/$folder"
    git -C "$root/home/$user/$folder" checkout -q --detach "$(git -C "$clone" rev-parse HEAD)"
    in_root chown -R "$user:$user" "/home/$user/${folder%%/*}"
    # The release's Qt for Windows, where build-qt.sh keeps it for this user.
    mkdir -p "$root/home/$user/.cache/tarvelle-loader"
    mount --bind "$qt_cache" "$root/home/$user/.cache/tarvelle-loader"
    in_root chown -R "$user:$user" "/home/$user/.cache"

    if [ "$mode" = qt-windows ]; then
        say "Qt for Windows, as $user: JOBS=$JOBS"
        # Only the current one stays: a cache whose key is gone would count
        # as one for --windows-if-cached.
        as_user "$(cat <<'QT_STEPS'
set -euo pipefail
make setup-windows
bash tools/windows/build-qt.sh
keep=$(dirname "$(bash tools/windows/build-qt.sh --prefix)")
for old in ~/.cache/tarvelle-loader/qt-windows-*; do
    [ "$old" = "$keep" ] || rm -rf "$old"
done
QT_STEPS
)"
        in_root apt-get autoclean -q >/dev/null
        exit 0
    fi

    # A desktop brings its display server; Xvfb stands in for it, and xdotool,
    # xwd and netpbm drive the program and take its picture.
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        xvfb xauth xdotool x11-apps netpbm
    say "make run, as $user, under an X server of its own"
    start=$(date +%s) downloaded=$(megabytes)
    as_user "$(cat <<'USER_STEPS'
set -euo pipefail
# The clone's own scratch folder ($work) and Xvfb, ended and removed at exit
# with make run and the program.
source tools/x11-scratch.sh
shots=~/shots
mkdir -p "$shots"
start_xvfb 1280x1024 || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=$xvfb_display
began=$(date +%s)
make run JOBS=$JOBS >"$work/make-run.log" 2>&1 &
run=$!
pids+=($run)
# The build comes first; the splash follows it, or make run ends without one.
splash=
until [ -n "$splash" ]; do
    kill -0 $run 2>/dev/null || { cat "$work/make-run.log"; echo "make run ended and no splash appeared"; exit 1; }
    splash=$(xdotool search --onlyvisible --class tarvelle-loader 2>/dev/null | head -1) || true
    [ -n "$splash" ] || sleep 1
done
grep -E '^(Installing|Waiting)' "$work/make-run.log" || true
tail -2 "$work/make-run.log"
echo "the splash shows, $(($(date +%s) - began)) s after make run began"
# The window as the README shows it, pixel for pixel (the captions' font and
# the style are the ones its pictures were taken with), within 10 s.
shoot_as_docs() { # window, name
    for _ in $(seq 50); do
        xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$2.png"
        cmp -s <(pngtopnm "$shots/$2.png") <(pngtopnm "docs/$2.png") && return 0
        sleep 0.2
    done
    echo "the $2 window differs from docs/$2.png (the shot is $shots/$2.png)"
    exit 1
}
shoot_as_docs "$splash" splash
echo "the splash has the pixels of docs/splash.png"
xdotool mousemove --window "$splash" 40 300 click 1
loader=$(timeout 60 xdotool search --sync --onlyvisible --name 'Tarvelle Cabrisan' | head -1)
echo "a click on the picture opens the loader"
program=$(xdotool getwindowpid "$loader")
rm -f build/ui/new_loads.txt
# The loader swallows one press that comes within the double-click interval of
# the click that opened it: a first click on the weight's caption, where a
# click does nothing, goes to that guard or to nothing.
xdotool mousemove --window "$loader" 40 14 click 1
xdotool mousemove --window "$loader" 128 132 click 1 # seat 1A
xdotool mousemove --window "$loader" 108 232 click 1 # Save
expected=$(printf '%s\r\n' \
    'station_load.0=185.000, 20.250, 2.250, 1.750 // Seat 1A' \
    'station_load.1=179.000, 27.000, -2.250, 1.750 // Captain' \
    'station_load.2=179.000, 27.000, 2.250, 1.750 // First Officer' \
    'station_load.3=0.000, -32.500, -2.250, 1.750 // Aft Cargo Bay' | od -c)
for _ in $(seq 100); do [ -s build/ui/new_loads.txt ] && break; sleep 0.1; done
if [ "$(od -c build/ui/new_loads.txt)" != "$expected" ]; then
    echo "new_loads.txt after 1A and Save is not the four lines:"
    od -c build/ui/new_loads.txt
    exit 1
fi
echo "seat 1A and Save wrote the four lines"
# As tools/screenshots.sh leaves it: 2B taken too, the focus on 3A.
xdotool mousemove --window "$loader" 168 196 click 1
xdotool key --window "$loader" Tab
xdotool mousemove 1270 1010
shoot_as_docs "$loader" loader
echo "the loader has the pixels of docs/loader.png"
kill "$program"
wait $run 2>/dev/null || true
USER_STEPS
)"
    took "make run, the splash, Save and the pictures" "$start" "$downloaded"
    # Everything the user's make test passes on: its parallelism and the fuzzing's settings.
    settings=$({ env | grep -E '^FUZZ(_[A-Z0-9_]*)?=' || true; } |
        while IFS= read -r setting; do printf '%q ' "$setting"; done)
    # The fresh-Debian check inside skips itself: the user is not root.
    start=$(date +%s) downloaded=$(megabytes)
    if [ -n "${FRESH_DEBIAN_TEST:-}" ]; then
        say "in place of make test, as $user: $FRESH_DEBIAN_TEST"
        as_user "$FRESH_DEBIAN_TEST"
        windows=
    elif [ "$mode" = windows-if-cached ] && ! compgen -G "$qt_cache/qt-windows-*/complete" >/dev/null; then
        builder="tools/fresh-debian-check.sh --qt-windows $suite"
        [ "$suite" != trixie ] || builder="make cache-debian13"
        say "make test without Windows, as $user: this release's Qt for Windows is not cached" \
            "($builder builds it): ${settings}JOBS=$JOBS"
        as_user "make test JOBS=$JOBS TEST_WINDOWS=no $settings"
        windows="TEST_WINDOWS=no "
    else
        say "make test, as $user: ${settings}JOBS=$JOBS"
        as_user "make test JOBS=$JOBS $settings"
        windows=
    fi
    took "make test" "$start" "$downloaded"
    # A user who runs it again has every build of the first run in place.
    if [ "${FRESH_DEBIAN_AGAIN:-}" = yes ]; then
        say "make test again, as $user"
        start=$(date +%s) downloaded=$(megabytes)
        as_user "make test JOBS=$JOBS $windows$settings"
        took "make test again" "$start" "$downloaded"
    fi
    # Packages no longer in the mirror leave the cache.
    in_root apt-get autoclean -q >/dev/null
    exit 0
fi

# --- On the host: can it run here at all?
[ "$(id -u)" -eq 0 ] || skip "needs root for debootstrap, chroot and mounts (sudo $0 runs it)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (tools/setup.sh test installs it)"
unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace here (unshare -m failed)"
probe=$(mktemp -d)
if ! unshare --mount --propagation private mount -t tmpfs probe "$probe" 2>/dev/null; then
    rmdir "$probe"
    skip "no mounts here (mount -t tmpfs failed)"
fi
rmdir "$probe"

# The machine's own mirror: the address of the first source, deb822 or
# sources.list, whose suites are the host release's own, and of the first one
# whose suites are its security updates. Each source prints "URI suite...".
sources() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = "" }
             { uris = ""; suites = ""; n = split($0, lines, "\n")
               for (i = 1; i <= n; i++) {
                   if (lines[i] ~ /^[Uu][Rr][Ii][Ss]:/) uris = substr(lines[i], 6)
                   if (lines[i] ~ /^[Ss]uites:/) suites = substr(lines[i], 8)
               }
               count = split(uris, each, " ")
               for (u = 1; u <= count; u++) print each[u], suites }' "$file"
    done
    if [ -f /etc/apt/sources.list ]; then
        awk '$1 == "deb" { for (i = 2; i < NF; i++) if ($i ~ /^[a-z+]+:\/\//) { print $i, $(i + 1); break } }' \
            /etc/apt/sources.list
    fi
}
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(sources | awk -v release="$codename" '{ for (i = 2; i <= NF; i++) if ($i == release) { print $1; exit } }')
security=$(sources | awk -v release="$codename" '{ for (i = 2; i <= NF; i++) if ($i == release "-security") { print $1; exit } }')
mirror=${mirror:-http://deb.debian.org/debian}
mirror=${mirror%/}
security=${security:-${mirror%/debian}/debian-security}
security=${security%/}
# The mirror's host and port, for a first look whether it answers.
address=$(echo "$mirror" | sed -E 's|^[a-z+]+://([^/]+).*|\1|')
host=${address%:*}
port=${address##*:}
if [ "$port" = "$address" ]; then
    port=80
    case $mirror in https://*) port=443 ;; esac
fi
timeout 20 bash -c "exec 3<>/dev/tcp/$host/$port" 2>/dev/null || skip "the mirror $mirror cannot be reached"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tarvelle-loader/fresh-debian/$suite"
mkdir -p "$cache/archives/partial"
# One check at a time: they share the cache.
exec 9>"$cache/.lock"
flock 9
say "from $mirror and $security"

# The base system, made once and renewed after a month so that it stays near
# the mirror's current point release.
include=ca-certificates
tarball="$cache/$suite-minbase-$(echo "$mirror $include" | md5sum | cut -c1-8).tar.gz"
find "$cache" -maxdepth 1 -name "$suite-minbase-*.tar.gz" -mtime +30 -delete
# The scratch folder ($work), removed at exit, on a disk rather than in memory:
# the system takes a few GB.
TMPDIR=${TMPDIR:-/var/tmp} source "$here/x11-scratch.sh"
# Runs a command in a private mount and process namespace: however it ends, no
# mount and no process of it stays behind. When unshare ends, its child, the
# namespace's first process, is killed, and every other one with it; unshare
# itself ignores SIGINT and SIGTERM while its child runs.
contained=
trap '[ -z "$contained" ] || kill -KILL $contained 2>/dev/null' INT TERM HUP
contained() {
    local status=0
    unshare --mount --propagation private --pid --fork --kill-child "$@" &
    contained=$!
    wait $contained || status=$?
    # A signal ends wait early; unshare is gone soon after.
    while kill -0 $contained 2>/dev/null; do wait $contained || status=$?; done
    contained=
    return $status
}
if [ ! -f "$tarball" ]; then
    say "debootstrap --variant=minbase --make-tarball (once; cached in $cache)"
    contained debootstrap --variant=minbase --include=$include --make-tarball="$work/base.tar.gz" \
        "$suite" "$work/make-tarball" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { cat "$work/debootstrap.log"; exit 1; }
    mv "$work/base.tar.gz" "$tarball"
    rm -rf "$work/make-tarball"
fi
root="$work/root"
# debootstrap mounts /proc and /sys in the new system while it works.
contained debootstrap --variant=minbase --include=$include --unpack-tarball="$tarball" \
    "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || { cat "$work/debootstrap.log"; exit 1; }

# The release's own sources, as its installer writes them, and the host's name service.
rm -f "$root/etc/apt/sources.list"
cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# Packages start no service in a chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

export JOBS=${JOBS:-2}
mkdir -p "$cache/qt-windows"
status=0
contained bash "$here/fresh-debian-check.sh" --inside "$root" "$cache/archives" \
    "$(git -C "$here/.." rev-parse --show-toplevel)" "$suite" "$cache/qt-windows" "$mode" || status=$?
# Only Qt for Windows carries over: the next run makes its Wine prefix anew.
rm -rf "$cache/qt-windows"/wine-*
if [ -n "${FRESH_DEBIAN_SHOTS:-}" ] && compgen -G "$root/home/$user/shots/*.png" >/dev/null; then
    mkdir -p "$FRESH_DEBIAN_SHOTS"
    cp "$root/home/$user/shots/"*.png "$FRESH_DEBIAN_SHOTS/"
    say "screenshots in $FRESH_DEBIAN_SHOTS"
fi
if [ $status -ne 0 ]; then
    say "failed"
    exit $status
fi
say "passed"
