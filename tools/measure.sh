#!/usr/bin/env bash
# Measures the app against its budgets on a release build and prints one table. With the
# desktop's services running privately (a compositor, a sound server with a null sink, a media
# player and a notification server on the private bus, a calendar, an agent's session logs and a
# tray of 60 items) it measures each state the island lives in: rest, a track playing, a meeting
# near, an agent waiting, the island open, open on a track playing and the tray open, and rest
# again on a busy machine, where only one inotify instance is to be had: CPU from the
# scheduler's own count per thread, wake-ups per thread, island repaints (beside a bare Qt
# window that repaints once a second, as the countdowns do), resident and
# proportional memory at rest (beside a bare Qt window's) and again after a dictation and a
# screenshot's words read (past the recognisers' idle minute), the tray's CPU to open, and the
# time from a cause to the first changed pixels read back from the X server (exec, beside a bare
# Qt window's, a volume key, the pointer onto the island, a click on it, the tray's chord); and,
# each in a launch of its own, the memory and processor time of large inputs (a calendar of
# 10,000 events, a 50,000-line agent log, a tray of 3,000 items opened once, the bookmarks of 16
# browser profiles of 15 MB each read at the island's opening, 40 images copied while the text
# reader never answers). Everything runs on a private virtual X display with a private session
# bus and a throw-away home folder; nothing of the user's session is touched. Exits non-zero
# when a figure is over its budget. Takes a few minutes.
#
#   tools/measure.sh
#
# LUMEVA_RELEASE_BUILD_DIR (build-release/), LUMEVA_MEASURE_SETTLE (20 s),
# LUMEVA_MEASURE_WINDOW (rest, 40 s), LUMEVA_MEASURE_STATE_WINDOW (each other state, 10 s) and
# LUMEVA_MEASURE_LAUNCHES (5) change the defaults; LUMEVA_JOBS caps the parallel jobs of the
# build, as for tools/build.sh; LUMEVA_MEASURE_NO_BUILD=1 measures the tree as it is.
# LUMEVA_MEASURE_REST_ONLY=1 only starts the app once and lets it rest, with no table: what
# tools/order-functions.sh records a start and a rest with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${LUMEVA_RELEASE_BUILD_DIR:-"$root/build-release"}
settle=${LUMEVA_MEASURE_SETTLE:-20}
window=${LUMEVA_MEASURE_WINDOW:-40}
state_window=${LUMEVA_MEASURE_STATE_WINDOW:-10}
launches=${LUMEVA_MEASURE_LAUNCHES:-5}
rest_only=${LUMEVA_MEASURE_REST_ONLY:-0}

# ---- Budgets ------------------------------------------------------------------------------
budget_cpu_percent=0.1
budget_rss_mb=60
budget_wakeups_per_s=0.1
budget_idle_repaints=0
budget_startup_ms=300
budget_startup_ratio=1.25
budget_rss_ratio=1.5
budget_event_ms=16
budget_tray_open_cpu_ms=100

app="$build_dir/Halvern/lumeva"
bench="$build_dir/bench/event_to_screen_bench"
reference="$build_dir/bench/first_paint_reference"
latency_tool="$build_dir/bench/screen_latency"
# The screen is 1512 x 982: the island's strip at its top centre, and a point on the island.
island_area="556,0,400,90"
island_point="756,12"

# write_tray_index FILE COUNT: a tray of COUNT text items, as the tray writes its index.
write_tray_index() {
  awk -v now="$(($(date +%s) - 978307200))" -v count="$2" 'BEGIN {
    printf "["
    for (i = 1; i <= count; i++)
      printf "%s{\"id\":\"%08X-0000-4000-8000-%012X\",\"kind\":\"text\",\"capturedAt\":%d,\"byteSize\":%d,\"text\":\"Clipped note number %d for the measuring run\"}", \
        (i > 1 ? "," : ""), i, i, now - i * 60, 40, i
    print "]"
  }' >"$1"
}

