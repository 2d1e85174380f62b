#!/usr/bin/env bash
# Fuzzes every target of a CLINIC_FUZZ build for a while, several at once:
#   fuzz/run.sh <build folder> [seconds per target, default 60]
# Each target starts from a copy of its committed corpus in <build>/fuzz-work/<target>/. A
# crash, a sanitizer report, a leak or an input that takes over 10 s fails the run; the input
# is left there (crash-*, leak-*, timeout-*) with the log. Found inputs that cover new code stay
# in the copy: move the small, interesting ones into fuzz/corpus/<target>/ by hand.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: fuzz/run.sh <build folder> [seconds]}" && pwd)"
seconds=${2:-60}
jobs=${CLINIC_JOBS:-$(nproc)}
mapfile -t targets < "$build/fuzz_targets.txt"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/../scripts/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The readers' debug lines about each refused input would only slow the runs down.
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-"*.debug=false"}

fuzz_one() {
    local target=$1 work="$build/fuzz-work/$1"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    cp "$here/corpus/$target/"* "$work/corpus/"
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" > "$work/log" 2>&1
}

pids=()
names=()
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    fuzz_one "$target" &
    pids+=($!)
    names+=("$target")
done
failed=0
for i in "${!pids[@]}"; do
    target=${names[$i]}
    log="$build/fuzz-work/$target/log"
    if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz: $target: $status, ${runs:-?} executions in ${seconds} s"
    if [[ $status == FAILED ]]; then
        grep -E 'ERROR|check failed|runtime error|SUMMARY|Test unit written' "$log" | head -20 || true
    fi
done
exit $failed
