#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer/UBSan) and runs each for a
# given time, starting from the committed seed corpus; new inputs go to build-fuzz/corpus.
#
# usage: bench/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]    (targets: picture text reader tool)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture text reader tool)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTAL_FUZZ=ON \
  -DZINTAL_TESTS=OFF -DZINTAL_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

for name in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  case $name in
    reader) max_len=99625 ;;    # the text region
    *) max_len=65535 ;;         # a stream or a block: 16-bit sizes
  esac
  echo "== $name: $seconds s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" \
    -max_len="$max_len" \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$name" \
    2>&1 | tee "build-fuzz/$name.log" | grep -E "^#[0-9]+ +(DONE|INITED)|stat::|ERROR|SUMMARY|cov:" | tail -n 12
done