# ---- Inside the private display and bus --------------------------------------------------
if [ "${1:-}" = "--inside" ]; then
  results=$2
  work=$3
  helpers=()
  # Helpers end with the run, whatever way it ends.
  trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT

  # launch LOG VAR=VALUE...: starts the app with the given environment; its id in $app_pid.
  # The log goes through a pipe: a write to a file makes the kernel stamp the file's time in
  # the writer's own time, which the app would pay for each line the paint counter writes. Its
  # reader runs at idle priority, so that waking it never takes the processor from the app.
  launch() {
    local log=$1
    shift
    env "$@" QT_QPA_PLATFORM=xcb "${launcher[@]}" "$app" > >(chrt --idle 0 cat >"$log") 2>&1 &
    app_pid=$!
  }
  # What the app is started through (nothing: it is started itself).
  launcher=()
  # finish: asks the app to quit the way a logout does and waits for it.
  finish() {
    kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    # An app that has not quit in 5 s is stuck: where each thread stands goes with the logs, and
    # the table says so, before it is killed.
    if kill -0 "$app_pid" 2>/dev/null; then
      gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$work/stuck-$app_pid.txt" 2>&1 || true
      echo "stuck_at_quit $app_pid" >>"$results"
    fi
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
  # CPU time per thread, "TID NANOSECONDS": the scheduler's own count, not clock ticks (a
  # resting app uses far less than one tick a second).
  thread_cpu() {
    for task in /proc/"$app_pid"/task/*; do
      echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
    done
  }
  # cpu_between BEFORE AFTER: nanoseconds used in between; threads present at both ends count
  # their difference, threads born in between count whole.
  cpu_between() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - (($1 in before) ? before[$1] : 0) } END { printf "%.0f", n }' "$1" "$2"
  }
  # Proportional set size in kB: shared pages counted by their share.
  pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$app_pid/smaps_rollup" 2>/dev/null || echo 0; }
  rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null || echo 0; }
  # Context switches per thread, "TID COUNT NAME", so that threads ending in between do not count.
  switches() {
    for task in /proc/"$app_pid"/task/*; do
      awk -v tid="${task##*/}" '/^Name:/ { name = $2 } /ctxt_switches/ { n += $2 } END { print tid, n, name }' \
        "$task/status" 2>/dev/null || true
    done
  }
  paints() { grep -c "island paint " "$1" || true; }

  # measure_state NAME SECONDS LOG: one quiet window of the running app; writes NAME_cpu
  # (% of a core), NAME_wakeups (per second), NAME_paints (per second) and which threads woke.
  measure_state() {
    local name=$1 seconds=$2 log=$3
    kill -0 "$app_pid" 2>/dev/null || return 0
    local paints_before paints_after
    thread_cpu >"$work/cpu-before"
    switches >"$work/switches-before"
    paints_before=$(paints "$log")
    sleep "$seconds"
    thread_cpu >"$work/cpu-after"
    switches >"$work/switches-after"
    paints_after=$(paints "$log")
    # Threads present at both ends count their difference; threads born in between count whole.
    local wakeups
    wakeups=$(awk 'NR == FNR { before[$1] = $2; next } { n += $2 - (($1 in before) ? before[$1] : 0) } END { print n + 0 }' \
      "$work/switches-before" "$work/switches-after")
    {
      awk -v w="$seconds" -v name="$name" 'NR == FNR { before[$1] = $2; next }
        { d = $2 - (($1 in before) ? before[$1] : 0); if (d > 0) n[$3] += d }
        END { for (t in n) printf "%s %.2f/s\n", t, n[t] / w }' "$work/switches-before" "$work/switches-after" |
        sort -k2 -rn | paste -sd, - | sed "s/,/, /g; s/^/${name}_woke /"
      echo "${name}_cpu $(awk -v n="$(cpu_between "$work/cpu-before" "$work/cpu-after")" -v w="$seconds" \
        'BEGIN { printf "%.4f", n / 1e9 / w * 100 }')"
      echo "${name}_wakeups $(awk -v n="$wakeups" -v w="$seconds" 'BEGIN { printf "%.2f", n / w }')"
      echo "${name}_paints $(awk -v n="$((paints_after - paints_before))" -v w="$seconds" \
        'BEGIN { printf "%.1f", n / w }')"
    } >>"$results"
    # Which widgets repainted, for the one who has to find out why.
    if [ "$paints_after" -gt "$paints_before" ]; then
      grep "island paint " "$log" | sed -n "$((paints_before + 1)),${paints_after}p" | sed 's/.*: //' | sort |
        uniq -c | sort -rn | head -6 | awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " } END { print "" }' |
        sed "s/^/${name}_repainted /" >>"$results" || true
    fi
  }
  # latency NAME CAUSE...: the cause's time to changed pixels on the island's strip of the screen.
  latency() {
    local name=$1
    shift
    local out
    out=$("$latency_tool" "$island_area" 2000 "$@" 2>>"$work/latency.err" || true)
    local ms
    ms=$(echo "$out" | sed -n 's/^ms //p')
    [ -z "$ms" ] || echo "$ms"
  }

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

  # ---- The desktop's services, private to this run -----------------------------------------
  # A compositor, as a desktop has one: the island's translucent pixels are blended.
  if command -v xcompmgr >/dev/null; then
    xcompmgr >/dev/null 2>&1 &
    helpers+=("$!")
  fi
  # A sound server with a null sink.
  mkdir -p "$work/pulse"
  export PULSE_SERVER="unix:$work/pulse/native"
  if command -v pulseaudio >/dev/null; then
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no --realtime=no \
      --high-priority=no --log-level=error --log-target=stderr \
      "--load=module-null-sink sink_name=measure sink_properties=device.description=Measure" \
      "--load=module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" 2>>"$work/services.err" &
    helpers+=("$!")
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  # A media player, paused, and a notification server.
  /usr/bin/python3 "$root/tools/measure-player.py" >"$work/player.out" 2>>"$work/services.err" &
  player_pid=$!
  helpers+=("$player_pid")
  /usr/bin/python3 -m dbusmock --template notification_daemon >/dev/null 2>>"$work/services.err" &
  helpers+=("$!")
  for _ in $(seq 50); do grep -q ready "$work/player.out" 2>/dev/null && break; sleep 0.1; done
  # The calendar and the agent logs where the desktop and the agent keep them; a calendar
  # with nothing in the next days at rest.
  calendar="$HOME/calendars/measure.ics"
  mkdir -p "$(dirname "$calendar")" "$HOME/.claude/projects/-home-sam-code-lumen"
  ics_event() { # TITLE START-SECONDS-FROM-NOW MINUTES
    local start=$(($(date +%s) + $2))
    printf 'BEGIN:VEVENT\r\nUID:%s\r\nSUMMARY:%s\r\nDTSTART:%s\r\nDTEND:%s\r\n' "${1// /-}@measure" "$1" \
      "$(date -u -d "@$start" +%Y%m%dT%H%M%SZ)" "$(date -u -d "@$((start + $3 * 60))" +%Y%m%dT%H%M%SZ)"
    printf 'URL:https://meet.example.com/abc-defg-hij\r\nATTENDEE:mailto:ann@example.com\r\nEND:VEVENT\r\n'
  }
  # write_calendar [MEETING-SECONDS-FROM-NOW]: the calendar, as an editor saves it (a new file
  # renamed over the old), with next week's planning and, when given, a meeting.
  write_calendar() {
    {
      printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva measure//EN\r\n'
      [ $# -eq 0 ] || ics_event "Design review" "$1" 30
      ics_event "Planning next week" $((4 * 86400)) 60
      printf 'END:VCALENDAR\r\n'
    } >"$calendar.new"
    mv "$calendar.new" "$calendar"
  }
  write_calendar

  # ---- Start-up ------------------------------------------------------------------------------
  if [ "$rest_only" != 1 ]; then
    # The app reports its first paint against its own start time. A bare Qt window started the
    # same way shows what this machine costs any Qt program. Then, from outside, exec to the
    # island's first pixels read back from the X server.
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
    # Side by side with a bare Qt window at the island's place, launch for launch, so that both
    # meet the same load: the ratio of the two is what the app adds.
    execs=()
    bare_execs=()
    for i in $(seq "$launches"); do
      out=$(env QT_QPA_PLATFORM=xcb "$latency_tool" "$island_area" 5000 exec "$app" 2>>"$work/latency.err" || true)
      ms=$(echo "$out" | sed -n 's/^ms //p')
      [ -z "$ms" ] || execs+=("$ms")
      app_pid=$(echo "$out" | sed -n 's/^pid //p')
      sleep 1
      [ -z "$app_pid" ] || finish
      out=$(env QT_QPA_PLATFORM=xcb "$latency_tool" "$island_area" 5000 exec "$reference" --stay \
        2>>"$work/latency.err" || true)
      ms=$(echo "$out" | sed -n 's/^ms //p')
      [ -z "$ms" ] || bare_execs+=("$ms")
      app_pid=$(echo "$out" | sed -n 's/^pid //p')
      sleep 0.5
      [ -z "$app_pid" ] || finish
    done
    report exec_ms "${execs[@]}"
    report bare_exec_ms "${bare_execs[@]}"

    # A bare Qt window on the display, alone as the app is at rest: what any Qt program holds
    # here, beside the app's memory.
    QT_QPA_PLATFORM=xcb "$reference" --stay >/dev/null 2>&1 &
    app_pid=$!
    sleep 5
    echo "bare_rss_mb $(awk -v kb="$(rss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
    echo "bare_pss_mb $(awk -v kb="$(pss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
    cp "/proc/$app_pid/smaps" "$work/smaps-bare" 2>/dev/null || true
    finish

  fi

  # ---- Every state, one launch ---------------------------------------------------------------
  log="$work/states.log"
  launch "$log" LUMEVA_COUNT_PAINTS=1
  sleep "$settle"

  # Rest, with every service on.
  measure_state rest "$window" "$log"
  {
    echo "pss_mb $(awk -v kb="$(pss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')"
    echo "rss_mb $(awk -v kb="$(rss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')"
    echo "threads $(find "/proc/$app_pid/task" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)"
  } >>"$results"
  inotify_instances() {
    find "/proc/$app_pid/fd" -lname 'anon_inode:inotify' 2>/dev/null | wc -l
  }
  echo "inotify_instances $(inotify_instances)" >>"$results"
  # The mappings behind the figures, kept with the logs (LUMEVA_MEASURE_KEEP=1).
  cp "/proc/$app_pid/smaps" "$work/smaps-rest" 2>/dev/null || true
  if [ "$rest_only" = 1 ]; then
    finish
    exit 0
  fi

  # A track playing: the first second of its animation left out.
  kill -USR1 "$player_pid" 2>/dev/null || true
  sleep 2
  measure_state playing "$state_window" "$log"
  kill -USR2 "$player_pid" 2>/dev/null || true
  sleep 3

  # A meeting 10 minutes ahead: its countdown chip.
  write_calendar 600
  sleep 3
  measure_state meeting "$state_window" "$log"
  write_calendar
  sleep 3

  # A bare Qt window counting down once a second as the meeting's chip does: what a paint a
  # second costs any Qt program on this machine, beside the states that paint once a second.
  QT_QPA_PLATFORM=xcb "$reference" --tick >"$work/reference-tick.log" 2>&1 &
  tick_pid=$!
  sleep 3
  island_pid=$app_pid
  app_pid=$tick_pid
  measure_state bare_tick "$state_window" "$work/reference-tick.log"
  app_pid=$island_pid
  kill "$tick_pid" 2>/dev/null || true
  wait "$tick_pid" 2>/dev/null || true

  # An agent waiting for an answer: a session log as the agent writes it, its last answer a minute old.
  agent_log="$HOME/.claude/projects/-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f.jsonl"
  sed -E "s/\"timestamp\":\"[^\"]*\"/\"timestamp\":\"$(date -u -d '-60 sec' +%Y-%m-%dT%H:%M:%S.000Z)\"/" \
    "$root/tests/agents/logs/claude-subagent/-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f.jsonl" \
    >"$agent_log"
  sleep 3
  measure_state agent "$state_window" "$log"
  rm -f "$agent_log"
  sleep 3

  # A volume key, while the island rests: the peek's first pixels.
  volume=()
  for _ in $(seq 5); do
    ms=$(latency volume key 0x1008ff13)
    [ -z "$ms" ] || volume+=("$ms")
    sleep 3
  done
  report volume_ms "${volume[@]}"

  # The pointer onto the island (it grows to its hover size), then a click on it (it opens,
  # pinned); a click away from it closes it again (a click on an open card leaves it open).
  # The pointer moves and presses through the same XTest tool as the figures: xdotool's own
  # moves leave the pointer where it is on this virtual display, on the card.
  away_point="20,700"
  close_island() {
    latency close move "$away_point" >/dev/null
    latency close click >/dev/null
    sleep 2
  }
  hover=()
  click=()
  for i in $(seq 3); do
    latency away move "$away_point" >/dev/null
    sleep 2
    ms=$(latency hover move "$island_point")
    [ -z "$ms" ] || hover+=("$ms")
    sleep 1.5
    ms=$(latency click click)
    [ -z "$ms" ] || click+=("$ms")
    sleep 2
    [ "$i" = 3 ] || close_island
  done
  report hover_ms "${hover[@]}"
  report click_ms "${click[@]}"
  measure_state open "$state_window" "$log"
  close_island

  # The island open on the track playing (a click on the island while a track plays opens its
  # card), the pointer resting on it: the card's progress line moves as the track plays.
  kill -USR1 "$player_pid" 2>/dev/null || true
  sleep 2
  # The pointer is moved and pressed as for the hover and click figures: xdotool's own moves
  # leave the pointer where it is on this virtual display.
  paints_before_open=$(paints "$log")
  latency open_playing move "$island_point" >/dev/null
  sleep 1.5
  latency open_playing click >/dev/null
  sleep 2
  # What the state looks like, kept with the logs.
  import -window root "$work/open_playing.png" 2>/dev/null || true
  measure_state open_playing "$state_window" "$log"
  # A card that never opened proves nothing: its figures are left out, and the row says so.
  if ! grep "island paint " "$log" | tail -n +"$((paints_before_open + 1))" | grep -q "NowPlayingActivityView"; then
    sed -i '/^open_playing_/d' "$results"
  fi
  kill -USR2 "$player_pid" 2>/dev/null || true
  close_island

  # The tray, 60 items, opened by Control and Alt pressed together: its CPU from the chord
  # until it has settled, three times, each from an island that has rested past its release of
  # caches (the chord closes it again); then a quiet window while it is open. One open alone
  # moves by a fifth from run to run on a shared machine: the median of three is judged.
  tray_cpu=()
  tray_ms=()
  for i in 1 2 3; do
    thread_cpu >"$work/tray-cpu-before"
    ms=$(latency tray key 0xffe3+0xffe9)
    sleep 2
    thread_cpu >"$work/tray-cpu-after-$i"
    [ -z "$ms" ] || tray_ms+=("$ms")
    tray_cpu+=("$(awk -v n="$(cpu_between "$work/tray-cpu-before" "$work/tray-cpu-after-$i")" \
      'BEGIN { printf "%.1f", n / 1e6 }')")
    if [ "$i" != 3 ]; then
      xdotool key Control_L+Alt_L 2>/dev/null || true
      sleep 20
    fi
  done
  report tray_open_ms "${tray_ms[@]}"
  report tray_open_cpu_ms "${tray_cpu[@]}"
  measure_state tray "$state_window" "$log"

  # A dictation through the speech recogniser (a spoken phrase played into the null sink, whose
  # monitor is the microphone) and a screenshot whose words are read; then a rest past the
  # recognisers' idle minute, after which their memory has gone back.
  # The tray closes as it opened, by the chord (Escape only empties a selection in it).
  mkdir -p "$HOME/Pictures/Screenshots"
  xdotool key Control_L+Alt_L 2>/dev/null || true
  sleep 2
  pactl set-default-source measure.monitor 2>/dev/null || true
  xdotool key super+alt+m 2>/dev/null || true
  sleep 3
  paplay --device=measure "$root/tests/dictation/data/threes-as-a-null-output-monitor-gives-them.wav" 2>/dev/null || true
  sleep 1
  xdotool key super+alt+m 2>/dev/null || true
  cp "$root/tools/measure-screenshot.png" "$HOME/Pictures/Screenshots/.measure.png"
  mv "$HOME/Pictures/Screenshots/.measure.png" "$HOME/Pictures/Screenshots/Screenshot from measure.png"
  sleep 8
  echo "used_rss_mb $(awk -v kb="$(rss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
  sleep 70
  echo "after_rss_mb $(awk -v kb="$(rss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
  echo "after_pss_mb $(awk -v kb="$(pss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')" >>"$results"
  cp "/proc/$app_pid/smaps" "$work/smaps-after" 2>/dev/null || true
  finish

  # A busy machine: the desktop's other programs have taken the user's inotify instances but
  # one. In a user namespace of its own, the app may have a single instance, as if the others
  # were held elsewhere; it rests as quietly as with all it wants.
  if unshare -r true 2>/dev/null; then
    log="$work/busy.log"
    # shellcheck disable=SC2016 # "$0" is the inner shell's
    launcher=(unshare -r -- sh -c 'echo 1 >/proc/sys/user/max_inotify_instances && exec "$0"')
    launch "$log" LUMEVA_COUNT_PAINTS=1
    launcher=()
    sleep "$settle"
    echo "busy_inotify_instances $(inotify_instances)" >>"$results"
    measure_state busy "$window" "$log"
    grep -i "cannot be watched\|polled\|looked through every" "$log" | head -3 | sed 's/^/busy_log /' >>"$results" || true
    finish
  fi

  # ---- Growth: a large input, each in a launch of its own ----------------------------------
  # growth NAME [COMMAND...]: starts the app on the inputs in place (with the environment of
  # growth_env), lets it settle, runs COMMAND when given, and writes NAME_rss_mb, NAME_peak_mb
  # (the most it was resident from exec to then) and NAME_cpu_ms, the processor time it used.
  growth_env=()
  growth() {
    local name=$1
    shift
    launch "$work/growth-$name.log" "${growth_env[@]}"
    sleep "$settle"
    "$@"
    {
      echo "${name}_rss_mb $(awk -v kb="$(rss_kb)" 'BEGIN { printf "%.1f", kb / 1024 }')"
      echo "${name}_peak_mb $(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$app_pid/status")"
      echo "${name}_cpu_ms $(awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f", ($14 + $15) * 1000 / hz }' \
        "/proc/$app_pid/stat")"
    } >>"$results"
    finish
  }
  growth plain
  # A calendar of 10,000 events, one every four hours for four and a half years, a tenth of them
  # weekly series, each with a note and a place as calendar programs write them.
  mv "$calendar" "$calendar.kept"
  python3 - "$calendar" <<'PY'
import sys, time
now = int(time.time()) // 3600 * 3600
stamp = lambda t: time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(t))
with open(sys.argv[1], "w", newline="") as out:
    out.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva measure//EN\r\n")
    for i in range(10000):
        start = now - 3 * 365 * 86400 + i * 4 * 3600
        out.write(f"BEGIN:VEVENT\r\nUID:growth-{i}@measure\r\nSUMMARY:Meeting number {i}\r\n"
                  f"DTSTART:{stamp(start)}\r\nDTEND:{stamp(start + 3600)}\r\nLOCATION:Room {i % 40}\r\n"
                  f"DESCRIPTION:Agenda for meeting {i}: the figures of the week\\, the plans of the next\\, "
                  f"and what is left over.\r\n")
        if i % 10 == 0: out.write("RRULE:FREQ=WEEKLY\r\n")
        out.write("END:VEVENT\r\n")
    out.write("END:VCALENDAR\r\n")
PY
  growth calendar
  mv "$calendar.kept" "$calendar"
  # A session log of 50,000 lines, written over the last hour, its last answer a minute old.
  growth_log="$HOME/.claude/projects/-home-sam-code-lumen/5e0c1a2b-3c4d-4e5f-8a9b-0c1d2e3f4a5b.jsonl"
  python3 - "$root/tests/agents/logs/claude-subagent/-home-sam-code-lumen/8c2d4f6a-1b3e-4c5d-9e7f-0a1b2c3d4e5f.jsonl" \
    "$growth_log" <<'PY'
import json, sys, time
user, answer = (json.loads(line) for line in open(sys.argv[1]))
end = time.time() - 60
stamp = lambda t: time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(t)) + ".000Z"
with open(sys.argv[2], "w") as out:
    user["timestamp"] = stamp(end - 3600)
    out.write(json.dumps(user) + "\n")
    for i in range(1, 50000):
        answer["timestamp"] = stamp(end - 3600 + i * 3600 / 50000)
        answer["message"]["id"] = f"msg_{i:024d}"
        answer["uuid"] = f"{i:08d}-0000-4000-8000-000000000000"
        out.write(json.dumps(answer) + "\n")
PY
  growth agent_log
  rm -f "$growth_log"
  # A tray of 3,000 items, opened once by the chord and closed by it again: what the island
  # keeps once it has rested past its release of caches.
  tray_index="$XDG_DATA_HOME/Halvern/Tray/index.json"
  mv "$tray_index" "$tray_index.kept"
  write_tray_index "$tray_index" 3000
  # shellcheck disable=SC2317 # run by growth
  open_tray_once() {
    xdotool key Control_L+Alt_L 2>/dev/null || true
    sleep 3
    xdotool key Control_L+Alt_L 2>/dev/null || true
    sleep 20
  }
  growth tray open_tray_once
  # A tray that never opened proves nothing: its figure is left out, and the row says so.
  [ "$(grep -c "chord fired" "$work/growth-tray.log" || true)" -ge 2 ] || sed -i '/^tray_rss_mb /d' "$results"
  mv "$tray_index.kept" "$tray_index"
  # Chromium in front with 16 profiles, each with 15 MB of bookmarks (a bar of ten, the rest in
  # the other bookmarks), and the island opened on it: its bar is read from every profile. A
  # window manager says which window is in front; a window of Chromium's instance name stands in.
  python3 - "$XDG_CONFIG_HOME/chromium" <<'PY'
import json, os, sys
folder = sys.argv[1]
profiles = ["Default"] + ["Profile %d" % i for i in range(1, 16)]
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "Local State"), "w") as out:
    json.dump({"profile": {"last_used": "Default", "info_cache": {p: {"name": p} for p in profiles}}}, out)
def entry(i, where):
    return {"date_added": "13300000000000000", "guid": "%08d-0000-4000-8000-%012d" % (i, i), "id": str(i),
            "name": "Bookmark %d in %s, kept for the measuring run" % (i, where),
            "type": "url", "url": "https://example.com/%s/%d/page" % (where, i)}
def bookmarks(count):
    roots = {"bookmark_bar": {"children": [entry(n, "bar") for n in range(10)], "id": "1", "name": "Bookmarks bar",
                              "type": "folder"},
             "other": {"children": [entry(i, "other") for i in range(count)], "id": "2",
                       "name": "Other bookmarks", "type": "folder"},
             "synced": {"children": [], "id": "3", "name": "Mobile bookmarks", "type": "folder"}}
    return json.dumps({"checksum": "0" * 32, "roots": roots, "version": 1}, indent=3)
# As the browser writes them, 15 MB each.
count = int(1000 * 15 * 1024 * 1024 / len(bookmarks(1000)))
text = bookmarks(count)
for p in profiles:
    os.makedirs(os.path.join(folder, p), exist_ok=True)
    with open(os.path.join(folder, p, "Bookmarks"), "w") as out:
        out.write(text)
PY
  # shellcheck disable=SC2317 # run by growth
  open_on_chromium() {
    openbox >/dev/null 2>&1 &
    local wm=$!
    sleep 1
    xlogo -name chromium >/dev/null 2>&1 &
    local browser=$!
    sleep 1
    xdotool search --classname chromium windowactivate 2>/dev/null || true
    sleep 2
    "$latency_tool" "$island_area" 2000 move "$island_point" >/dev/null 2>&1 || true
    sleep 1
    "$latency_tool" "$island_area" 2000 click >/dev/null 2>&1 || true
    sleep 5
    kill "$browser" "$wm" 2>/dev/null || true
    wait "$browser" "$wm" 2>/dev/null || true
  }
  growth bookmarks open_on_chromium
  rm -rf "$XDG_CONFIG_HOME/chromium"
  # 40 distinct images of about 1 MB copied one after another while the text reader takes its
  # requests and never answers.
  reader_script="$work/silent-reader"
  printf '#!/bin/sh\nexec sleep 600\n' >"$reader_script"
  chmod +x "$reader_script"
  # shellcheck disable=SC2317 # run by growth
  copy_images() {
    /usr/bin/python3 - <<'PY'
import os
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GdkPixbuf, GLib, Gtk
clipboard = Gtk.Clipboard.get_default(Gtk.Widget.get_display(Gtk.Window()))
left = [40]
def copy():
    side = 600
    pixels = GLib.Bytes.new(os.urandom(side * side * 3))
    image = GdkPixbuf.Pixbuf.new_from_bytes(pixels, GdkPixbuf.Colorspace.RGB, False, 8, side, side, side * 3)
    clipboard.set_image(image)
    left[0] -= 1
    if left[0] == 0:
        GLib.timeout_add(5000, Gtk.main_quit)
        return False
    return True
GLib.timeout_add(500, copy)
Gtk.main()
PY
    sleep 5
  }
  growth_env=(LUMEVA_TEXT_READER="$reader_script")
  growth images copy_images
  growth_env=()
  echo "images_captured $(grep -o '"kind" *: *"image"' "$XDG_DATA_HOME/Halvern/Tray/index.json" 2>/dev/null | wc -l)" \
    >>"$results"

  # Event to screen inside the process: the benchmark, offscreen and on the virtual display.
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
if [ "${LUMEVA_MEASURE_NO_BUILD:-0}" != 1 ]; then
  "$root/tools/setup.sh"
  echo "building the release tree in $build_dir ..." >&2
  LUMEVA_BUILD_DIR="$build_dir" LUMEVA_BUILD_TYPE=Release "$root/tools/build.sh" \
    -DLUMEVA_BUILD_TESTS=OFF -DLUMEVA_BUILD_BENCHMARKS=ON >/dev/null
fi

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
  # A calendar file of the user's own, beside the desktop's calendars.
  echo "calendarSourcePaths=$home/calendars/measure.ics"
} >"$home/config/lumeva/lumeva.ini"
# A full tray: 60 text items.
mkdir -p "$home/data/Halvern/Tray"
chmod 700 "$home/data/Halvern" "$home/data/Halvern/Tray"
write_tray_index "$home/data/Halvern/Tray/index.json" 60

if [ "$rest_only" = 1 ]; then
  echo "one launch: ${settle} s to settle, ${window} s at rest ..." >&2
else
  echo "measuring: $launches launches twice, ${settle} s to settle, ${window} s at rest, ${state_window} s in each state, then the benchmark ..." >&2
fi
results="$work/results"
: >"$results"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u SESSION_MANAGER \
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" \
  xvfb-run -a -s "-screen 0 1512x982x24 -nolisten tcp" \
  dbus-run-session -- "$0" --inside "$results" "$work" 2>"$work/inside.err" || true
[ "$rest_only" != 1 ] || exit 0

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
row "rest: CPU, % of one core" "$(value rest_cpu)" "<= $budget_cpu_percent" "$(value rest_cpu)" "<=" $budget_cpu_percent
row "rest: wake-ups per second" "$(value rest_wakeups) ($(value threads) threads)" "<= $budget_wakeups_per_s" \
  "$(value rest_wakeups)" "<=" $budget_wakeups_per_s
row "rest: island repaints per second" "$(value rest_paints)" "$budget_idle_repaints" \
  "$(value rest_paints)" "<=" $budget_idle_repaints
row "rest: inotify instances held" "$(value inotify_instances)" "1" "$(value inotify_instances)" "<=" 1
row "rest: resident memory, MB" "$(value rss_mb)" "<= $budget_rss_mb" "$(value rss_mb)" "<=" $budget_rss_mb
row "rest: proportional memory (PSS), MB" "$(value pss_mb)" "-"
row "  a bare Qt window here: RSS, PSS, MB" "$(value bare_rss_mb), $(value bare_pss_mb)" "-"
# Beside a bare Qt window on the same display: what the app holds beyond any Qt program.
rss_ratio=$(awk -v a="$(value rss_mb)" -v b="$(value bare_rss_mb)" 'BEGIN { if (a != "" && b != "" && b > 0) printf "%.2f", a / b }')
pss_ratio=$(awk -v a="$(value pss_mb)" -v b="$(value bare_pss_mb)" 'BEGIN { if (a != "" && b != "" && b > 0) printf "%.2f", a / b }')
row "  RSS against a bare Qt window's, ratio" "${rss_ratio:+$rss_ratio (PSS $pss_ratio)}" "<= $budget_rss_ratio" \
  "$rss_ratio" "<=" $budget_rss_ratio
# After a dictation and a screenshot's words, the recognisers' idle minute past: back within
# 10 MB of the rest.
after_limit=$(awk -v r="$(value rss_mb)" -v b=$budget_rss_mb 'BEGIN { l = r + 10; printf "%.1f", (r == "" || l > b) ? b : l }')
row "after dictation + OCR, idle: RSS, MB" "$(value after_rss_mb) (in use $(value used_rss_mb))" "<= $after_limit" \
  "$(value after_rss_mb)" "<=" "$after_limit"
row "  its PSS, MB" "$(value after_pss_mb)" "-"
# A busy machine: one inotify instance to be had, no more.
row "busy machine, rest: wake-ups per second" \
  "$(value busy_wakeups) ($(value busy_inotify_instances) inotify instance)" "<= $budget_wakeups_per_s" \
  "$(value busy_wakeups)" "<=" $budget_wakeups_per_s
row "busy machine, rest: CPU, %" "$(value busy_cpu)" "<= $budget_cpu_percent" "$(value busy_cpu)" "<=" \
  $budget_cpu_percent
for state in playing meeting agent open open_playing tray; do
  case $state in
  playing) label="a track playing" ;;
  meeting) label="a meeting 10 min ahead" ;;
  agent) label="an agent waiting" ;;
  open) label="the island open" ;;
  open_playing) label="open on a track playing" ;;
  tray) label="the tray open (60 items)" ;;
  esac
  row "$label: CPU, %" "$(value ${state}_cpu) ($(value ${state}_paints) paints/s, $(value ${state}_wakeups) wake/s)" \
    "<= $budget_cpu_percent" "$(value ${state}_cpu)" "<=" $budget_cpu_percent
