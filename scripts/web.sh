#!/usr/bin/env bash
# Builds the reader for the web into build-web/site/: index.html, its script reader.js (the
# modules of frontends/web/page/src/ bundled) and style reader.css, zintal.js,
# zintal.wasm, the built-in issue (zintal01.dat: the native build's zintal01.exe without
# the reader in front of it, the issue's data alone), the web app manifest, its icons (from the program's icon) and the service
# worker sw.js, which names this build by its files' digest. `scripts/web.sh serve [PORT]`
# then serves the folder on 127.0.0.1.
#
# ZINTAL_NATIVE_BUILD (default build/) is the native build the issue and the tests' reference
# captures come from; ZINTAL_WEB_BUILD (default build-web/) is where this one goes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${ZINTAL_NATIVE_BUILD:-$root/build}"
out="${ZINTAL_WEB_BUILD:-$root/build-web}"
jobs=2
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's JS optimizer needs its modules

# The native build: the built-in issue (and with it the character set, generated/font_rom.cpp),
# the pictures and zintool. A tree not yet there is configured as scripts/run.sh configures
# build/, so the dev preset later adds its tests to it without compiling anything again.
[ -f "$native/CMakeCache.txt" ] || (cd "$root" && cmake --preset run -B "$native" >/dev/null)
cmake --build "$native" -j"$jobs" --target issue zintool pictures fill_template >/dev/null
mkdir -p "$out/site"
font_rom="$native/generated/font_rom.cpp"

# The program, the machine and the page's front end, in wasm.
# Configured by the web preset: the top folder, with emscripten's toolchain.
if ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$out/wasm/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$out/wasm"
  (cd "$root" && cmake --preset web -B "$out/wasm" -DZINTAL_FONT_ROM="$font_rom" >/dev/null)
fi
cmake --build "$out/wasm" -j"$jobs"

# The site.
page="$root/frontends/web/page"
site="$out/site"
# The page's script: its modules (page/src/) and the build's module of the C++ side's facts
# (constants.js), bundled into one file with esbuild (a tests/web package, as locked: its
# tarball is in tests/web/vendor/, so this needs no registry).
esbuild="$root/tests/web/node_modules/@esbuild/linux-x64/bin/esbuild"
if [ ! -x "$esbuild" ] || [ "$root/tests/web/package-lock.json" -nt "$root/tests/web/node_modules" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --offline >/dev/null)
fi
rm -rf "$out/page-src"
mkdir -p "$out/page-src"
cp "$page"/src/*.js "$out/wasm/constants.js" "$out/page-src/"
"$esbuild" "$out/page-src/main.js" --bundle --format=iife --target=es2020 --minify \
  --legal-comments=none --log-level=warning --outfile="$site/reader.js"
cp "$page/index.html" "$page/reader.css" "$site/"
cp "$page/manifest.webmanifest" "$site/"
# The program's script: emscripten's glue, minified inside a function of its own (its names
# then are local and shortened), reading the page's Module as the glue expects. The page loads
# it beside its own script, and either may run first: the glue starts at once when the page's
# script has set Module up, else it leaves window.startProgram for that script to call.
{ echo '(function(){function start(){var Module=window.Module;'; cat "$out/wasm/zintal.js"
  echo '}window.Module?start():window.startProgram=start;})();'; } |
  "$esbuild" --minify --loader=js --legal-comments=none --log-level=warning >"$site/zintal.js"
cp "$out/wasm/zintal.wasm" "$site/"
reader_bytes=$(stat -c %s "$native/zintal-reader")
tail -c +$((reader_bytes + 1)) "$native/zintal01.exe" >"$site/zintal01.dat"

# The icons: the program's 64-pixel icon, enlarged by whole pixels; the maskable one keeps it
# inside the middle of a square of its own background.
icon="$native/pictures/icon.png"
cp "$icon" "$site/icon-64.png"
for size in 192 512; do
  convert "$icon" -filter point -resize "${size}x${size}" -strip "$site/icon-$size.png"
done
convert "$icon" -filter point -resize 320x320 -background "$(convert "$icon" -format '%[pixel:p{0,0}]' info:)" \
  -gravity center -extent 512x512 -strip "$site/icon-maskable.png"

# The service worker: one cache per build, named by the digest of what it keeps.
files=(index.html reader.js reader.css zintal.js zintal.wasm zintal01.dat manifest.webmanifest
       icon-64.png icon-192.png icon-512.png icon-maskable.png)
build="$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)"
list="'./'$(printf ", '%s'" "${files[@]}")"
# Filled as zintool site fills the shelf's copy: one filler, escaping all but the file list.
"$native/tools/shelf/fill_template" --script "$page/sw.js" "$site/sw.js" "BUILD=$build" \
  "FILES:raw=$list"
echo "site: $out/site"

if [ "${1:-}" = serve ]; then
  port="${2:-8080}"
  echo "serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/site"
fi
