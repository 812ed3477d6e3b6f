#!/bin/sh
# Inside a Wine session: starts the test server with its demo data (when it is
# built), then the program; stops the server when the program ends.
#   scripts/run-program.sh BUILD_DIR RUN_DIR
set -u
BUILD="$1"; RUN="$2"
server_pid=
if [ -f "$BUILD/dist/tools/halvora-testserver.exe" ]; then
  wine "$BUILD/dist/tools/halvora-testserver.exe" --demo </dev/null &
  server_pid=$!
fi
wine "$RUN/halvora.exe"
rc=$?
[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
exit $rc
