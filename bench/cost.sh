#!/usr/bin/env bash
# What the real reader costs in a window: starts build/zintal01.exe under Xvfb and reports, in
# one run, CPU (% of one core) over the start-up, while the contents page waits and while an
# article's pages turn (text fades), its peak resident memory, the time from launch to the first
# presented frame, and the real length of the 64-frame shutdown fade. Beside each figure, its
# floor measured in the same run and on the same display: bench/sdl_floor, a bare SDL window of
# the reader's size presenting one black frame and then waiting on events, or presenting a whole
# frame every frame.
#
# CPU is read from /proc/PID/schedstat (nanoseconds on a core, user and system), the X server's
# beside the program's. Pages turning is measured ROUNDS times (default 3), the reader's held
# Right and the floor's presenting in turn, and each round gives its ratio; the first frame is
# the median of FIRSTS launches of each (default 5), the reader's and the floor's in turn, with
# the CPU each spent to get there (which a loaded machine does not stretch as it does the wait).
#
# usage: bench/cost.sh [BUILD-FOLDER]    (ZINTAL_RENDERER=software|opengl|... to choose;
#                                          ROUNDS=N, FIRSTS=N)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${ROUNDS:-3}
firstLaunches=${FIRSTS:-5}
work=$(mktemp -d)
display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${KEEP:-}" ] && cp "$work/frames.log" /tmp/frames.log; rm -rf "$work"' EXIT
export DISPLAY="$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 5 5
cp "$build/zintal01.exe" "$work/"
floorProgram="$build/bench/sdl_floor"

cpu() { awk '{print $1}' "/proc/$1/schedstat"; }  # nanoseconds
percent() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN {printf "%.2f", (b - a) / 1e9 / s * 100}'; }
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# CPU of PID and of the X server over SECONDS: sets spent, xSpent (% of a core).
measure() {
  local a xa b xb
  a=$(cpu "$1"); xa=$(cpu "$xvfb"); sleep "$2"; b=$(cpu "$1"); xb=$(cpu "$xvfb")
  spent=$(percent "$a" "$b" "$2"); xSpent=$(percent "$xa" "$xb" "$2")
}

launched=$(now)
(cd "$work" && ZINTAL_FRAME_LOG="$work/frames.log" exec ./zintal01.exe) &
pid=$!
sleep 5.5   # start-up: 64 + 72 + 64 + 64 frames and the first contents page
startup=$(cpu "$pid")
startupSeconds=$(awk -v a="$launched" -v b="$(now)" 'BEGIN {print b - a}')
sleep 1
measure "$pid" 10
waiting=$spent

window=$(xdotool search --name "^zintal01" | head -n 1)
# The floor's window takes the focus while it lives: the reader's gets it back before its keys.
focus() { xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }
focus
eval "$(xdotool getwindowgeometry --shell "$window")"   # WIDTH, HEIGHT
# Article 19 has 11 pages: hold Right and the pages turn, each with two text fades, for about
# 4.5 s; Escape and Enter open it again at its first page for the next round.
for key in Right Down Down Down Down Down; do xdotool key "$key"; sleep 0.8; done

# The floor, in the reader's window size: CPU over 3 s after the first second, waiting on events
# or presenting a whole frame every frame; peak memory; launch to the first present.
floorRun() {  # SECONDS [turn]: sets floorCpu, floorX, floorPeak, floorFirst (ms)
  local started floorPid
  started=$(now)
  "$floorProgram" "$WIDTH" "$HEIGHT" "$@" >"$work/floor" &
  floorPid=$!
  sleep 1; measure "$floorPid" 3
  floorCpu=$spent floorX=$xSpent
  floorPeak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$floorPid/status")
  wait "$floorPid" || true
  floorFirst=$(awk -v a="$started" '{printf "%.0f", ($1 - a) * 1000}' "$work/floor")
}
turning=() turningX=() floorTurning=() floorTurningX=() ratios=() shown=()
for _ in $(seq "$rounds"); do
  focus; xdotool key Return; sleep 0.8
  before=$(wc -l <"$work/frames.log")
  xdotool keydown Right; measure "$pid" 3; xdotool keyup Right
  turning+=("$spent") turningX+=("$xSpent") shown+=($(($(wc -l <"$work/frames.log") - before)))
  sleep 1.5; xdotool key Escape; sleep 0.8
  floorRun 4.5 turn
  floorTurning+=("$floorCpu") floorTurningX+=("$floorX")
  ratios+=("$(awk -v a="${turning[-1]}" -v b="$floorCpu" 'BEGIN {printf "%.2f", a / b}')")
