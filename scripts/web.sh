#!/usr/bin/env bash
# Builds the reader for the web into build-web/site/: index.html, reader.js, zintal.js,
# zintal.wasm and the built-in issue (zintal01.dat: the native build's zintal01.exe without the
# reader in front of it, the issue's data alone). `scripts/web.sh serve [PORT]` then serves the
# folder on 127.0.0.1.
#
# ZINTAL_NATIVE_BUILD (default build/) is the native build the issue and the tests' reference
# captures come from; ZINTAL_WEB_BUILD (default build-web/) is where this one goes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${ZINTAL_NATIVE_BUILD:-$root/build}"
out="${ZINTAL_WEB_BUILD:-$root/build-web}"
jobs=2
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's JS optimizer needs its modules

# The native build: the built-in issue and zintool.
[ -f "$native/CMakeCache.txt" ] || cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$native" -j"$jobs" --target issue zintool >/dev/null ||
  cmake --build "$native" -j"$jobs"

# The character set: the one the native build made (generated/font_rom.cpp).
mkdir -p "$out/site"
font_rom="$native/generated/font_rom.cpp"
[ -f "$font_rom" ] || cmake --build "$native" -j"$jobs" --target zintal_platform >/dev/null

# The program, the machine and the page's front end, in wasm.
# Configured as the web preset configures it: the top folder, with emscripten's toolchain.
if ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$out/wasm/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$out/wasm"
  emcmake cmake -S "$root" -B "$out/wasm" -DZINTAL_FONT_ROM="$font_rom" >/dev/null
fi
cmake --build "$out/wasm" -j"$jobs"

# The site.
cp "$root"/frontends/web/page/index.html "$root"/frontends/web/page/reader.js "$out/site/"
cp "$out/wasm/zintal.js" "$out/wasm/zintal.wasm" "$out/site/"
reader_bytes=$(stat -c %s "$native/zintal-reader")
tail -c +$((reader_bytes + 1)) "$native/zintal01.exe" >"$out/site/zintal01.dat"
echo "site: $out/site"

if [ "${1:-}" = serve ]; then
  port="${2:-8080}"
  echo "serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out/site"
fi
