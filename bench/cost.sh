#!/usr/bin/env bash
# What the real reader costs in a window: starts build/zintal01.exe under Xvfb and reports, in
# one run, CPU (% of one core) over the start-up, while the contents page waits and while an
# article's pages turn (text fades), its peak resident memory, the time from launch to the first
# presented frame, and the real length of the 64-frame shutdown fade. Beside each figure, its
# floor measured in the same run and on the same display: bench/sdl_floor, a bare SDL window of
# the reader's size presenting one black frame and then waiting on events, or presenting a whole
# frame every frame.
#
# usage: bench/cost.sh [BUILD-FOLDER]    (ZINTAL_RENDERER=software|opengl|... to choose)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${KEEP:-}" ] && cp "$work/frames.log" /tmp/frames.log; rm -rf "$work"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 5 5
cp "$build/zintal01.exe" "$work/"
hz=$(getconf CLK_TCK)
floorProgram="$build/bench/sdl_floor"

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { awk -v a="$1" -v b="$2" -v s="$3" -v hz="$hz" 'BEGIN {printf "%.2f", (b - a) / hz / s * 100}'; }

launched=$(date +%s.%N)
(cd "$work" && ZINTAL_FRAME_LOG="$work/frames.log" exec ./zintal01.exe) &
pid=$!
sleep 5.5   # start-up: 64 + 72 + 64 + 64 frames and the first contents page
startup=$(cpu "$pid")
startupSeconds=$(awk -v a="$launched" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
sleep 1
a=$(cpu "$pid"); sleep 10; b=$(cpu "$pid")
waiting=$(percent "$a" "$b" 10)

window=$(xdotool search --name "^zintal01" | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"   # WIDTH, HEIGHT
# Article 19 has a dozen pages: hold Right and the pages turn, each with two text fades.
for key in Right Down Down Down Down Down Return; do xdotool key "$key"; sleep 0.8; done
a=$(cpu "$pid"); xdotool keydown Right; sleep 3; b=$(cpu "$pid"); xdotool keyup Right
fading=$(percent "$a" "$b" 3)
sleep 1
for key in Escape Escape; do xdotool key "$key"; sleep 0.8; done
peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status" 2>/dev/null || echo "?")
wait "$pid" || true

first=$(head -n 1 "$work/frames.log" | awk '{print $2}')
# The shutdown fade: its last step is the last frame that changed the palette, its first 63
# frames before; a present skipped on the way leaves a gap, so time is taken per frame.
fade=$(awk '$3 == 1 {f[n] = $1; t[n++] = $2}
  END { last = n - 1; first = last;
        while (first > 0 && f[first - 1] >= f[last] - 63) first--;
        printf "%.4f", (t[last] - t[first]) / (f[last] - f[first]) * 64 }' "$work/frames.log")
# The floor, in the reader's window size: CPU over 3 s after the first second, waiting on events
# or presenting a whole frame every frame; peak memory; launch to the first present.
floorRun() {  # SECONDS [turn]: sets floorCpu, floorPeak, floorFirst (ms)
  local started a b floorPid
  started=$(date +%s.%N)
  "$floorProgram" "$WIDTH" "$HEIGHT" "$@" >"$work/floor" &
  floorPid=$!
  sleep 1; a=$(cpu "$floorPid"); sleep 3; b=$(cpu "$floorPid")
  floorCpu=$(percent "$a" "$b" 3)
  floorPeak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$floorPid/status")
  wait "$floorPid" || true
  floorFirst=$(awk -v a="$started" '{printf "%.0f", ($1 - a) * 1000}' "$work/floor")
}
floorRun 4.5 turn
floorTurning=$floorCpu floorTurningPeak=$floorPeak
firsts=()
for _ in 1 2 3; do floorRun 4.5; firsts+=("$floorFirst"); done
floorWaiting=$floorCpu
floorFirst=$(printf '%s\n' "${firsts[@]}" | sort -n | sed -n 2p)   # median of three

echo "start-up CPU:            $(percent 0 "$startup" "$startupSeconds") % of a core over $(printf %.2f "$startupSeconds") s"
echo "contents page waiting:   $waiting % of a core    (floor, a bare window waiting on events: $floorWaiting %)"
echo "pages turning (fades):   $fading % of a core    (floor, a whole ${WIDTH}x$HEIGHT frame presented every frame: $floorTurning %)"
echo "peak resident memory:    $peak MiB    (floor: $floorPeak MiB waiting, $floorTurningPeak MiB presenting)"
echo "launch to first frame:   $(awk -v a="$launched" -v b="$first" 'BEGIN {printf "%.0f", (b - a) * 1000}') ms    (floor, one black frame: $floorFirst ms, median of 3: ${firsts[*]})"
echo "64-frame shutdown fade:  $fade s (64/60 = 1.0667 s)"
