#!/usr/bin/env bash
# Builds the reader and opens the built-in issue in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset run
cmake --build --preset run -j"$(nproc)"
cd build-run
exec ./zintal01.exe
