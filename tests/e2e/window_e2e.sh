#!/usr/bin/env bash
# End to end in a real X server: the real zintal01.exe starts in Xvfb, its contents page as the
# X server shows it must equal the headless capture of the same moment, and so must every screen
# after each real key press (both views, both directions of every key) until Esc ends it with
# exit code 0. Then once more with the
# mouse alone: with the host pointer over the second entry, one left click opens article 2 (the
# click that captures the mouse acts too), one left click returns, one right click leaves.
# On the way, Ctrl+F5's screenshot must equal the window pixel for pixel, scaled to its size.
#
# usage: window_e2e.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in Xvfb xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=":$((200 + RANDOM % 500))"
reader=""
xvfb=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool mousemove 5 5  # keep the host pointer off the window: pointing moves the bar

cp "$build/zintal01.exe" "$work/"
launch() {
  (cd "$work" && ASAN_OPTIONS=detect_leaks=0 exec ./zintal01.exe >"$work/reader.log" 2>&1) &
  reader=$!
  window=$(timeout 20 xdotool search --sync --name "^zintal01" | head -n 1)
  # Start-up takes 64 + 72 + 64 + 64 frames, the first contents page 22 more: under 5 seconds.
  sleep 7
}
finish() {
  for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
  set +e
  wait "$reader"
  code=$?
  set -e
  reader=""
  echo "the reader ended with exit code $code"
  cat "$work/reader.log"
  [ "$code" -eq 0 ]
}

launch
xwd -id "$window" -silent >"$work/contents.xwd"
"$build/tests/xwd_compare" "$work/contents.xwd" "$work" "" "$build/e2e-contents-diff.png"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
press() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 1.2
  done
}
# Every key of both views in both directions, each screen compared with the headless run of the
# same keys: the contents page's bar (Down, Up) and pages (Right, Left), an article's pages
# (Right, Left) and its neighbours (Down, Up), and the ways back (Enter, Esc).
script=""
step() {
  local key="$1" name="$2"
  press "$key"
  script="${script:+$script }$name"
  xwd -id "$window" -silent >"$work/step.xwd"
  "$build/tests/xwd_compare" "$work/step.xwd" "$work" "$script" \
    "$build/e2e-$(echo "$script" | tr ' ' '-')-diff.png"
}
step Down Down
# The window's own key: the screen as a file in the current folder, nothing to the machine.
xdotool key ctrl+F5
sleep 1
shot=$(ls "$work"/zintal[0-9][0-9][0-9].png)
width=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, g, "x"); print g[1]}')
convert "$shot" -scale "$((100 * width / 640))%" "$work/shot.png"
convert "$work/step.xwd" "$work/step.png"
differ=$(compare -metric AE "$work/step.png" "$work/shot.png" null: 2>&1 || true)
echo "screenshot $(basename "$shot"): $differ pixels differ from the window"
[ "$differ" = 0 ]
step Up Up
step Right Right
step Left Left
step Down Down
step Return Enter
step Right Right
step Left Left
step Down Down
step Up Up
step Return Enter
step Return Enter
step Escape Esc
press Escape
finish

launch
# The second entry's bar spans screen rows 172..187; the window shows the screen at a whole
# multiple, so its middle is at (320, 180) times that.
read -r width < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, g, "x"); print g[1]}')
scale=$((width / 640))
xdotool mousemove --window "$window" $((320 * scale + scale / 2)) $((180 * scale + scale / 2))
sleep 1
click() {
  xdotool click "$1"
  sleep 1.5
}
click 1
xwd -id "$window" -silent >"$work/article.xwd"
"$build/tests/xwd_compare" "$work/article.xwd" "$work" "Point:320,180 Wait:30 Click" \
  "$build/e2e-click-diff.png"
click 1
click 3
finish
