#!/usr/bin/env bash
# What a shelf costs at 2,000 and 10,000 issues (variants of the built-in issue: its masthead
# "ISSUE 1" made "ISSUE n", so every issue is another issue with the same texts, which makes the
# search index as large as it can get): a full build and an --update that adds one issue, each
# in seconds of wall clock and (in brackets) of CPU, user + system, on the machine's cores; the
# site's bytes per issue; and in headless Chromium the first paint of index.html and the time
# to a search result.
#
# usage: bench/shelf.sh [BUILD]    (default build/; the reader page from scripts/web.sh in
#                                   build-web/site, or BUILD/web/site; tests/web's node packages)
#   SHELF_SIZES="2000"   the shelf sizes to build (default "2000 10000")
#   SHELF_BROWSER=0      leaves Chromium out (the last column "-")
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
page="$root/build-web/site"
[ -f "$page/zintal.wasm" ] || page="$build/web/site"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build/tools/zintool" "$work/zintool"  # a rebuild meanwhile does not touch the run
zintool="$work/zintool"

# The variants are made once and kept in BUILD/bench-shelf/ for the next run.
issues="$build/bench-shelf"
count=10001
if [ "$(ls "$issues" 2>/dev/null | wc -l)" != "$count" ]; then
  echo "making $count variants of the built-in issue in $issues..."
  mkdir -p "$issues"
  python3 - "$build/zintal01.exe" "$issues" "$count" <<'PY'
import sys
container, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(container, 'rb').read()[-145577:]
masthead = b'ISSUE 1  -  '
assert data.count(masthead) == 1, 'the built-in masthead changed'
for n in range(1, count + 1):
    name = f'{folder}/plane-zero-{n:05d}.dat'
    open(name, 'wb').write(data.replace(masthead, f'ISSUE {n:<6d}'.encode()[:12].ljust(12)))
PY
fi

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a + b }'; }
TIMEFORMAT='%R %U %S'
printf '%7s %14s %16s %12s  %s\n' issues "full build s" "--update +1 s" "bytes/issue" \
  "Chromium"
for n in ${SHELF_SIZES:-2000 10000}; do
  inputs=("$issues"/*.dat)
  more="${inputs[$n]}"
  inputs=("${inputs[@]:0:$n}")
  shelf="$work/shelf-$n"
  times=$( { time "$zintool" site "$shelf" "${inputs[@]}" --page "$page" >/dev/null; } 2>&1 )
  read -r wall user system <<<"$times"
  bytes=$(du -sb --apparent-size "$shelf" | cut -f1)
  browser=-
  [ "${SHELF_BROWSER:-1}" = 0 ] || browser=$(node "$root/bench/shelf_paint.mjs" "$shelf" palette 5)
  times=$( { time "$zintool" site "$shelf" "${inputs[@]}" "$more" --page "$page" --update \
               >/dev/null; } 2>&1 )
  read -r updateWall updateUser updateSystem <<<"$times"
  printf '%7d %6.1f (%5.1f) %7.2f (%6.2f) %12d  %s\n' "$n" "$wall" "$(seconds "$user" "$system")" \
    "$updateWall" "$(seconds "$updateUser" "$updateSystem")" "$((bytes / n))" "$browser"
  rm -rf "$shelf"
done
