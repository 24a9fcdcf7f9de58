#!/usr/bin/env bash
# Installs the Debian packages the loader needs, group by group, but only those
# that are missing, so a second run is quick and offline. Debian 12 and 13 are
# both served; where a package's name differs, the lists below say so.
#
#   tools/setup.sh run          what building and running the program needs
#   tools/setup.sh run test     and what the tests, the sanitizer build, the
#                               fuzzer and the benchmarks need
#   tools/setup.sh windows      what the Windows build and its tests under Wine need
#   tools/setup.sh              every group
#   tools/setup.sh --dry-run …  lists what is missing and installs nothing
#   tools/setup.sh --list …     prints the groups' packages, one a line
#
# When another program holds the package manager (a desktop's automatic
# updates on its first boot do), it waits up to APT_LOCK_TIMEOUT seconds
# (default 1800) and says what it waits for.
set -euo pipefail

# The release decides a few names; a release newer than 13 takes 13's.
# shellcheck disable=SC1091
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [ -n "$release" ] && [ "${release%%.*}" -le 12 ] 2>/dev/null; then
    # Debian 12's fonts-liberation is Liberation 1: Liberation 2, the
    # captions' font, is fonts-liberation2.
    caption_font=(fonts-liberation fonts-liberation2)
    # Plasma 5's KWin holds the global shortcuts (Alt+F4) itself.
    kwin_shortcuts=()
else
    # Debian 13's fonts-liberation is Liberation 2; fonts-liberation2 is an
    # empty transitional package there.
    caption_font=(fonts-liberation)
    # Plasma 6's KWin takes the global shortcuts (Alt+F4) from a service of
    # their own, which a desktop session starts and tools/wm-check.sh does.
    kwin_shortcuts=(kglobalacceld)
fi

group_run=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # libxcb, through which the windows ask the X11 window manager for their hints.
    libxcb1-dev
    # The captions' font, which the build puts inside the program.
    "${caption_font[@]}"
    # The Wayland platform plugin, for QT_QPA_PLATFORM=wayland.
    qt6-wayland
)
# clang, its runtimes, llvm and clang-format in the release's own version
# (14 on Debian 12, 19 on Debian 13); strace for tools/check-run-packages.sh,
# debootstrap for tools/fresh-debian-check.sh.
group_test=(
    clang libclang-rt-dev llvm clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    locales
    xvfb xauth x11-utils x11-apps netpbm xdotool libxcb1-dev libxcb-xtest0-dev
    desktop-file-utils appstream librsvg2-bin
    weston xwayland
    # The desktops' window managers the program is run under (tools/wm-check.sh),
    # with their session bus; the accessibility bus a screen reader listens on.
    kwin-x11 "${kwin_shortcuts[@]}" xfwm4 openbox icewm fluxbox wmctrl dbus-daemon dbus-bin at-spi2-core
    strace debootstrap
)
# Installed without the packages they recommend: KWin's would bring a whole
# Plasma desktop (about 650 MB more to download), which the checks need none of;
# fluxbox's, a terminal and wallpaper setters.
without_recommends=(kwin-x11 fluxbox)
# The Windows build: MinGW-w64 (posix threads), the tools to unpack Qt's
# source, GoogleTest's source, Ninja, the icon maker, Wine to test under, zip.
group_windows=(
    g++-mingw-w64-x86-64-posix dpkg-dev googletest ninja-build icoutils
    wine wine64 zip unzip
    locales
)
# The locales a group's checks run in, generated where missing:
# packaging/check-reproducible.sh builds its second copy in French, whose
# binutils words differ from the C locale's.
locales_windows=(fr_FR.UTF-8)

dry_run=false
list=false
groups=()
for argument in "$@"; do
    case $argument in
    --dry-run) dry_run=true ;;
    --list) list=true ;;
    run | test | windows) groups+=("$argument") ;;
    *)
        echo "usage: $0 [--dry-run | --list] [run] [test] [windows]" >&2
        exit 2
        ;;
    esac
