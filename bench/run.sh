#!/usr/bin/env bash
# Measures the loader against the floor (a bare Qt window of the loader
# window's size) on a private Xvfb without a window manager, then runs the
# core benchmark.
#
#   bash bench/run.sh [PAIRS]      (default 5; BENCH_PAIRS works too)
#
# BENCH_IDLE_S sets the idle period (default 10 s). Builds Release into
# build-bench. After one warm-up run of each program, loader and floor runs
# alternate, so that a drift of the machine's load touches both alike. Then
# BENCH_STARTUP_PAIRS (default 20) short pairs measure the start-up alone, whose
# median holds still far better on a busy machine than that of a few runs.
# BENCH_INSTRUCTION_RUNS (default 5) runs of each under callgrind count the
# instructions until the first window maps, which no load of the machine moves;
# they are left out where valgrind is missing. BENCH_LOADER=PATH measures that loader executable instead of the one built,
# for instance a trial build of a change. JOBS sets the build's parallel jobs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
pairs=${1:-${BENCH_PAIRS:-5}}
idle=${BENCH_IDLE_S:-10}
startup_pairs=${BENCH_STARTUP_PAIRS:-20}
loader=${BENCH_LOADER:-$build/ui/tarvelle-loader}
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "PAIRS must be a positive whole number, not '$pairs'" >&2; exit 2; }
[[ $idle =~ ^[1-9][0-9]*$ ]] || { echo "BENCH_IDLE_S must be a positive whole number, not '$idle'" >&2; exit 2; }
[[ $startup_pairs =~ ^[0-9]+$ ]] || { echo "BENCH_STARTUP_PAIRS must be a whole number, not '$startup_pairs'" >&2; exit 2; }

echo "== Building Release into $build"
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVELLE_BENCH=ON -DBUILD_TESTING=OFF &&
       cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target tarvelle-loader floor mapwatch core_bench; } \
       >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    echo "The build failed; its log is $build/bench-build.log" >&2
    exit 1
fi

# The scratch folder ($work) and a private Xvfb, removed at exit.
# shellcheck source=tools/x11-scratch.sh
. "$root/tools/x11-scratch.sh"

# Each program runs from a copy in a folder of its own: the loader's program
# folder is then a temporary one, and both start from files alike in the page cache.
mkdir -p "$work/loader" "$work/floor" "$work/runtime"
chmod 700 "$work/runtime"
cp "$loader" "$work/loader/tarvelle-loader"
[ "$loader" = "$build/ui/tarvelle-loader" ] || echo "== Measuring the loader $loader"
cp "$build/bench/floor/floor" "$work/floor/"

if ! start_xvfb 1280x1024; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
fi
echo "== Xvfb on $xvfb_display (no window manager)"

export DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"

results=$work/results
: >"$results"
# measure KIND LABEL: one run, appended to $results as
# "LABEL KIND startup_ms click_ms rss_kib idle_cpu_ms startup_cpu_ms rss_anon_kib
# rss_file_kib rss_shmem_kib peak_rss_kib" ("-" where not measured).
measure() {
    local kind=$1 label=$2 out=$work/run.out err=$work/run.err
    local -a watch
    if [ "$kind" = loader ]; then
        # (40,300) lies on the picture, below both captions.
        watch=("$build/bench/mapwatch" --click 40,300 --idle-s "$idle" -- "$work/loader/tarvelle-loader")
    else
        watch=("$build/bench/mapwatch" --idle-s "$idle" -- "$work/floor/floor")
    fi
    if ! "${watch[@]}" >"$out" 2>"$err"; then
        cat "$err" >&2
        echo "The $kind run $label failed" >&2
        exit 1
    fi
    # The loader's click must have opened the loader window, the floor its own.
    if ! grep -q "mapped, 604x244" "$err"; then
        cat "$err" >&2
        echo "The $kind run $label did not map a 604x244 window" >&2
        exit 1
    fi
    awk -v label="$label" -v kind="$kind" -F= '
        { value[$1] = $2 }
        END {
            click = ("click_ms" in value) ? value["click_ms"] : "-"
            print label, kind, value["startup_ms"], click, value["rss_kib"], value["idle_cpu_ms"],
                  value["startup_cpu_ms"], value["rss_anon_kib"], value["rss_file_kib"], value["rss_shmem_kib"],
                  value["peak_rss_kib"]
        }' "$out" >>"$results"
}

