#!/usr/bin/env bash
# Measures the app against its budgets on a release build and prints one table: idle cost with
# every service on (CPU, resident memory, wake-ups, island repaints), start-up to the first
# painted island, and a volume key to the painted peek. Everything runs on a private virtual X
# display with a private session bus and a throw-away home folder; nothing of the user's
# session is touched. Exits non-zero when a figure is over its budget. Takes a few minutes.
#
#   tools/measure.sh
#
# LUMEVA_RELEASE_BUILD_DIR (build-release/), LUMEVA_MEASURE_SETTLE (30 s),
# LUMEVA_MEASURE_WINDOW (60 s) and LUMEVA_MEASURE_LAUNCHES (7) change the defaults; LUMEVA_JOBS
# caps the parallel jobs of the build, as for tools/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_RELEASE_BUILD_DIR:-"$root/build-release"}
settle=${LUMEVA_MEASURE_SETTLE:-30}
window=${LUMEVA_MEASURE_WINDOW:-60}
launches=${LUMEVA_MEASURE_LAUNCHES:-7}

# ---- Budgets ------------------------------------------------------------------------------
budget_cpu_percent=0.1
budget_rss_mb=60
budget_wakeups_per_s=0.1
budget_idle_repaints=0
budget_startup_ms=300
budget_event_ms=16

app="$build_dir/Halvern/lumeva"
bench="$build_dir/bench/event_to_screen_bench"
reference="$build_dir/bench/first_paint_reference"