done
bare_tick_cpu=$(value bare_tick_cpu)
row "  a bare Qt window counting down once a second, CPU, %" \
  "${bare_tick_cpu:+$bare_tick_cpu ($(value bare_tick_paints) paints/s, $(value bare_tick_wakeups) wake/s)}" "-"
# Large inputs: within the memory budget, and at most a second of processor time beyond a plain
# start's.
growth_cpu_limit=$(awk -v p="$(value plain_cpu_ms)" 'BEGIN { printf "%.0f", (p == "" ? 0 : p) + 1000 }')
for input in calendar agent_log tray; do
  case $input in
  calendar) label="a calendar of 10,000 events" ;;
  agent_log) label="a 50,000-line agent log" ;;
  tray) label="a tray of 3,000 items opened" ;;
  esac
  row "$label: RSS, MB" "$(value ${input}_rss_mb) (plain start $(value plain_rss_mb))" "<= $budget_rss_mb" \
    "$(value ${input}_rss_mb)" "<=" $budget_rss_mb
  row "  its CPU to settle, ms" "$(value ${input}_cpu_ms) (plain start $(value plain_cpu_ms))" \
    "<= $growth_cpu_limit" "$(value ${input}_cpu_ms)" "<=" "$growth_cpu_limit"
done
# A single large input is bounded by its size: within 10 MB of a plain start, at its peak too.
input_limit() { awk -v p="$(value "$1")" 'BEGIN { if (p != "") printf "%.1f", p + 10 }'; }
row "16 x 15 MB bookmark files read: peak RSS, MB" "$(value bookmarks_peak_mb) (plain start $(value plain_peak_mb))" \
  "<= $(input_limit plain_peak_mb)" "$(value bookmarks_peak_mb)" "<=" "$(input_limit plain_peak_mb)"