echo "== Core benchmark (Google Benchmark)"
"$build/bench/core_bench"

echo
echo "== Warm-up: one run of each (not counted)"
measure loader warm-up
measure floor warm-up
: >"$results"

echo "== $pairs pairs, loader then floor, ${idle} s idle each (about $((pairs * 2 * (idle + 2))) s)"
for ((pair = 1; pair <= pairs; pair++)); do
    measure loader "$pair"
    measure floor "$pair"
    printf '   pair %d done\n' "$pair"
done

# startup KIND: start-up only, the program ended as soon as its first window maps.
startup() {
    local -a program=("$work/floor/floor")
    [ "$1" = loader ] && program=("$work/loader/tarvelle-loader")
    if ! "$build/bench/mapwatch" --settle-ms 0 --idle-s 0 -- "${program[@]}" >"$work/run.out" 2>"$work/run.err"; then
        cat "$work/run.err" >&2
        echo "The $1 start-up run failed" >&2
        exit 1
    fi
    awk -v kind="$1" -F= '{ value[$1] = $2 } END { print kind, value["startup_ms"], value["startup_cpu_ms"] }' \
        "$work/run.out" >>"$work/startups"
}
: >"$work/startups"
# alternate COUNT MEASURE: COUNT runs of MEASURE for each program, loader then floor.
alternate() {
    for ((run = 1; run <= $1; run++)); do
        "$2" loader
        "$2" floor
    done
}
if [ "$startup_pairs" -gt 0 ]; then
    echo "== $startup_pairs short pairs, start-up only"
    alternate "$startup_pairs" startup
fi

# instructions KIND: the instructions the program runs under callgrind until its
# first window maps, when mapwatch ends it and callgrind writes its totals.
instructions() {
    local -a program=("$work/floor/floor")
    [ "$1" = loader ] && program=("$work/loader/tarvelle-loader")
    rm -f "$work/callgrind.out"
    if ! "$build/bench/mapwatch" --settle-ms 0 --idle-s 0 -- valgrind --tool=callgrind \
        --callgrind-out-file="$work/callgrind.out" "${program[@]}" >"$work/run.out" 2>"$work/run.err"; then
        cat "$work/run.err" >&2
        echo "The $1 run under callgrind failed" >&2
        exit 1
    fi
    awk -v kind="$1" '$1 == "summary:" { print kind, $2 }' "$work/callgrind.out" >>"$work/instructions"
}
: >"$work/instructions"
instruction_runs=${BENCH_INSTRUCTION_RUNS:-5}
[[ $instruction_runs =~ ^[0-9]+$ ]] || { echo "BENCH_INSTRUCTION_RUNS must be a whole number, not '$instruction_runs'" >&2; exit 2; }
if [ "$instruction_runs" -gt 0 ] && ! command -v valgrind >/dev/null; then
    echo "== No valgrind: start-up instructions not counted"
elif [ "$instruction_runs" -gt 0 ]; then
    echo "== $instruction_runs runs of each under callgrind, start-up only"
    alternate "$instruction_runs" instructions
fi

# idle_instructions KIND: the instructions the program runs under callgrind
# over the idle period, its last window open: counted from the moment mapwatch
# has read its memory (callgrind's counters zeroed then) to a dump $idle s
# later. Unlike the idle CPU time, no load of the machine moves it.
idle_instructions() {
    local -a watch=("$build/bench/mapwatch" --settle-ms 3000 --idle-s $((idle + 20)))
    [ "$1" = loader ] && watch+=(--click 40,300 --click-settle-ms 3000)
    local program=$work/floor/floor
    [ "$1" = loader ] && program=$work/loader/tarvelle-loader
    rm -f "$work/idle.out"*
    : >"$work/run.out"
    "${watch[@]}" -- valgrind --tool=callgrind --callgrind-out-file="$work/idle.out" "$program" \
        >"$work/run.out" 2>"$work/run.err" &
    local watcher=$! valgrind
    until grep -q '^peak_rss_kib=' "$work/run.out"; do
        kill -0 $watcher 2>/dev/null || { cat "$work/run.err" >&2; echo "The $1 idle run under callgrind failed" >&2; exit 1; }
        sleep 0.1
    done
    valgrind=$(awk -F= '$1 == "pid" { print $2 }' "$work/run.out")
    callgrind_control --zero "$valgrind" >/dev/null 2>&1
    sleep "$idle"
    callgrind_control --dump "$valgrind" >/dev/null 2>&1
    # mapwatch, still in its idle period, ends when the program does.
    kill "$valgrind"
    wait $watcher 2>/dev/null || true
    awk -v kind="$1" '$1 == "summary:" { print kind, $2 }' "$work/idle.out.1" >>"$work/idle-instructions"
}
: >"$work/idle-instructions"
idle_instruction_runs=${BENCH_IDLE_INSTRUCTION_RUNS:-3}
[[ $idle_instruction_runs =~ ^[0-9]+$ ]] || { echo "BENCH_IDLE_INSTRUCTION_RUNS must be a whole number, not '$idle_instruction_runs'" >&2; exit 2; }
if [ "$idle_instruction_runs" -gt 0 ] && command -v valgrind >/dev/null; then
    echo "== $idle_instruction_runs runs of each under callgrind, ${idle} s idle"
    alternate "$idle_instruction_runs" idle_instructions
