#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (libFuzzer, address and undefined behaviour
# sanitizers) and runs each for the given number of seconds (default 20) from its seed
# corpus in fuzz/corpus. New inputs go to a scratch folder, never into the repository.
# Longer by hand:  scripts/fuzz.sh 3600 (RUDODO_FUZZ_SEED=0 for a seed of its own each run)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
harnesses=(settings daylist codes notifier)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUDODO_FUZZ=ON \
    -DRUDODO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target "${harnesses[@]/%/_fuzzer}" >/dev/null
scratch=$(mktemp -d)
rm -rf build-fuzz/artifacts && mkdir -p build-fuzz/artifacts
trap 'rm -rf "$scratch"' EXIT
for harness in "${harnesses[@]}"; do
    mkdir -p "$scratch/$harness"
    echo "fuzzing $harness for ${seconds}s"
    # -rss_limit_mb keeps a run honest about memory; leaks are reported by the sanitizer.
    # A fixed seed: the same inputs at every run, so that CI repeats what was run here.
    fuzzer=build-fuzz/fuzz/${harness}_fuzzer
    [[ -x $fuzzer ]] || { echo "fuzzer $harness was not built"; exit 1; }
    "$fuzzer" -seed="${RUDODO_FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/" "$scratch/$harness" "fuzz/corpus/$harness" > "$scratch/$harness.log" 2>&1 || true
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==|property failed|SUMMARY)' "$scratch/$harness.log" || true
    grep -q '^stat::number_of_executed_units' "$scratch/$harness.log" || { echo "fuzzer $harness did not run:"; tail -20 "$scratch/$harness.log"; exit 1; }
    if compgen -G "build-fuzz/artifacts/*" >/dev/null; then
        echo "fuzzer $harness found a failing input (replay: $fuzzer FILE):"
        ls build-fuzz/artifacts/*
        exit 1
    fi
done