done
[ ${#groups[@]} -eq 0 ] && groups=(run test windows)

packages=()
wanted_locales=()
for group in "${groups[@]}"; do
    declare -n members="group_$group"
    packages+=("${members[@]}")
    declare -n group_locales="locales_$group"
    wanted_locales+=("${group_locales[@]}")
done
if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
# locale -a names fr_FR.UTF-8 as fr_FR.utf8.
missing_locales=()
for name in "${wanted_locales[@]}"; do
    listed=${name%%.*}.$(echo "${name#*.}" | tr -d - | tr '[:upper:]' '[:lower:]')
    if ! grep -qxF "$listed" < <(locale -a 2>/dev/null); then
        missing_locales+=("$name")
    fi
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
    $dry_run && echo "Nothing to install for: ${groups[*]}"
    exit 0
fi
if $dry_run; then
    [ ${#missing[@]} -eq 0 ] || echo "Would install: ${missing[*]}"
    [ ${#missing_locales[@]} -eq 0 ] || echo "Would generate the locales: ${missing_locales[*]}"
    exit 0
fi

[ ${#missing[@]} -eq 0 ] || echo "Installing: ${missing[*]}"
[ ${#missing_locales[@]} -eq 0 ] || echo "Generating the locales: ${missing_locales[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "These packages and locales are missing and neither root nor sudo is available:" \
        "${missing[*]} ${missing_locales[*]}" >&2
    exit 1
fi

lock_timeout=${APT_LOCK_TIMEOUT:-1800}
# The process that holds a lock file of the package manager, as "pid name",
# or nothing. apt and dpkg take fcntl locks, which /proc/locks lists, by
# device and inode, for every user.
lock_holder() { # lock file
    local device inode
    device=$(stat -c '%Hd %Ld' "$1" 2>/dev/null) || return 0
    inode=$(stat -c %i "$1")
    # shellcheck disable=SC2086 # major and minor
    device=$(printf '%02x:%02x' $device)
    awk -v id="$device:$inode" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks |
        while read -r pid; do echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo '?')"; done
}
# The line that says what the set-up waits for, when something holds the lock.
say_if_held() { # lock file, what it guards
    local holder
    holder=$(lock_holder "$1")
    [ -z "$holder" ] || echo "Waiting for ${holder#* } (process ${holder%% *}) to release $2" \
        "($1), up to $((lock_timeout / 60)) minutes: automatic updates hold it for a while"
}

# apt-get update does not wait for the lists' lock, so the set-up waits for it,
# before and, should another program take it in between, after a first try.
waited=0
wait_for_lists() {
    say_if_held /var/lib/apt/lists/lock "the package lists"
    while [ -n "$(lock_holder /var/lib/apt/lists/lock)" ]; do
        if [ $waited -ge "$lock_timeout" ]; then
            echo "The package lists are still locked after $waited s" >&2
            exit 1
        fi
        sleep 5
        waited=$((waited + 5))
    done
}
if [ ${#missing[@]} -gt 0 ]; then
    wait_for_lists
    until "${as_root[@]}" apt-get update; do
        [ -n "$(lock_holder /var/lib/apt/lists/lock)" ] || exit 1
        wait_for_lists
    done
    # apt-get install waits for dpkg's lock by itself, for as long as it is told.
    say_if_held /var/lib/dpkg/lock-frontend "the package manager"
fi
with=()
bare=()
for package in "${missing[@]}"; do
    if printf '%s\n' "${without_recommends[@]}" | grep -qxF "$package"; then
        bare+=("$package")
    else
        with+=("$package")
    fi
done
install() { # apt-get options and packages
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout="$lock_timeout" install -y "$@"
}
[ ${#with[@]} -eq 0 ] || install "${with[@]}"
[ ${#bare[@]} -eq 0 ] || install --no-install-recommends "${bare[@]}"
# Each locale on in /etc/locale.gen (the locales package lists them all, off),
# then generated with those already on.
if [ ${#missing_locales[@]} -gt 0 ]; then
    for name in "${missing_locales[@]}"; do
        line="$name ${name#*.}"
        if grep -qxF "# $line" /etc/locale.gen; then
            "${as_root[@]}" sed -i "s/^# $line\$/$line/" /etc/locale.gen
        elif ! grep -qxF "$line" /etc/locale.gen; then
            echo "$line" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
        fi
    done
    "${as_root[@]}" locale-gen
fi
