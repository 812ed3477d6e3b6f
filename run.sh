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
# Install over the previous run like an installer would: the program files are
# replaced, the user's INI file (remembered login, settings) is kept.
mkdir -p "$RUN"
[ -f "$RUN/Nimbo10.ini" ] && cp "$RUN/Nimbo10.ini" "$RUN/.Nimbo10.ini.keep"
cp -r "$BUILD/dist/." "$RUN/"
[ -f "$RUN/.Nimbo10.ini.keep" ] && mv "$RUN/.Nimbo10.ini.keep" "$RUN/Nimbo10.ini"
exec "$ROOT/scripts/wine-session.sh" "$BUILD" "$ROOT/scripts/run-program.sh" "$BUILD" "$RUN"
