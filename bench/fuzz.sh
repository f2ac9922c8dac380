#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer/UBSan) and runs each for a
# given time, starting from the committed seed corpus; new inputs go to build-fuzz/corpus/TARGET,
# findings to build-fuzz/findings/TARGET, the full log to build-fuzz/TARGET.log.
#
# usage: bench/fuzz.sh [--together] [--keep-going] [SECONDS-PER-TARGET] [TARGET...]
#   targets: picture text reader tool roundtrip container (all by default)
#   --together    run the targets at once, one niced process each, instead of one after another
#   --keep-going  go on past a finding (libFuzzer's fork mode), collecting every one
set -euo pipefail
cd "$(dirname "$0")/.."
together=0
keep_going=()
while [[ ${1:-} == --* ]]; do
  case $1 in
    --together) together=1 ;;
    --keep-going) keep_going=(-fork=1 -ignore_crashes=1) ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture text reader tool roundtrip container)

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"${FUZZ_BUILD_JOBS:-2}" --target $(printf 'fuzz_%s ' "${targets[@]}")

run() {
  local name=$1 corpus=build-fuzz/corpus/$1 findings=build-fuzz/findings/$1/ max_len
  mkdir -p "$corpus" "$findings"
  case $name in
    reader) max_len=99625 ;;    # the text region
    container) max_len=13827 ;; # a selector and the longest block
    *) max_len=65535 ;;         # a stream or a block: 16-bit sizes
  esac
  # UBSan's reports stop the run, as the sanitize preset's do: libFuzzer keeps the input.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    build-fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" \
    -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings" "${keep_going[@]}" "$corpus" "tests/fuzz/corpus/$name" \
    >"build-fuzz/$name.log" 2>&1 || true
  echo "== $name: $seconds s"
  grep -E "^#[0-9]+:?[[:space:]]+(DONE|INITED)|^#[0-9]+: cov|stat::|ERROR|SUMMARY|invariant broken" \
    "build-fuzz/$name.log" | tail -n 8
}

if [ $together = 1 ]; then
  for name in "${targets[@]}"; do (renice -n 10 $BASHPID >/dev/null && run "$name") & done
  wait
else
  for name in "${targets[@]}"; do run "$name"; done
fi
