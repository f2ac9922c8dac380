#!/usr/bin/env bash
# The randomized "nothing lost" test (tests/nothing_lost_test.cpp) for longer than ctest runs it:
# many cases, from a random first seed unless one is given; prints the seeds and every failure
# (each with its steps), then cases per second.
#
# usage: bench/nothing_lost.sh [CASES] [FIRST-SEED] [BUILD-DIR]
#   CASES       how many cases (default 500)
#   FIRST-SEED  the first case's seed (default: random); case i runs seed FIRST-SEED + i
#   BUILD-DIR   a build with zintal_tests (default build, the dev preset's)
# ZINTAL_NOTHING_LOST_STEPS sets the steps a case takes (14 by default);
# ZINTAL_NOTHING_LOST_VERBOSE=1 prints every step and what each run said.
# ZINTAL_NOTHING_LOST_KEEP=1 stops at the first failure and keeps its world for a look.
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-500}
seed=${2:-$(( (RANDOM << 15 | RANDOM) + 1 ))}
build=${3:-build}
if [ "$build" = build ]; then
  cmake --build --preset dev -j"${BUILD_JOBS:-2}" --target zintal_tests zintool >/dev/null
fi
echo "nothing lost: $cases cases from seed $seed ($build)"
ZINTAL_NOTHING_LOST_SEED=$seed ZINTAL_NOTHING_LOST_CASES=$cases \
  "$build/tests/zintal_tests" --gtest_filter='NothingLost.RandomRunsLoseNothingOfTheUsers' \
  --gtest_brief=1 | grep -v '^\(Running main\|Note: Google Test\)'
