#!/usr/bin/env bash
# Prepares a machine for building and testing: installs the packages the
# build and the tests need, adds deb-src entries mirroring the machine's own
# apt sources, and builds SQLite, TinyXML-2, Duktape and GoogleTest for
# MinGW-w64 into a cache folder outside the repository. Idempotent: a second
# run finds everything in place and returns in seconds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${HALVORA_DEPS:-/var/cache/halvora-deps}"
STAMP_PKGS="$CACHE/.packages-v2"
PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      g++ cmake make wine wine64 xvfb xauth tcl googletest dpkg-dev ca-certificates sqlite3
      fonts-wqy-microhei x11-apps imagemagick locales)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# deb-src entries: same archives, suites and components as the machine's
# enabled deb entries, in whichever format each source file uses.
add_deb_src() {
  local out=/etc/apt/sources.list.d/halvora-src.sources tmp
  [ -f "$out" ] && return 0
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$out" ] && continue
    awk 'BEGIN{RS=""; ORS="\n\n"}
         /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1=="deb" { $1=""; opts=""; rest=$0; sub(/^ /,"",rest);
           if (rest ~ /^\[/) { opts=substr(rest,1,index(rest,"]")); rest=substr(rest,index(rest,"]")+2) }
           split(rest, a, " "); uri=a[1]; suite=a[2]; comps="";
           for (i=3;i<=length(a);i++) comps=comps (comps==""?"":" ") a[i];
           print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite;
           if (comps!="") print "Components: " comps;
           if (opts ~ /signed-by=/) { s=opts; sub(/.*signed-by=/,"",s); sub(/[] ].*/,"",s); print "Signed-By: " s }
           print "" }' "$f" >>"$tmp"
  done
  as_root install -m 0644 "$tmp" "$out"
  rm -f "$tmp"
}

install_packages() {
  if [ -f "$STAMP_PKGS" ] && command -v x86_64-w64-mingw32-g++-posix >/dev/null \
     && command -v wine >/dev/null && command -v xvfb-run >/dev/null; then return 0; fi
  add_deb_src
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${PKGS[@]}"
  as_root mkdir -p "$CACHE"
  as_root touch "$STAMP_PKGS"
}

# The scripts run Wine under LC_ALL=zh_CN.UTF-8 (code page 936): generate
# that locale so that no shell warns that it cannot set it.
install_locale() {
  locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' && return 0
  command -v locale-gen >/dev/null ||
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends locales
  as_root sh -c "grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen"
  as_root locale-gen >/dev/null
}

install_packages
install_locale
as_root mkdir -p "$CACHE"
[ -w "$CACHE" ] || as_root chown "$(id -u):$(id -g)" "$CACHE"
"$ROOT/scripts/build-deps.sh" "$CACHE"
