#!/bin/sh
# Runs copies of the suite's test executables all at once, each in a folder
# of its own, and checks that every copy passes and ends within the time
# limit: a test process that finished its tests must end, whatever the load.
#   end-under-load.sh TESTS_DIR WORK_DIR LIMIT_SECONDS NAME:COPIES...
set -u
# Copies share one display and one registry: the tests that look at the
# screen or move the mouse (named *Screen*) and the test of the Run key
# (SetAutoRun) need them to themselves and are left out here.
export GTEST_FILTER="${GTEST_FILTER:--*Screen*:SetAutoRun.*}"
TESTS="$1"; WORK="$2"; LIMIT="$3"; shift 3
rm -rf "$WORK"; mkdir -p "$WORK"
for spec in "$@"; do
  name="${spec%%:*}"; copies="${spec##*:}"; n=1
  while [ "$n" -le "$copies" ]; do
    dir="$WORK/$name-$n"; mkdir -p "$dir"
    ( cd "$dir" && timeout -k 5 "$LIMIT" wine "$TESTS/$name.exe" >output.txt 2>&1; echo $? >rc ) &
    n=$((n + 1))
  done
done
wait
failed=0
for dir in "$WORK"/*; do
  rc=$(cat "$dir/rc")
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    echo "$(basename "$dir"): still running after ${LIMIT}s; its output ends with:"; tail -3 "$dir/output.txt"
    failed=1
  elif [ "$rc" != 0 ]; then
    echo "$(basename "$dir"): failed (exit code $rc); its output ends with:"; tail -5 "$dir/output.txt"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "all $(ls "$WORK" | wc -l) copies passed and ended within ${LIMIT}s"
exit "$failed"
