#!/usr/bin/env bash
# The archive as a user gets it: cpack makes it, it unpacks into one folder
# holding everything, the program starts from there with nothing written at
# start, the metainfo and the desktop entry pass their validators, and
# install-desktop.sh writes an entry that starts this very program, whatever
# the folder is called.
#
#   archive_test.sh CPACK CPACK_CONFIG PACKAGE_FILE_NAME
set -euo pipefail

cpack=$1
config=$2
name=$3
app_id=net.tarvelle.loader

# shellcheck source=packaging/package-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-test-lib.sh"

# --- The archive: made by cpack, one folder, exactly the files a user needs.
if ! "$cpack" -G TGZ --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    stop "cpack -G TGZ failed"
fi
archive=$work/out/$name.tar.gz
[ -f "$archive" ] || stop "cpack made no $name.tar.gz; it made: $(ls "$work/out")"

tar -tzf "$archive" | grep -v '/$' | sort >"$work/entries"
outside=$(grep -v -x "$name/.*" "$work/entries" || true)
[ -z "$outside" ] || fail "entries outside the folder $name/: $outside"
printf '%s\n' "$name"/{LiberationSans-LICENSE.txt,README.txt,install-desktop.sh,$app_id.metainfo.xml,tarvelle-loader,tarvelle-loader.desktop.in,tarvelle-loader.png,tarvelle-loader.svg} \
    | sort >"$work/expected"
diff -u "$work/expected" "$work/entries" >&2 || fail "the archive does not hold exactly the expected files"

# A folder name with a space, as a user's own folders often have.
mkdir "$work/My programs"
tar -xzf "$archive" -C "$work/My programs"
folder="$work/My programs/$name"
program=$folder/tarvelle-loader

