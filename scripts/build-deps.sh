#!/usr/bin/env bash
# Builds the third-party libraries for MinGW-w64 from Debian's source
# packages into the cache folder given as $1: SQLite 3 (amalgamation made with
# Tcl, column metadata on, serialized threading), TinyXML-2, Duktape and
# GoogleTest/GoogleMock. Each library has a stamp file; a built one is skipped.
set -euo pipefail

CACHE="$1"
SRC="$CACHE/src"
PREFIX="$CACHE/mingw"
CC=x86_64-w64-mingw32-gcc-posix
CXX=x86_64-w64-mingw32-g++-posix
AR=x86_64-w64-mingw32-ar
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc)"
mkdir -p "$SRC" "$PREFIX/include" "$PREFIX/lib"

# Fetches a Debian source package into $SRC once; prints its folder.
fetch_source() {
  local pkg="$1" dir
  dir="$(find "$SRC" -maxdepth 1 -type d -name "$pkg-*" | head -n1)"
  if [ -z "$dir" ]; then
    (cd "$SRC" && apt-get source -q --download-only "$pkg" >/dev/null 2>&1 || apt-get source -q --download-only "$pkg")
    (cd "$SRC" && dpkg-source -x --skip-patches "$(ls -1 "$pkg"_*.dsc | head -n1)" >/dev/null 2>&1)
    dir="$(find "$SRC" -maxdepth 1 -type d -name "$pkg-*" | head -n1)"
  fi
  echo "$dir"
}

build_sqlite() {
  [ -f "$PREFIX/.sqlite" ] && return 0
  local dir; dir="$(fetch_source sqlite3)"
  if [ ! -f "$dir/sqlite3.c" ]; then
    (cd "$dir" && ./configure >/dev/null && make -j"$JOBS" sqlite3.c >/dev/null)
  fi
  $CC -O2 -c "$dir/sqlite3.c" -o "$SRC/sqlite3.o" -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_THREADSAFE=1
  rm -f "$PREFIX/lib/libsqlite3.a"; $AR rcs "$PREFIX/lib/libsqlite3.a" "$SRC/sqlite3.o"
  cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$PREFIX/include/"
  touch "$PREFIX/.sqlite"
}

build_tinyxml2() {
  [ -f "$PREFIX/.tinyxml2" ] && return 0
  local dir; dir="$(fetch_source tinyxml2)"
  $CXX -O2 -std=c++17 -c "$dir/tinyxml2.cpp" -o "$SRC/tinyxml2.o"
  rm -f "$PREFIX/lib/libtinyxml2.a"; $AR rcs "$PREFIX/lib/libtinyxml2.a" "$SRC/tinyxml2.o"
  cp "$dir/tinyxml2.h" "$PREFIX/include/"
  touch "$PREFIX/.tinyxml2"
}

build_duktape() {
  [ -f "$PREFIX/.duktape" ] && return 0
  local dir; dir="$(fetch_source duktape)"
  local d="$dir/src"
  [ -f "$d/duktape.c" ] || d="$(dirname "$(find "$dir" -name duktape.c | head -n1)")"
  $CC -O2 -c "$d/duktape.c" -o "$SRC/duktape.o"
  rm -f "$PREFIX/lib/libduktape.a"; $AR rcs "$PREFIX/lib/libduktape.a" "$SRC/duktape.o"
  cp "$d/duktape.h" "$d/duk_config.h" "$PREFIX/include/"
  touch "$PREFIX/.duktape"
}

build_googletest() {
  [ -f "$PREFIX/.googletest" ] && return 0
  cmake -S /usr/src/googletest -B "$SRC/googletest-build" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$SRC/googletest-build" -j"$JOBS" >/dev/null
  cmake --install "$SRC/googletest-build" >/dev/null
  touch "$PREFIX/.googletest"
}

build_sqlite
build_tinyxml2
build_duktape
build_googletest
echo "dependencies ready in $PREFIX"