# ---- Inside the private display and bus --------------------------------------------------
if [ "${1:-}" = "--inside" ]; then
  results=$2
  work=$3

  # launch LOG VAR=VALUE...: starts the app with the given environment; its id in $app_pid.
  launch() {
    local log=$1
    shift
    env "$@" QT_QPA_PLATFORM=xcb "$app" >"$log" 2>&1 &
    app_pid=$!
  }
  # finish: asks the app to quit the way a logout does and waits for it.
  finish() {
    kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  }
  # wait_for_line LOG PATTERN SECONDS: waits until the app's log holds the line.
  wait_for_line() {
    for _ in $(seq $(($3 * 20))); do
      grep -q "$2" "$1" && return 0
      kill -0 "$app_pid" 2>/dev/null || return 1
      sleep 0.05
    done
    return 1
  }
  # CPU time in nanoseconds, summed over the threads alive now (the scheduler's own count, not
  # clock ticks: a resting app uses far less than one tick a second).
  cpu_ns() { cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
  # Proportional set size in kB: shared pages counted by their share.
  pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$app_pid/smaps_rollup" 2>/dev/null || echo 0; }
  # Context switches per thread, "TID COUNT NAME", so that threads ending in between do not count.
  switches() {
    for task in /proc/"$app_pid"/task/*; do
      awk -v tid="${task##*/}" '/^Name:/ { name = $2 } /ctxt_switches/ { n += $2 } END { print tid, n, name }' \
        "$task/status" 2>/dev/null || true
    done
  }
  paints() { grep -c "island paint " "$1" || true; }

  echo "load $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results"
  first_paint() { sed -n 's/.*first paint after \([0-9.]*\) ms.*/\1/p' "$1" | head -1; }
  # report NAME TIMES...: the median and every one of the times.
  report() {
    local name=$1
    shift
    [ $# -gt 0 ] || return 0
    echo "${name} $(printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p")" >>"$results"
    echo "${name}_all $*" >>"$results"
  }

  # Start-up: the app reports its first paint against its own start time. A bare Qt window
  # started the same way shows what this machine costs any Qt program.
  startups=()
  references=()
  for i in $(seq "$launches"); do
    log="$work/startup-$i.log"
    launch "$log" LUMEVA_REPORT_FIRST_PAINT=1
    if wait_for_line "$log" "first paint after" 10; then startups+=("$(first_paint "$log")"); fi
    finish
    QT_QPA_PLATFORM=xcb timeout 10 "$reference" >"$work/reference-$i.log" 2>&1 || true
    time=$(first_paint "$work/reference-$i.log")
    [ -z "$time" ] || references+=("$time")
  done
  report startup_ms "${startups[@]}"
  report reference_ms "${references[@]}"

  # Idle: settled, then one quiet window.
  log="$work/idle.log"
  launch "$log" LUMEVA_COUNT_PAINTS=1
  sleep "$settle"
  if kill -0 "$app_pid" 2>/dev/null; then
    cpu_before=$(cpu_ns)
    switches >"$work/switches-before"
    paints_before=$(paints "$log")
    sleep "$window"
    cpu_after=$(cpu_ns)
    pss=$(pss_kb)
    switches >"$work/switches-after"
    paints_after=$(paints "$log")
    rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
    threads=$(ls "/proc/$app_pid/task" | wc -l)
    # Threads present at both ends count their difference; threads born in between count whole.
    wakeups=$(awk 'NR == FNR { before[$1] = $2; next } { n += $2 - (($1 in before) ? before[$1] : 0) } END { print n }' \
      "$work/switches-before" "$work/switches-after")
    # Which threads woke, for the one who has to find out why.
    awk -v w="$window" 'NR == FNR { before[$1] = $2; next }
      { d = $2 - (($1 in before) ? before[$1] : 0); if (d > 0) n[$3] += d }
      END { for (t in n) printf "%s %.1f/s\n", t, n[t] / w }' "$work/switches-before" "$work/switches-after" |
      sort -k2 -rn | paste -sd, - | sed 's/,/, /g; s/^/woke /' >>"$results"
    echo "cpu_percent $(awk -v a="$cpu_after" -v b="$cpu_before" -v w="$window" \
      'BEGIN { printf "%.4f", (a - b) / 1e9 / w * 100 }')" >>"$results"
    echo "pss_mb $(awk -v kb="$pss" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
    echo "rss_mb $(awk -v kb="$rss_kb" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
    echo "wakeups_per_s $(awk -v n="$wakeups" -v w="$window" 'BEGIN { printf "%.2f", n / w }')" >>"$results"
    echo "threads $threads" >>"$results"
    echo "idle_repaints $((paints_after - paints_before))" >>"$results"
    # Which widgets repainted while idle, for the one who has to find out why.
    grep "island paint " "$log" | tail -n "+$((paints_before + 1))" | sed 's/.*: //' | sort | uniq -c |
      awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " } END { print "" }' | sed 's/^/idle_repainted /' >>"$results"
  fi
  finish

  # Event to screen: the benchmark, offscreen and on the virtual display.
  for platform in offscreen xcb; do
    out="$work/bench-$platform.txt"
    if QT_QPA_PLATFORM=$platform "$bench" --benchmark_filter=FromRest >"$out" 2>"$work/bench-$platform.err"; then
      line=$(grep "BM_VolumeKeyToPeekFromRest" "$out" || true)
      median=$(echo "$line" | grep -o 'median_ms=[0-9.e+-]*' | cut -d= -f2)
      worst=$(echo "$line" | grep -o 'worst_ms=[0-9.e+-]*' | cut -d= -f2)
      [ -n "$median" ] && echo "event_ms_$platform $median $worst" >>"$results"
    fi
  done
  exit 0
fi

# ---- Outside: build, a private session, the table -------------------------------------------
"$root/tools/setup.sh"
echo "building the release tree in $build_dir ..." >&2
LUMEVA_BUILD_DIR="$build_dir" LUMEVA_BUILD_TYPE=Release "$root/tools/build.sh" \
  -DLUMEVA_BUILD_TESTS=OFF -DLUMEVA_BUILD_BENCHMARKS=ON >/dev/null

work=$(mktemp -d)
# LUMEVA_MEASURE_KEEP=1 keeps the logs of the run.
if [ "${LUMEVA_MEASURE_KEEP:-0}" = 1 ]; then
  echo "logs in $work" >&2
else
  trap 'rm -rf "$work"' EXIT
