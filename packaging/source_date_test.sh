#!/usr/bin/env bash
# The one time of the packages, from source-date-epoch.sh, for the source
# folders builders have: a git work tree gives its commit's time, silently,
# also when another user owns it (as root the folder is handed to nobody);
# a folder git cannot answer for gives its newest file's time and says so,
# naming that file and time.
#
#   source_date_test.sh SOURCE_DATE_EPOCH_SH
set -euo pipefail

script=$1

# shellcheck source=packaging/package-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-test-lib.sh"

commit_time=1700000000
file_time=1750000000
# A tree of two files, the newer one in a subfolder, and build folders whose
# newer files must not count.
make_tree() { # folder
    mkdir -p "$1/sub" "$1/build" "$1/build-windows"
    echo a >"$1/a.txt"
    echo b >"$1/sub/b.txt"
    touch --date=@$((file_time - 100)) "$1/a.txt"
    touch --date=@"$file_time" "$1/sub/b.txt"
    touch --date=@$((file_time + 100)) "$1/build/newer" "$1/build-windows/newer"
}
commit_tree() { # folder
    git -C "$1" init --quiet
    git -C "$1" add a.txt sub/b.txt
    GIT_COMMITTER_DATE=@$commit_time GIT_AUTHOR_DATE=@$commit_time \
        git -C "$1" -c user.name=test -c user.email=test@example.org commit --quiet -m tree
}

# Each row: the folder's kind, the time expected, the words expected on the
# standard error ("" for none).
rows=(
    "git|$commit_time|"
    "git of another user|$commit_time|"
    "no git|$file_time|(it is no git work tree): the packages take the time of its newest file, sub/b.txt: 2025-06-15 15:06:40 UTC ($file_time)."
    "git without commits|$file_time|(git has no commit for it)"
    "broken .git|$file_time|(git cannot read its .git)"
)
for row in "${rows[@]}"; do
    IFS='|' read -r kind expected words <<<"$row"
    tree="$work/$kind/a folder é"
    make_tree "$tree"
    case $kind in
    git) commit_tree "$tree" ;;
    "git of another user")
        if [ "$(id -u)" -ne 0 ]; then
            echo "[$kind] not root: left out (it needs a folder of another user's)"
            continue
        fi
        commit_tree "$tree"
        chown -R nobody: "$work/$kind"
        # The refusal this row is about: plain git will not read the tree.
        if git -C "$tree" log -1 >/dev/null 2>&1; then
            fail "[$kind] git reads a tree of nobody's for root; the row tests nothing"
        fi
        ;;
    "git without commits") git -C "$tree" init --quiet ;;
    "broken .git") echo "gitdir: $work/gone" >"$tree/.git" ;;
    esac
    # Run in French, as a builder may: the words and numbers stay the script's.
    if ! time=$(cd / && LANG=fr_FR.UTF-8 LANGUAGE=fr bash "$script" "$tree" 2>"$work/stderr"); then
        fail "[$kind] source-date-epoch.sh failed: $(cat "$work/stderr")"
        continue
    fi
    [ "$time" = "$expected" ] || fail "[$kind] gave $time, expected $expected"
    if [ -z "$words" ]; then
        [ ! -s "$work/stderr" ] || fail "[$kind] said: $(cat "$work/stderr")"
    elif ! grep -qF -- "$words" "$work/stderr"; then
        fail "[$kind] did not say \"$words\"; it said: $(cat "$work/stderr")"
    fi
done

finish
echo "source-date-epoch.sh gives the commit's time, or says which time it took."
