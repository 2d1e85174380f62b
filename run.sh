#!/usr/bin/env bash
# Builds the program, lays out a ready program folder under the build tree and starts it there.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
build=${CLINIC_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target clinic program_folder
cd "$build/program"
exec ./clinic "$@"
