#!/usr/bin/env bash
# The zip's DLLs in every builder's language, and the package step's check
# of them. cpack in French, whose binutils says "Nom DLL:" for "DLL Name:",
# makes the very bytes it makes in the C locale. A zip from which one DLL is
# taken out before it is packed (as that French reading once did to all of
# Qt's) fails the package step, which names the DLL and what imports it, and
# leaves neither the zip nor its line in SHA256SUMS.
#
#   dll_check_test.sh CPACK CPACK_CONFIG PACKAGE_FILE_NAME OBJDUMP
set -euo pipefail

cpack=$1
config=$2
name=$3
objdump=$4

# shellcheck source=packaging/package-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../package-test-lib.sh"

# Without the locale, LANG=fr_FR.UTF-8 would quietly be the C locale.
grep -qxF fr_FR.utf8 < <(locale -a) || stop "the locale fr_FR.UTF-8 is missing (tools/setup.sh windows makes it)"

package() { # output folder, language, cpack arguments...
    local out=$1 language=$2
    shift 2
    mkdir -p "$out"
    (unset LC_ALL LANGUAGE && LANG=$language exec "$cpack" -G ZIP --config "$config" -B "$out" "$@") \
        >"$out.log" 2>&1
}

# --- The same zip in French as in the C locale, made in a folder whose path
# has a blank and an accent, as a clone's may.
packages="$work/Mes paquets é"
package "$packages/c" C.UTF-8 || stop "cpack failed in the C locale: $(tail -20 "$packages/c.log")"
package "$packages/fr" fr_FR.UTF-8 || stop "cpack failed in French: $(tail -20 "$packages/fr.log")"
cmp "$packages/c/$name.zip" "$packages/fr/$name.zip" \
    || fail "the zip made in French differs from the one made in the C locale"
grep -q -x "$name/Qt6Core.dll" < <(unzip -Z1 "$packages/fr/$name.zip") || fail "the zip made in French lacks Qt6Core.dll"
unzip -p "$packages/c/$name.zip" "$name/tarvelle-loader.exe" >"$work/program.exe"
(unset LC_ALL LANGUAGE && LANG=fr_FR.UTF-8 exec "$objdump" -p "$work/program.exe") >"$work/headers-fr"
if grep -q 'Nom DLL' "$work/headers-fr"; then
    echo "objdump speaks French here, as it did for the builders whose zip lacked Qt"
fi

# --- A zip that lacks a DLL: each row the DLL taken out and one binary that imports it.
cat >"$work/take-out.cmake" <<'EOF'
file(GLOB_RECURSE found "${CPACK_TOPLEVEL_DIRECTORY}/*/${CPACK_TARVELLE_TAKE_OUT}")
if(NOT found)
    message(FATAL_ERROR "no ${CPACK_TARVELLE_TAKE_OUT} staged to take out")
endif()
file(REMOVE ${found})
EOF
rows=(
    "Qt6Gui.dll|tarvelle-loader.exe"
    "libwinpthread-1.dll|libstdc++-6.dll"
)
for row in "${rows[@]}"; do
    dll=${row%|*}
    importer=${row#*|}
    out=$work/without-$dll
    mkdir -p "$out"
    # A zip of that name and its line, as an earlier package step leaves them.
    cp "$packages/c/$name.zip" "$out/"
    cp "$packages/c/SHA256SUMS" "$out/"
    if package "$out" C.UTF-8 -D CPACK_PRE_BUILD_SCRIPTS="$work/take-out.cmake" -D CPACK_TARVELLE_TAKE_OUT="$dll"; then
        fail "[$dll] the package step passed with $dll taken out"
    fi
    grep -q "no $dll staged" "$out.log" && stop "[$dll] the staged folder has no $dll; the row tests nothing"
    # The missing DLL's line: its name, then every binary that imports it.
    line=$(grep -E "^ +$dll, imported by " "$out.log" || true)
    [ -n "$line" ] || fail "[$dll] the failure does not name $dll as missing: $(cat "$out.log")"
    [[ $line == *" $importer"* ]] || fail "[$dll] the failure does not name $importer as its importer: $line"
    [ ! -e "$out/$name.zip" ] || fail "[$dll] a zip lacking $dll was left in the package folder"
    if [ -e "$out/SHA256SUMS" ] && grep -q " $name.zip\$" "$out/SHA256SUMS"; then
        fail "[$dll] SHA256SUMS still has a line for the zip"
    fi
done

finish
echo "The zip is the same in French; a zip lacking a DLL fails the package step and names it."
