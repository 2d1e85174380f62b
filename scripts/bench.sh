#!/usr/bin/env bash
# Builds every benchmark program of bench/, runs each on SQLite and on a throwaway PostgreSQL (as
# the tests use), and prints one table: work, database, ours ms, bare ms, ratio, then how the
# issue's goals stand.
#   scripts/bench.sh [--quick] [program ...]
# --quick runs at a tenth of the data (CLINIC_BENCH_SCALE=0.1) with shorter timings. Names of
# programs (ledger_bench, counter_bench, ...) run only those. The JSON of each program stays in
# $CLINIC_BUILD/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
programs=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) programs+=("$arg") ;;
  esac
done
build=${CLINIC_BUILD:-build}
jobs=${CLINIC_JOBS:-$(nproc)}
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CLINIC_CMAKE_ARGS:-} >/dev/null

# Every bench/<folder>/ with a CMakeLists.txt is one program named by its add_executable.
mapfile -t all < <(grep -ho 'add_executable([a-z_]*' bench/*/CMakeLists.txt | sed 's/add_executable(//' | sort)
if [[ ${#programs[@]} -eq 0 ]]; then programs=("${all[@]}"); fi
cmake --build "$build" -j"$jobs" --target "${programs[@]}"

source scripts/test_postgres.sh
trap pg_stop EXIT
pg_start >/dev/null

results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
if [[ $quick -eq 1 ]]; then
  export CLINIC_BENCH_SCALE=0.1
  timing=(--benchmark_min_time=0.2 --benchmark_repetitions=1)
else
  export CLINIC_BENCH_SCALE=${CLINIC_BENCH_SCALE:-1}
  timing=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
fi
export QT_QPA_PLATFORM=offscreen
echo "scale $CLINIC_BENCH_SCALE; $(uptime)"
for program in "${programs[@]}"; do
  binary=$(find "$build/bench" -maxdepth 2 -type f -name "$program" -perm -u+x | head -n 1)
  [[ -n "$binary" ]] || { echo "no program $program in $build/bench"; exit 1; }
  echo "running $program ..."
  start=$SECONDS
  # Ours and bare alternate, so a load that comes and goes weighs on both alike.
  "$binary" "${timing[@]}" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/$program.json" --benchmark_out_format=json >"$results/$program.log" 2>&1 \
    || { echo "$program failed:"; tail -20 "$results/$program.log"; exit 1; }
  echo "  $((SECONDS - start)) s"
done
echo "after the runs: $(uptime)"
python3 scripts/bench_table.py --scale "$CLINIC_BENCH_SCALE" "$results"/*.json
