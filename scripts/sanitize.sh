#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (a debug build) and runs them. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRUDODO_SANITIZE=ON -DRUDODO_WERROR=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)" \
    --target common_tests callboard_tests callpad_tests notifier_tests voicer_tests bartag_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan -L unit --output-on-failure --parallel "$(nproc)" --timeout 300
