#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it under Wine with the
# test server and its demo data, on the display if there is one (else under
# xvfb-run). The program runs from a copy of the install folder in run/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${HALVORA_BUILD:-$ROOT/build}"
RUN="${HALVORA_RUN:-$ROOT/run}"
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
mkdir -p "$RUN"
cp -r "$BUILD/dist/." "$RUN/"
exec "$ROOT/scripts/wine-session.sh" "$BUILD" "$ROOT/scripts/run-program.sh" "$BUILD" "$RUN"
