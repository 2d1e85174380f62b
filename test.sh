#!/usr/bin/env bash
# Builds everything and runs every test, on SQLite and on a throwaway PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
build=${CLINIC_BUILD:-build}
# CLINIC_JOBS: how many compile and test jobs at once (default: every core).
jobs=${CLINIC_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CLINIC_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$jobs"
source scripts/test_postgres.sh
trap pg_stop EXIT
pg_start
export QT_QPA_PLATFORM=offscreen
# For a CLINIC_SANITIZE build: leaks of other libraries that are not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
