#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the formatting and runs
# every test. Services that tests need are started here, on 127.0.0.1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/check-format.sh
scripts/check-layers.py
scripts/check-keys.py
scripts/build.sh -DRUDODO_WERROR=ON

export QT_QPA_PLATFORM=offscreen TZ=Asia/Tokyo LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/rudodo-test-runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A PDF printer for the card printing tests.
export RUDODO_TEST_PRINTER=RUDODO_TEST_PDF RUDODO_TEST_PDF_OUT=/tmp/rudodo-test-pdf
scripts/cups-test-printer.sh start "$RUDODO_TEST_PDF_OUT"
trap 'scripts/cups-test-printer.sh stop' EXIT

ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300

# The unit tests again, built with address and undefined-behaviour sanitizers.
scripts/sanitize.sh

# The parsers of the shared files under libFuzzer with sanitizers, a short fixed budget each.
scripts/fuzz.sh 20
