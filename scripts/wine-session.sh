#!/usr/bin/env bash
# Runs a command inside one Wine session: on the current display or under a
# new Xvfb, with the project's Wine environment, the persistent wineserver
# started first (detached from every pipe) and ended afterwards.
#   scripts/wine-session.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail
BUILD="$(cd "$1" && pwd)"; shift
export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}" WINEDEBUG=-all
# Wine needs code page 936 for the program's Chinese texts; the shell itself keeps its locale.
WINE_LC=(env LC_ALL=zh_CN.UTF-8)
mkdir -p "$WINEPREFIX"

if [ -z "${HALVORA_IN_XVFB:-}" ] && [ -z "${DISPLAY:-}" ]; then
  exec env HALVORA_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$BUILD" "$@"
fi

wineserver -k >/dev/null 2>&1 </dev/null || true
"${WINE_LC[@]}" wineserver -p >/dev/null 2>&1 </dev/null
"${WINE_LC[@]}" wineboot -i >/dev/null 2>&1 </dev/null || true
# Unmanaged windows: without a window manager under Xvfb, Wine otherwise waits
# about two seconds on every hide.
"${WINE_LC[@]}" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
set +e
"${WINE_LC[@]}" "$@"
rc=$?
set -e
wineserver -k >/dev/null 2>&1 </dev/null || true
exit $rc
