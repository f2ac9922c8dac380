#!/usr/bin/env bash
# What a shelf costs: zintool site over 10, 100 and 1,000 issues (variants of the built-in one,
# made with the tool: the issue's number in the contents' first line), seconds of build per
# issue, the site's bytes per issue, and in headless Chromium the first paint of index.html and
# the time to a search result.
#
# usage: bench/shelf.sh [BUILD]    (default build/; the reader page from scripts/web.sh in
#                                   build-web/site, or BUILD/web/site; tests/web's node packages)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
zintool="$build/tools/zintool"
page="$root/build-web/site"
[ -f "$page/zintal.wasm" ] || page="$build/web/site"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$zintool" extract "$build/zintal01.exe" -o "$work/source" >/dev/null
mkdir "$work/issues"
echo "making 1000 variants of the built-in issue..."
for i in $(seq -w 1 1000); do
  sed -i "1s/ISSUE [0-9]*/ISSUE $((10#$i))/" "$work/source/contents.txt"
  "$zintool" pack "$work/source" -o "$work/variant.exe" --reader "$build/zintal-reader" >/dev/null
  tail -c 145577 "$work/variant.exe" >"$work/issues/plane-zero-$i.dat"
done

printf '%8s %14s %16s  %s\n' issues "s per issue" "bytes per issue" "Chromium"
for n in 10 100 1000; do
  inputs=("$work"/issues/*.dat)
  inputs=("${inputs[@]:0:$n}")
  start=$(date +%s.%N)
  "$zintool" site "$work/shelf-$n" "${inputs[@]}" --page "$page" >/dev/null
  end=$(date +%s.%N)
  bytes=$(du -sb --apparent-size "$work/shelf-$n" | cut -f1)
  browser=$(node "$root/bench/shelf_paint.mjs" "$work/shelf-$n" palette 5)
  printf '%8d %14.4f %16d  %s\n' "$n" "$(echo "($end - $start) / $n" | bc -l)" \
    $((bytes / n)) "$browser"
  rm -rf "$work/shelf-$n"
done