fi

# The median of the first `count` entries of `list`, for the summaries below.
median_awk='
function median(list, count,    sorted, i, j, swap) {
    for (i = 1; i <= count; i++) sorted[i] = list[i]
    for (i = 2; i <= count; i++)
        for (j = i; j > 1 && sorted[j - 1] + 0 > sorted[j] + 0; j--) {
            swap = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = swap
        }
    return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
}
'

echo
awk -v idle="$idle" "$median_awk"'
function ratio(a, b) { return b > 0 ? sprintf("%.3f", a / b) : "n/a" }
function verdict(r, goal) { return r == "n/a" ? "" : (r + 0 <= goal ? "ok" : "ABOVE GOAL") }
{
    if ($2 == "loader") {
        n++; pair[n] = $1
        ls[n] = $3; lc[n] = $4; lr[n] = $5; lu[n] = $6; lsc[n] = $7; la[n] = $8; lf[n] = $9; lm[n] = $10
        lp[n] = $11
    } else {
        fs[n] = $3; fr[n] = $5; fu[n] = $6; fsc[n] = $7; fa[n] = $8; ff[n] = $9; fm[n] = $10; fp[n] = $11
    }
}
END {
    printf "%-5s %-7s %12s %16s %10s %14s %16s %10s\n", "pair", "program", "start-up ms", "click->loader ms",
           "RSS KiB", "idle CPU ms/" idle "s", "start-up CPU ms", "peak KiB"
    for (i = 1; i <= n; i++) {
        printf "%-5s %-7s %12.2f %16.2f %10d %14.3f %16.3f %10d\n", pair[i], "loader", ls[i], lc[i], lr[i], lu[i],
               lsc[i], lp[i]
        printf "%-5s %-7s %12.2f %16s %10d %14.3f %16.3f %10d\n", pair[i], "floor", fs[i], "-", fr[i], fu[i], fsc[i],
               fp[i]
    }
    print ""
    print "Ratio loader/floor, pair by pair (goal <= 1.10):"
    printf "%-5s %12s %10s %14s %10s\n", "pair", "start-up", "RSS", "idle CPU", "peak RSS"
    for (i = 1; i <= n; i++)
        printf "%-5s %12s %10s %14s %10s\n", pair[i], ratio(ls[i], fs[i]), ratio(lr[i], fr[i]), ratio(lu[i], fu[i]),
               ratio(lp[i], fp[i])
    print ""
    mls = median(ls, n); mfs = median(fs, n); mlc = median(lc, n)
    mlr = median(lr, n); mfr = median(fr, n); mlu = median(lu, n); mfu = median(fu, n)
    mlp = median(lp, n); mfp = median(fp, n)
    print "Medians over " n " pairs:"
    printf "%-24s %10s %10s %8s  %s\n", "", "loader", "floor", "ratio", "goal"
    r = ratio(mls, mfs); printf "%-24s %10.2f %10.2f %8s  <= 1.10 %s\n", "start-up ms", mls, mfs, r, verdict(r, 1.10)
    r = ratio(mlr, mfr); printf "%-24s %10d %10d %8s  <= 1.10 %s\n", "RSS KiB", mlr, mfr, r, verdict(r, 1.10)
    r = ratio(mlp, mfp); printf "%-24s %10d %10d %8s  <= 1.10 %s\n", "peak RSS KiB (VmHWM)", mlp, mfp, r, verdict(r, 1.10)
    r = ratio(mlu, mfu); printf "%-24s %10.3f %10.3f %8s  <= 1.10 %s\n", "idle CPU ms/" idle "s", mlu, mfu, r, verdict(r, 1.10)
    printf "%-24s %10.2f %10s %8s  < 50 ms %s\n", "splash click->loader ms", mlc, "-", "", (mlc < 50 ? "ok" : "ABOVE GOAL")
    print ""
    print "Where it goes (medians; no goal):"
    printf "%-24s %10.3f %10.3f %8s\n", "start-up CPU ms", median(lsc, n), median(fsc, n), ratio(median(lsc, n), median(fsc, n))
    printf "%-24s %10d %10d %8s\n", "RSS anonymous KiB", median(la, n), median(fa, n), ratio(median(la, n), median(fa, n))
    printf "%-24s %10d %10d %8s\n", "RSS file-backed KiB", median(lf, n), median(ff, n), ratio(median(lf, n), median(ff, n))
    printf "%-24s %10d %10d %8s\n", "RSS shared memory KiB", median(lm, n), median(fm, n), ratio(median(lm, n), median(fm, n))
    above = 0
    for (i = 1; i <= n; i++) {
        if (ls[i] > 1.10 * fs[i]) above++
        if (lr[i] > 1.10 * fr[i]) above++
        if (lu[i] > 1.10 * fu[i]) above++
        if (lp[i] > 1.10 * fp[i]) above++
    }
    print ""
    print above " of " 4 * n " pair ratios above 1.10."
}' "$results"

