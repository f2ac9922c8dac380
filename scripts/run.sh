#!/usr/bin/env bash
# Builds the reader and opens the built-in issue in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZINTAL_TESTS=OFF -DZINTAL_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"
cd build
exec ./zintal01.exe