row "40 images waiting for the text reader: RSS, MB" \
  "$(value images_rss_mb) ($(value images_captured) in the tray; plain start $(value plain_rss_mb))" \
  "<= $(input_limit plain_rss_mb)" "$(value images_rss_mb)" "<=" "$(input_limit plain_rss_mb)"
row "opening the tray: CPU, ms (median)" "$(value tray_open_cpu_ms)" "<= $budget_tray_open_cpu_ms" \
  "$(value tray_open_cpu_ms)" "<=" $budget_tray_open_cpu_ms
row "start-up to first island, ms (app's own)" "$(value startup_ms)" "< $budget_startup_ms" \
  "$(value startup_ms)" "<" $budget_startup_ms
row "  a bare Qt window here, ms (median)" "$(value reference_ms)" "-"
row "exec -> island pixels, ms (median)" "$(value exec_ms)" "<= $budget_startup_ms" \
  "$(value exec_ms)" "<=" $budget_startup_ms
# Launch for launch beside a bare Qt window's exec -> pixels: what the app adds to any Qt program.
startup_ratio=$(awk -v a="$(value exec_ms)" -v b="$(value bare_exec_ms)" \
  'BEGIN { if (a != "" && b != "" && b > 0) printf "%.2f", a / b }')
row "  against a bare Qt window's, ratio" "${startup_ratio:+$startup_ratio ($(value bare_exec_ms) ms bare)}" \
  "<= $budget_startup_ratio" "$startup_ratio" "<=" $budget_startup_ratio
