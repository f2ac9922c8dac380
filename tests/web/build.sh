#!/usr/bin/env bash
# The web tests' set-up: their node packages (as locked) and the site, built from the native
# build in $1 into $2.
#
# usage: build.sh NATIVE-BUILD WEB-BUILD
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/selenium-webdriver" ] || [ "$here/package-lock.json" -nt "$here/node_modules" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --offline)
fi
ZINTAL_NATIVE_BUILD="$1" ZINTAL_WEB_BUILD="$2" "$here/../../scripts/web.sh"
