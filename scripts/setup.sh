#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libcli11-dev libgtest-dev
          libbenchmark-dev libxxhash-dev console-setup-linux xvfb xdotool x11-apps lintian
          desktop-file-utils appstream xdg-user-dirs emscripten chromium python3
          imagemagick firefox-esr webkit2gtk-driver)
# node and npm for the web tests; a node from elsewhere (already on PATH) is kept, since
# Debian's packages would conflict with it.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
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

# The web tests' node packages, as locked: their tarballs are in tests/web/vendor/, so this
# needs no registry.
here="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if [ ! -d "$here/node_modules/selenium-webdriver" ] || [ "$here/package-lock.json" -nt "$here/node_modules" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --offline)
fi
