#!/usr/bin/env bash
# Runs the computer-use benchmark in one Wine session and measures, from the
# Linux side, the CPU time of the program and of the bare window program
# over the benchmark's 60 s window (/proc utime + stime of each process).
#   bench/userop/idle-cpu.sh BUILD_DIR
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$(mktemp)"
"$ROOT/scripts/wine-session.sh" "$BUILD" wine "$BUILD/bench/userop_bench.exe" >"$OUT" 2>&1 &
RUN=$!
ticks_of() { # the summed utime+stime of the listed processes still alive
  local total=0 pid
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] || continue
    set -- $(cut -d' ' -f14,15 "/proc/$pid/stat")
    total=$((total + $1 + $2))
  done
  echo "$total"
}
until grep -q measuring_from_now "$OUT" 2>/dev/null; do sleep 0.2; kill -0 $RUN 2>/dev/null || break; done
# The same processes at both ends: those alive for the whole window.
PIDS_P=$(pgrep -f 'halvora\.exe' || true); PIDS_B=$(pgrep -f 'userop_bench\.exe --bare' || true)
P0=$(ticks_of $PIDS_P); B0=$(ticks_of $PIDS_B)
until grep -q measuring_done "$OUT" 2>/dev/null; do sleep 0.2; kill -0 $RUN 2>/dev/null || break; done
P1=$(ticks_of $PIDS_P); B1=$(ticks_of $PIDS_B)
ALIVE_P=""; for pid in $PIDS_P; do [ -r "/proc/$pid/stat" ] && ALIVE_P="$ALIVE_P $pid"; done
ALIVE_B=""; for pid in $PIDS_B; do [ -r "/proc/$pid/stat" ] && ALIVE_B="$ALIVE_B $pid"; done
P0=$(( P0 - 0 )); echo "linux_processes_program:$ALIVE_P bare:$ALIVE_B" >>"$OUT"
wait $RUN || true
cat "$OUT"
HZ=$(getconf CLK_TCK)
awk -v p=$((P1 - P0)) -v b=$((B1 - B0)) -v hz="$HZ" 'BEGIN {
  ps = p / hz; bs = b / hz;
  printf "linux_program_cpu_seconds_in_60_s: %.2f\n", ps;
  printf "linux_bare_window_cpu_seconds_in_60_s: %.2f\n", bs;
  printf "linux_program_idle_cpu_percent_of_one_core: %.3f\n", ps / 60 * 100;
  printf "linux_bare_window_idle_cpu_percent_of_one_core: %.3f\n", bs / 60 * 100;
  printf "linux_program_minus_bare_percent: %.3f\n", (ps - bs) / 60 * 100;
  if (bs > 0) printf "linux_program_over_bare_ratio: %.2f\n", ps / bs;
}'
rm -f "$OUT"
