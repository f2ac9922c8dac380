#!/usr/bin/env bash
# Builds the reader and the tools into build/ and opens the built-in issue in a window; then says
# where the programs are and how to install them.
#
# build/ is the dev preset's tree: scripts/test.sh later adds the tests and benchmarks to it
# without compiling again what this built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
# The run preset is the dev preset without tests and benchmarks; a tree that has them keeps them.
preset=run
grep -qx 'ZINTAL_TESTS:BOOL=ON' build/CMakeCache.txt 2>/dev/null && preset=dev
cmake --preset "$preset"
cmake --build --preset run -j"$(nproc)"

status=0
(cd build && ./zintal01.exe) || status=$?
cat <<EOF

The reader:          $PWD/build/zintal-reader (build/zintal01.exe: it with the built-in issue)
The authoring tool:  $PWD/build/tools/zintool
To install both, with the built-in issue, the desktop entry and the manual pages:
  cmake --install build --prefix ~/.local      # or: sudo cmake --install build (to /usr/local)
EOF
exit "$status"
