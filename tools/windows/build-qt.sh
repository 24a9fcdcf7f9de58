#!/usr/bin/env bash
# Builds Qt for Windows x86-64 (qtbase: Core, Gui, Widgets, Test) from the
# source Debian builds its own Qt 6 from, cross-compiled with MinGW-w64, and
# GoogleTest from Debian's googletest sources, into a cache folder outside the
# work tree. The folder's name carries the Qt version and a hash of everything
# that shapes the build, and a stamp written last marks it complete, so a
# second run (or a later clone) reuses it and a killed build is started over.
#
#   build-qt.sh            build when missing; print the prefix last
#   build-qt.sh --prefix   only print where the prefix is (or will be)
#
# JOBS (default 8) and the nice level keep the build polite on a shared machine.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$(cd "$here/../../cmake" && pwd)/mingw-w64-x86_64.cmake"
jobs="${JOBS:-8}"

# The Windows Qt must be the version of the host Qt whose moc, rcc and uic it
# uses; both come from Debian's qt6-base of the same version.
debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt_version="${debian_version%%+*}"
host_cmake_dir="/usr/lib/$(gcc -print-multiarch)/cmake"

configure_options=(
    -release -opensource -confirm-license
    -nomake examples -nomake tests
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -qt-host-path /usr
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
    -no-feature-printsupport -no-opengl -no-dbus -no-icu -no-glib -no-zstd
    # Debian's source lacks wintab, which tablet events on Windows need.
    -no-feature-tabletevent
)

# The build is reproducible, so that two caches of one key hold the same DLLs
# wherever they are: every time stamp the linker, rcc and the like write is
# the time of Debian's source release (SOURCE_DATE_EPOCH, below), and the file
# names __FILE__ gives (a few messages of QtWidgets) are below qtbase/, not
# below the cache folder. The line names that in the key, which retires the
# caches built before, whose DLLs carry their build's time and folder.
reproducible="time stamps: SOURCE_DATE_EPOCH of debian/changelog; -ffile-prefix-map"

key="$(printf '%s\n' "$debian_version" "${configure_options[@]}" "$host_cmake_dir" "$reproducible" \
    "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix googletest)" \
    | cat - "$toolchain" | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tarvelle-loader"
root="$cache/qt-windows-$qt_version-$key"
prefix="$root/install"
stamp="$root/complete"

if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi
# One build at a time: a second clone waits for the first and then reuses it.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

# apt-get source needs a deb-src entry: copy the entry of the mirror the
# machine already takes its packages from (deb822 or one-line form), with the
# same signing key, when there is none.
if ! grep -q '^Package: qt6-base$' < <(apt-cache showsrc qt6-base 2>/dev/null); then
    shopt -s nullglob
    deb822=(/etc/apt/sources.list.d/*.sources)
    oneline=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    shopt -u nullglob
    entries="$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/deb-src/ {
            sub(/Types:[^\n]*/, "Types: deb-src"); print }' "${deb822[@]}" /dev/null)"
    if [ -n "$entries" ]; then
        printf '%s\n' "$entries" | "${as_root[@]}" tee \
            /etc/apt/sources.list.d/tarvelle-loader-deb-src.sources >/dev/null
    else
        grep -h '^deb ' "${oneline[@]}" 2>/dev/null | sed 's/^deb /deb-src /' \
            | "${as_root[@]}" tee /etc/apt/sources.list.d/tarvelle-loader-deb-src.list >/dev/null
    fi
    "${as_root[@]}" apt-get update
fi

rm -rf "$root"
mkdir -p "$root/download"
# Qt's installed qt.toolchain.cmake names the toolchain Qt was configured
# with: a copy in the cache's own folder keeps the cache usable once the clone
# that built it moves or goes. The key hashes its content, not where it lies.
cp "$toolchain" "$root/mingw-w64-x86_64.cmake"
toolchain="$root/mingw-w64-x86_64.cmake"
log="$root/times.txt"
cd "$root/download"
apt-get source --download-only "qt6-base=$debian_version"
# dpkg-source applies Debian's patches, as Debian's own build does; without
# --no-copy it would leave a copy of the 46 MB tarball beside the source.
dpkg-source --no-copy -x ./qt6-base_*.dsc "$root/source"
rm -rf "$root/download"
# Qt's CMake scripts read back files they wrote (config.opt, configure's
# arguments one a line; each library's .prl and .pc, with their paths) with
# file(STRINGS), which without an encoding takes ASCII only and cuts a line at
# its first other letter: from a cache in "/home/josé" configure would name a
# prefix and a toolchain that are not there, and each .prl would be copied to
# a file "/home/jos". Every such call in Qt's cmake folder reads UTF-8 here,
# which changes nothing that is ASCII, so the DLLs stay those of the key.
cmake_scripts="$root/source/cmake"
sed -i 's/^\( *file(STRINGS [^)]*\))$/\1 ENCODING UTF-8)/' "$cmake_scripts"/*.cmake
for script in QtProcessConfigureArgs QtFinishPrlFile QtFinishPkgConfigFile; do
    if ! grep -q 'file(STRINGS' "$cmake_scripts/$script.cmake" ||
        grep 'file(STRINGS' "$cmake_scripts/$script.cmake" | grep -qv 'ENCODING UTF-8)$'; then
        echo "$cmake_scripts/$script.cmake reads its files otherwise than Qt 6.4 to 6.8" \
            "did: see that it reads them as UTF-8, then change build-qt.sh to match" >&2
        exit 1
    fi
done
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/source/debian/changelog" -S Timestamp)"
export SOURCE_DATE_EPOCH

mkdir -p "$root/build"
cd "$root/build"
start=$(date +%s)
# The flags are one string that the build's shell splits at blanks: the
# folders go in single quotes, so that a cache whose path has a blank maps them
# too. Qt 6.8's configure cannot hand on a single quote inside quotes.
prefix_maps="-ffile-prefix-map='$root/source'=qtbase -ffile-prefix-map='$root/build'=qtbase-build"
case $root in
*\'*)
    echo "The cache path has a single quote: QtWidgets will carry its folder names" >&2
    prefix_maps=
    ;;
esac
# Qt 6.4's configure finds its own folder with an unquoted `dirname $0`, which
# a blank in the cache's path splits: called by a path without one, it works.
nice -n 10 ../source/configure -prefix "$prefix" "${configure_options[@]}" \
    -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_C_FLAGS="$prefix_maps" -DCMAKE_CXX_FLAGS="$prefix_maps"
configured=$(date +%s)
nice -n 10 cmake --build . --parallel "$jobs"
built=$(date +%s)
nice -n 10 cmake --install .
installed=$(date +%s)

# GoogleTest and GoogleMock for the core tests, into the same prefix.
cmake -S /usr/src/googletest -B "$root/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF
nice -n 10 cmake --build "$root/googletest" --parallel "$jobs"
cmake --install "$root/googletest"
finished=$(date +%s)

{
    echo "jobs: $jobs"
    echo "configure: $((configured - start)) s"
    echo "build: $((built - configured)) s"
    echo "install: $((installed - built)) s"
    echo "googletest: $((finished - installed)) s"
} | tee "$log"
rm -rf "$root/build" "$root/googletest" "$root/source"
touch "$stamp"
echo "$prefix"
