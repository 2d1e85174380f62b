#!/usr/bin/env bash
# Builds the program, lays out a ready program folder under the build tree and starts it there.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
build=${CLINIC_BUILD:-build}
# CLINIC_JOBS: how many compile and test jobs at once (default: every core).
jobs=${CLINIC_JOBS:-$(nproc)}
# --demo: first adds the demonstration data set (data/demo) to the program folder's database.
demo=0
if [[ "${1:-}" == "--demo" ]]; then demo=1; shift; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target clinic program_folder
if ((demo)); then
  cmake --build "$build" -j"$jobs" --target clinic_demo
  "$build/clinic_demo" "$build/program" || true  # a folder with drugs already keeps its data
fi
cd "$build/program"
exec ./clinic "$@"