fi
home="$work/home"
mkdir -p "$home/config/lumeva" "$home/data" "$home/cache" "$home/state" "$home/runtime"
chmod 700 "$home/runtime"
# Every service on: each "...Enabled" preference the settings store knows, the swipe into the
# tray too; onboarding done, so that the island is all there is on screen.
{
  echo "[General]"
  grep -o '"[A-Za-z]*Enabled"' "$root/Halvern/foundation/AppSettings.h" | tr -d '"' | sort -u | sed 's/$/=true/'
  echo "hasCompletedOnboarding=true"
} >"$home/config/lumeva/lumeva.ini"

echo "measuring: $launches launches, ${settle} s to settle, ${window} s idle, then the benchmark ..." >&2
results="$work/results"
: >"$results"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER \
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
  xvfb-run -a -s "-screen 0 1512x982x24 -nolisten tcp" \
  dbus-run-session -- "$0" --inside "$results" "$work" 2>"$work/inside.err" || true

value() { awk -v k="$1" -v f="${2:-2}" '$1 == k { print $f }' "$results"; }

status=0
# row LABEL MEASURED BUDGET-TEXT [VALUE OP LIMIT]: one line of the table; with a comparison, its
# verdict ("ok", "OVER" or "MISSING"), and the status follows it.
row() {
  local verdict=""
  if [ $# -gt 3 ]; then
    if [ -z "$4" ]; then
      verdict="MISSING"
    elif awk -v v="$4" -v l="$6" -v op="$5" 'BEGIN { exit !((op == "<=" && v <= l) || (op == "<" && v < l)) }'; then
      verdict="ok"
    else
      verdict="OVER"
    fi
    [ "$verdict" = ok ] || status=1
  fi
  printf '%-38s %-24s %-10s %s\n' "$1" "$2" "$3" "$verdict"
}

echo
row "figure" "measured" "budget"
row "idle CPU, % of one core" "$(value cpu_percent)" "<= $budget_cpu_percent" "$(value cpu_percent)" "<=" $budget_cpu_percent
row "idle resident memory, MB" "$(value rss_mb)" "<= $budget_rss_mb" "$(value rss_mb)" "<=" $budget_rss_mb
row "idle proportional memory (PSS), MB" "$(value pss_mb)" "-"
row "idle wake-ups per second" "$(value wakeups_per_s) ($(value threads) threads)" "<= $budget_wakeups_per_s" \
  "$(value wakeups_per_s)" "<=" $budget_wakeups_per_s
row "idle island repaints in ${window} s" "$(value idle_repaints)" "$budget_idle_repaints" \
  "$(value idle_repaints)" "<=" $budget_idle_repaints
row "start-up to first island, ms (median)" "$(value startup_ms)" "< $budget_startup_ms" \
  "$(value startup_ms)" "<" $budget_startup_ms
row "  a bare Qt window here, ms (median)" "$(value reference_ms)" "-"
for platform in offscreen xcb; do
  median=$(value "event_ms_$platform")
  worst=$(value "event_ms_$platform" 3)
  label="volume key to peek, ms ($platform)"
  [ "$platform" = xcb ] && label="volume key to peek, ms (Xvfb)"
  row "$label" "${median:+$(printf '%.1f (worst %.1f)' "$median" "$worst")}" "<= $budget_event_ms" \
    "$median" "<=" $budget_event_ms
done
echo
rest() { awk -v k="$1" '$1 == k { $1 = ""; print }' "$results"; }
echo "start-up, every launch, ms:$(rest startup_ms_all); a bare Qt window:$(rest reference_ms_all)"
echo "load average during the run:$(rest load) on $(nproc) cores"
echo "wake-ups by thread:$(rest woke)"
repainted=$(rest idle_repainted | sed 's/^ //')
[ -n "$repainted" ] && echo "repainted while idle: $repainted"
if [ $status -ne 0 ] && [ -s "$work/inside.err" ]; then
  echo "--- messages of the measuring run:" >&2
  tail -n 20 "$work/inside.err" >&2
fi
exit $status