for cause in volume hover click; do
  case $cause in
  volume) label="volume key -> peek pixels, ms" ;;
  hover) label="pointer on island -> pixels, ms" ;;
  click) label="click -> open island pixels, ms" ;;
  esac
  row "$label" "$(value ${cause}_ms)" "<= $budget_event_ms" "$(value ${cause}_ms)" "<=" $budget_event_ms
done
row "tray chord -> tray pixels, ms" "$(value tray_open_ms)" "-"
stuck=$(grep -c '^stuck_at_quit ' "$results" || true)
row "launches still running 5 s after a TERM" "$stuck" "0" "$stuck" "<=" 0
for platform in offscreen xcb; do
  median=$(value "event_ms_$platform")
  worst=$(value "event_ms_$platform" 3)
  label="volume key to peek in-process, ms ($platform)"
  [ "$platform" = xcb ] && label="volume key to peek in-process, ms (Xvfb)"
  row "$label" "${median:+$(printf '%.1f (worst %.1f)' "$median" "$worst")}" "<= $budget_event_ms" \
    "$median" "<=" $budget_event_ms
done
echo
rest() { awk -v k="$1" '$1 == k { $1 = ""; print }' "$results"; }
echo "start-up, every launch, ms:$(rest startup_ms_all); a bare Qt window:$(rest reference_ms_all)"
[ "$stuck" = 0 ] || echo "stuck at quit: the threads' stacks are in $work/stuck-*.txt (LUMEVA_MEASURE_KEEP=1 keeps them)"
echo "exec -> pixels, every launch, ms:$(rest exec_ms_all); a bare Qt window:$(rest bare_exec_ms_all)"
echo "volume:$(rest volume_ms_all); hover:$(rest hover_ms_all); click:$(rest click_ms_all)"
echo "opening the tray, every open, ms of CPU:$(rest tray_open_cpu_ms_all)"
echo "load average during the run:$(rest load) on $(nproc) cores"
for state in rest busy playing meeting agent open open_playing tray; do
  echo "$state: woke$(rest ${state}_woke); repainted$(rest ${state}_repainted)"
done
[ -z "$(rest busy_log)" ] || echo "busy machine, the app said:$(rest busy_log)"
if [ $status -ne 0 ] && [ -s "$work/inside.err" ]; then
  echo "--- messages of the measuring run:" >&2
  tail -n 20 "$work/inside.err" >&2
fi
exit $status
