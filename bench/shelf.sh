#!/usr/bin/env bash
# What a shelf costs: zintool site over 10, 100 and 1,000 issues (variants of the built-in one,
# made with the tool: the issue's number in the contents' first line), seconds of build per
# issue (wall clock, and CPU: user + system), the site's bytes per issue, and in headless
# Chromium the first paint of index.html and the time to a search result.
#
# usage: bench/shelf.sh [BUILD]    (default build/; the reader page from scripts/web.sh in
#                                   build-web/site, or BUILD/web/site; tests/web's node packages)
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
if [ "$(ls "$issues" 2>/dev/null | wc -l)" != 1000 ]; then
  echo "making 1000 variants of the built-in issue in $issues..."
  mkdir -p "$issues"
  "$zintool" extract "$build/zintal01.exe" -o "$work/source" >/dev/null
  for i in $(seq -w 1 1000); do
    [ -f "$issues/plane-zero-$i.dat" ] && continue
    sed -i "1s/ISSUE [0-9]*/ISSUE $((10#$i))/" "$work/source/contents.txt"
    "$zintool" pack "$work/source" -o "$work/variant.exe" --reader "$build/zintal-reader" >/dev/null
    tail -c 145577 "$work/variant.exe" >"$work/variant.dat"
    mv "$work/variant.dat" "$issues/plane-zero-$i.dat"
  done
fi

printf '%8s %22s %16s  %s\n' issues "s per issue (CPU)" "bytes per issue" "Chromium"
TIMEFORMAT='%R %U %S'
for n in 10 100 1000; do
  inputs=("$issues"/*.dat)
  inputs=("${inputs[@]:0:$n}")
  times=$( { time "$zintool" site "$work/shelf-$n" "${inputs[@]}" --page "$page" >/dev/null; } 2>&1 )
  read -r wall user system <<<"$times"
  bytes=$(du -sb --apparent-size "$work/shelf-$n" | cut -f1)
  browser=$(node "$root/bench/shelf_paint.mjs" "$work/shelf-$n" palette 5)
  awk -v n="$n" -v wall="$wall" -v user="$user" -v sys="$system" -v bytes="$bytes" \
    -v browser="$browser" 'BEGIN { printf "%8d %10.4f (%8.4f) %16d  %s\n", n, wall / n,
                                   (user + sys) / n, int(bytes / n), browser }'
  rm -rf "$work/shelf-$n"
done
