#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
#
# usage: setup.sh [run]
#   run: only what building and running the reader and the tools need (scripts/run.sh)
#   (none): also what the tests, the web build and the package checks need (scripts/test.sh)
set -euo pipefail

# Building and running: the compiler, SDL2, libpng, the option parser, the hash the tool's
# folder marks use, and the console fonts the character set is made from.
packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libcli11-dev libxxhash-dev
          console-setup-linux)
if [ "${1:-}" != run ]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps lintian desktop-file-utils
             appstream xdg-user-dirs emscripten chromium python3 imagemagick firefox-esr
             webkit2gtk-driver)
  # node and npm for the web tests; a node from elsewhere (already on PATH) is kept, since
  # Debian's packages would conflict with it.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "${1:-}" != run ] || exit 0

# The web tests' node packages, as locked: their tarballs are in tests/web/vendor/, so this
# needs no registry.
here="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if [ ! -d "$here/node_modules/selenium-webdriver" ] || [ "$here/package-lock.json" -nt "$here/node_modules" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --offline)
fi
