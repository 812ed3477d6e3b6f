#!/usr/bin/env bash
# Runs the test suite of BUILD_DIR under Wine; extra arguments go to ctest.
#   scripts/ctest-wine.sh BUILD_DIR [-R pattern ...]
set -euo pipefail
BUILD="$(cd "$1" && pwd)"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec "$ROOT/scripts/wine-session.sh" "$BUILD" ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure "$@"