[ -x "$program" ] || stop "the program is not an executable file in the folder"
[ -x "$folder/install-desktop.sh" ] || fail "install-desktop.sh is not executable"
# Bytes 16..23 of a PNG are its width and height.
png_size=$(od -An -tx1 -j16 -N8 "$folder/tarvelle-loader.png" | tr -d ' \n')
[ "$png_size" = 0000010000000100 ] || fail "tarvelle-loader.png is not 256 x 256 (IHDR size $png_size)"
grep -q '<svg' "$folder/tarvelle-loader.svg" || fail "tarvelle-loader.svg is no SVG"
leftover=$(grep -l '@[A-Z_]*@' "$folder/README.txt" "$folder/$app_id.metainfo.xml" || true)
[ -z "$leftover" ] || fail "placeholders left unconfigured in: $leftover"
# Debian 13's program does not start on 12: the name and README.txt say which
# release built it, and README.txt where it runs.
# shellcheck disable=SC1091
release=$(. /etc/os-release && echo "${ID:-}|${VERSION_ID:-}")
if [ "${release%|*}" = debian ]; then
    version=${release#*|}
    [[ $name == *-Linux-Debian$version ]] || fail "the name $name does not say Debian $version built it"
    grep -q "^This archive was built on Debian $version\. It runs on Debian ${version}[ ,.]" "$folder/README.txt" \
        || fail "README.txt does not say that Debian $version built it and it runs there"
    if [ "$version" = 12 ]; then
        grep -q "runs on Debian 12 and Debian 13\.$" "$folder/README.txt" \
            || fail "README.txt does not say that Debian 12's archive runs on Debian 13 too"
    fi
fi

# --- The program: every library found, and it starts from its folder.
missing_libraries=$(ldd "$program" | grep 'not found' || true)
[ -z "$missing_libraries" ] || fail "libraries not found: $missing_libraries"

listing_before=$(ls -A "$folder")
# Started from elsewhere, as a desktop menu does: it must find all it needs by itself.
(cd / && QT_QPA_PLATFORM=offscreen exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
sleep 2
if kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
else
    wait "$program_pid" && status=0 || status=$?
    fail "the program ended within 2 s (status $status): $(cat "$work/program.log")"
fi
program_pid=
[ "$(ls -A "$folder")" = "$listing_before" ] || fail "the program wrote into its folder at start: $(ls -A "$folder")"

# --- The metainfo.
# A homepage must be a real address and the project has none yet. AppStream 1.0
# warns of that (url-homepage-missing) and fails on any warning, 0.16 only
# notes it: that one warning is accepted, and nothing else.
if ! appstreamcli validate --no-net "$folder/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1; then
    if grep -q -x 'W: [^ ]*: url-homepage-missing' "$work/appstream.log" \
        && ! grep -E '^[EW]: ' "$work/appstream.log" | grep -q -v -x 'W: [^ ]*: url-homepage-missing'; then
        echo "appstreamcli validate: accepted the one warning url-homepage-missing (the project has no homepage)"
    else
        fail "appstreamcli validate: $(cat "$work/appstream.log")"
    fi
fi
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$folder/$app_id.metainfo.xml" \
    || fail "the metainfo does not launch $app_id.desktop, the entry install-desktop.sh writes"

# --- install-desktop.sh, for folder names that need quoting in Exec. The
# folder is reached through a link of that name; each row is the name and the
# Exec value the desktop entry rules make of <folder>/tarvelle-loader:
# the path in double quotes with " ` $ \ escaped, % doubled, and every
# backslash then doubled once more.
# shellcheck disable=SC2016 # the $ and ` are the point of the row
cases=(
    'plain|"@/plain/tarvelle-loader"'
    'with space|"@/with space/tarvelle-loader"'
    'fuel 100%|"@/fuel 100%%/tarvelle-loader"'
    "pilot's \"kit\"|\"@/pilot's \\\\\"kit\\\\\"/tarvelle-loader\""
    'cost $5 `x`|"@/cost \\$5 \\`x\\`/tarvelle-loader"'
    'back\slash|"@/back\\\\slash/tarvelle-loader"'
)
mkdir "$work/links"
case_number=0
for row in "${cases[@]}"; do
    link_name=${row%%|*}
    expected_exec=${row#*|}
    expected_exec=${expected_exec//@/"$work/links"}
    expected_try_exec=$work/links/${link_name//\\/\\\\}/tarvelle-loader
    ln -s "$folder" "$work/links/$link_name"
    data=$work/data-$((++case_number))
    entry=$data/applications/$app_id.desktop

    if ! XDG_DATA_HOME=$data "$folder/install-desktop.sh" "$work/links/$link_name" >"$work/install.log" 2>&1; then
        fail "[$link_name] install-desktop.sh failed: $(cat "$work/install.log")"
        continue
    fi
    [ -f "$entry" ] || { fail "[$link_name] no entry $entry"; continue; }
    # Hints count too: the validator prints nothing for an entry it has no remark on.
    if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
        fail "[$link_name] desktop-file-validate: $validation"
    fi
    exec_line=$(grep '^Exec=' "$entry")
    [ "$exec_line" = "Exec=$expected_exec" ] \
        || fail "[$link_name] $exec_line, expected Exec=$expected_exec"
    try_exec_line=$(grep '^TryExec=' "$entry")
    [ "$try_exec_line" = "TryExec=$expected_try_exec" ] \
        || fail "[$link_name] $try_exec_line, expected TryExec=$expected_try_exec"
    grep -q "^Icon=$app_id\$" "$entry" || fail "[$link_name] the entry does not name the icon $app_id"
    for icon in scalable/apps/$app_id.svg 256x256/apps/$app_id.png; do
        [ -f "$data/icons/hicolor/$icon" ] || fail "[$link_name] icon $icon not installed"
    done
done

# --remove takes out everything it put in, and nothing is left in the program's folder.
XDG_DATA_HOME=$data "$folder/install-desktop.sh" --remove >/dev/null
left=$(find "$data" -type f)
[ -z "$left" ] || fail "--remove left: $left"
[ "$(ls -A "$folder")" = "$listing_before" ] || fail "install-desktop.sh wrote into the program's folder"

# A folder without the program is refused, and no entry is made for it.
mkdir "$work/empty"
if XDG_DATA_HOME=$work/data-empty "$folder/install-desktop.sh" "$work/empty" >/dev/null 2>&1; then
    fail "install-desktop.sh accepted a folder without the program"
fi
[ ! -e "$work/data-empty/applications/$app_id.desktop" ] || fail "an entry was made for a folder without the program"

finish
echo "The archive $name.tar.gz unpacks, starts and installs its desktop entry."