if [ -s "$work/startups" ]; then
    echo
    awk "$median_awk"'
    $1 == "loader" { ln++; lw[ln] = $2; lc[ln] = $3 }
    $1 == "floor" { fn++; fw[fn] = $2; fc[fn] = $3 }
    END {
        print "Start-up alone, medians over " ln " short pairs:"
        printf "%-24s %10s %10s %8s  %s\n", "", "loader", "floor", "ratio", "goal"
        w = median(lw, ln) / median(fw, fn); c = median(lc, ln) / median(fc, fn)
        printf "%-24s %10.2f %10.2f %8.3f  <= 1.10 %s\n", "start-up ms", median(lw, ln), median(fw, fn), w,
               (w <= 1.10 ? "ok" : "ABOVE GOAL")
        printf "%-24s %10.3f %10.3f %8.3f\n", "start-up CPU ms", median(lc, ln), median(fc, fn), c
    }' "$work/startups"
fi

if [ -s "$work/instructions" ]; then
    echo
    awk "$median_awk"'
    $1 == "loader" { ln++; loader[ln] = $2 }
    $1 == "floor" { fn++; floor[fn] = $2 }
    END {
        print "Start-up instructions until the first window maps (callgrind), medians over " ln " runs:"
        printf "%-24s %10s %10s %8s  %s\n", "", "loader", "floor", "ratio", "goal"
        r = median(loader, ln) / median(floor, fn)
        printf "%-24s %10.2f %10.2f %8.3f  <= 1.02 %s\n", "millions of instructions", median(loader, ln) / 1e6,
               median(floor, fn) / 1e6, r, (r <= 1.02 ? "ok" : "ABOVE GOAL")
    }' "$work/instructions"
fi

if [ -s "$work/idle-instructions" ]; then
    echo
    awk -v idle="$idle" "$median_awk"'
    $1 == "loader" { ln++; loader[ln] = $2 }
    $1 == "floor" { fn++; floor[fn] = $2 }
    END {
        print "Instructions over " idle " s idle (callgrind), medians over " ln " runs:"
        printf "%-24s %10s %10s %8s  %s\n", "", "loader", "floor", "ratio", "goal"
        r = median(loader, ln) / median(floor, fn)
        printf "%-24s %10.1f %10.1f %8.3f  <= 1.10 %s\n", "thousands of instructions", median(loader, ln) / 1e3,
               median(floor, fn) / 1e3, r, (r <= 1.10 ? "ok" : "ABOVE GOAL")
    }' "$work/idle-instructions"
fi