done
floorTurningPeak=$floorPeak
focus; xdotool key Escape; sleep 0.8
peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status" 2>/dev/null || echo "?")
wait "$pid" || true

fullRunFirst=$(head -n 1 "$work/frames.log" | awk -v a="$launched" '{printf "%.0f", ($2 - a) * 1000}')
# The shutdown fade: its last step is the last frame that changed the palette, its first 63
# frames before; a present skipped on the way leaves a gap, so time is taken per frame.
fade=$(awk '$3 == 1 {f[n] = $1; t[n++] = $2}
  END { last = n - 1; first = last;
        while (first > 0 && f[first - 1] >= f[last] - 63) first--;
        printf "%.4f", (t[last] - t[first]) / (f[last] - f[first]) * 64 }' "$work/frames.log")

# Launch to the first frame, the reader's and the floor's in turn, and the CPU each spent to
# get there (read as soon as the frame is seen: a few ms of waiting for the next frame may
# follow it, which costs nothing); the reader is stopped once its first frame is out.
firsts=() floorFirsts=() firstCpu=() floorFirstCpu=()
cpuMs() { awk '{printf "%.1f", $1 / 1e6}' "/proc/$1/schedstat"; }
for _ in $(seq "$firstLaunches"); do
  rm -f "$work/first.log"
  started=$(now)
  (cd "$work" && ZINTAL_FRAME_LOG="$work/first.log" exec ./zintal01.exe) &
  readerPid=$!
  for _ in $(seq 500); do [ -s "$work/first.log" ] && break; sleep 0.01; done
  firstCpu+=("$(cpuMs "$readerPid")")
  kill -KILL "$readerPid" 2>/dev/null; wait "$readerPid" 2>/dev/null || true
  firsts+=("$(head -n 1 "$work/first.log" | awk -v a="$started" '{printf "%.0f", ($2 - a) * 1000}')")
  sleep 0.3
  started=$(now)
  "$floorProgram" "$WIDTH" "$HEIGHT" 0.5 >"$work/floor" &
  floorPid=$!
  for _ in $(seq 500); do [ -s "$work/floor" ] && break; sleep 0.01; done
  floorFirstCpu+=("$(cpuMs "$floorPid")")
  wait "$floorPid" || true
  floorFirsts+=("$(awk -v a="$started" '{printf "%.0f", ($1 - a) * 1000}' "$work/floor")")
  sleep 0.3
done
# The waiting floor last: CPU while waiting on events, peak memory.
floorRun 4.5
floorWaiting=$floorCpu

list() { local IFS=' '; echo "$*"; }
med() { printf '%s\n' "$@" | median; }
echo "start-up CPU:            $(percent 0 "$startup" "$startupSeconds") % of a core over $(printf %.2f "$startupSeconds") s"
echo "contents page waiting:   $waiting % of a core    (floor, a bare window waiting on events: $floorWaiting %)"
echo "pages turning (fades):   $(med "${turning[@]}") % of a core, X server $(med "${turningX[@]}") %    (floor, a whole ${WIDTH}x$HEIGHT frame presented every frame: $(med "${floorTurning[@]}") %, X server $(med "${floorTurningX[@]}") %; medians of $rounds)"
echo "  per round, reader / floor: $(for i in "${!turning[@]}"; do printf '%s / %s (%sx, %s frames shown)  ' "${turning[$i]}" "${floorTurning[$i]}" "${ratios[$i]}" "${shown[$i]}"; done)"
echo "  ratio to the floor:        $(med "${ratios[@]}")x (median), X server $(awk -v a="$(med "${turningX[@]}")" -v b="$(med "${floorTurningX[@]}")" 'BEGIN {printf "%.2f", a / b}')x"
echo "peak resident memory:    $peak MiB    (floor: $floorPeak MiB waiting, $floorTurningPeak MiB presenting)"
echo "launch to first frame:   $(med "${firsts[@]}") ms, median of $firstLaunches: $(list "${firsts[@]}") (the full run's: $fullRunFirst ms)    (floor, one black frame: $(med "${floorFirsts[@]}") ms: $(list "${floorFirsts[@]}"))"
echo "  CPU to the first frame:   $(med "${firstCpu[@]}") ms: $(list "${firstCpu[@]}")    (floor: $(med "${floorFirstCpu[@]}") ms: $(list "${floorFirstCpu[@]}"))"
echo "64-frame shutdown fade:  $fade s (64/60 = 1.0667 s)"
