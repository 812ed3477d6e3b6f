#!/bin/sh
# Inside a Wine session: starts the test server with its demo data (when it is
# built), waits until it listens, then starts the program; stops the server
# when the program ends. When the server cannot listen (its port is taken by
# another program) the program is not started: it would log in to whatever
# answers on that port.
#   scripts/run-program.sh BUILD_DIR RUN_DIR
set -u
BUILD="$1"; RUN="$2"
PORT=6600 # the port of the installed INI ("LoginPort", "LoginPortBak")
server_pid=
if [ -f "$BUILD/dist/tools/halvora-testserver.exe" ]; then
  server_log="$RUN/testserver.log"
  : >"$server_log"
  wine "$BUILD/dist/tools/halvora-testserver.exe" --demo --port "$PORT" </dev/null >"$server_log" 2>&1 &
  server_pid=$!
  waited=0
  until grep -q "listening on" "$server_log"; do
    if ! kill -0 "$server_pid" 2>/dev/null || [ "$waited" -ge 300 ]; then
      kill "$server_pid" 2>/dev/null
      echo "run.sh: the test server cannot listen on 127.0.0.1:$PORT (another program may use the port):" >&2
      cat "$server_log" >&2
      echo "run.sh: the program is not started. Free the port and run ./run.sh again." >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
fi
wine "$RUN/halvora.exe"
rc=$?
[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
exit $rc
