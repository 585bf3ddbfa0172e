#!/usr/bin/env bash
# Builds the program for 64-bit Windows into build-win/ (the given targets, or everything with
# the tests), gathers the dialog, the command line, its reader and what they need into
# build-win/dist/KolvexConv/ and makes the installer build-win/dist/KolvexConv-Setup-VERSION.exe.
# SQLite, libmdb and Qt are built for Windows from Debian's source packages, Google Test from
# Debian's sources, each into a folder of its own and its version in a cache outside the checkout
# (KOLVEX_WINDOWS_CACHE, by default ${XDG_CACHE_HOME:-~/.cache}/kolvexconv-win), which later runs
# reuse. The source packages come through a source list of the cache's own: the machine's apt
# setup is left as it is.
# Usage: scripts/build-windows.sh [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build pkg-config make \
  autoconf automake libtool tcl dpkg-dev debian-archive-keyring googletest nlohmann-json3-dev \
  patch xz-utils sqlite3 jq qt6-base-dev-tools qt6-translations-l10n nsis xvfb xdotool \
  poppler-utils

# The Linux build links bookworm's SQLite; libmdb comes from trixie, as bookworm's mdbtools
# source tarballs are not served.
sqlite_version=3.40.1
mdbtools_version=1.0.1
cache=${KOLVEX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kolvexconv-win}
patches=$root/scripts/windows
toolchain=$root/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
jobs=${KOLVEX_JOBS:-$(nproc)}
mkdir -p "$cache"

# fetch_source PACKAGE/SUITE FOLDER: the Debian source package, unpacked with Debian's patches
# in FOLDER. The machine's Debian mirror, or Debian's own when it has none.
apt_options=()
fetch_source() {
  local apt=$cache/apt
  if [ ${#apt_options[@]} -eq 0 ]; then
    local mirror
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Created-By: Packages' \
               2>/dev/null | grep -v -- '-security' | head -n1)
    mirror=${mirror:-http://deb.debian.org/debian/}
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" \
      "$apt/preferences.d"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$keyring" "$mirror" bookworm \
      "$keyring" "$mirror" trixie >"$apt/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list"
                 -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::Etc::Preferences=$apt/preferences"
                 -o "Dir::Etc::PreferencesParts=$apt/preferences.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                 -o "APT::Sandbox::User=$(id -un)")
    apt-get -qq "${apt_options[@]}" update
  fi
  (cd "$2" && apt-get -q "${apt_options[@]}" source "$1")
}

# cached NAME BUILD [FILE ...]: the cache folder NAME-KEY, made by the function BUILD (given a
# scratch folder and the folder to install into) unless an earlier run completed it (and marked
# it so, last). KEY follows BUILD's text and the FILEs it uses: a changed recipe builds anew.
cached() {
  local key
  key=$(declare -f "$2" | cat - "${@:3}" | sha256sum | cut -c1-12)
  local prefix=$cache/$1-$key
  if [ ! -e "$prefix/.complete" ]; then
    echo "Building $1 for Windows into $prefix"
    local work=$cache/$1-$key.work
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix"
    # In a job of its own, so that its first failing command ends it (errexit holds no sway in
    # a condition).
    local status=0
    "$2" "$work" "$prefix" >"$work/log" 2>&1 &
    wait $! || status=$?
    if [ $status -ne 0 ]; then
      tail -n 40 "$work/log" >&2
      echo "Building $1 failed; the whole log: $work/log" >&2
      exit 1
    fi
    rm -rf "$work"
    touch "$prefix/.complete"
  fi
  prefixes+=("$prefix")
}
prefixes=()

# SQLite: the amalgamation of Debian's source, compiled with the options of Debian's library.
build_sqlite() {
  fetch_source "sqlite3/bookworm" "$1"
  local source
  source=$(echo "$1"/sqlite3-*/)
  [ "$source" = "$1/sqlite3-$sqlite_version/" ] || { echo "not SQLite $sqlite_version: $source" >&2; exit 1; }
  (cd "$source" && ./configure && make sqlite3.c)
  mkdir -p "$2/include" "$2/lib"
  "$host-gcc-posix" -O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 \
    -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 \
    -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 \
    -DSQLITE_ENABLE_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 \
    -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION \
    -DSQLITE_ENABLE_STMTVTAB -DSQLITE_MAX_VARIABLE_NUMBER=250000 \
    -c "$source/sqlite3.c" -o "$1/sqlite3.o"
  "$host-ar" rcs "$2/lib/libsqlite3.a" "$1/sqlite3.o"
  cp "$source/sqlite3.h" "$source/sqlite3ext.h" "$2/include/"
}

# libmdb: without GLib and iconv, with the build fixes for MinGW and Windows' own text
# conversion (scripts/windows/README.md says why).
build_mdbtools() {
  fetch_source "mdbtools/trixie" "$1"
  local source=$1/mdbtools-$mdbtools_version
  [ -d "$source" ] || { echo "not mdbtools $mdbtools_version: $(echo "$1"/mdbtools-*/)" >&2; exit 1; }
  for patch in "${mdbtools_patches[@]}"; do patch -d "$source" -p1 <"$patch"; done
  (cd "$source" && autoreconf -fi &&
   ./configure --host=$host CC="$host-gcc-posix" --prefix="$2" --disable-glib --disable-iconv \
     --enable-static --disable-shared --disable-man &&
   make -j"$jobs" -C src/libmdb && make -C src/libmdb install && make -C include install &&
   make install-pkgconfigDATA)
  # The LGPL, shipped beside the reader that links the library.
  mkdir -p "$2/share/doc/mdbtools"
  cp "$source/COPYING.LIB" "$2/share/doc/mdbtools/"
}
mdbtools_patches=("$patches"/mdbtools-*.patch)

# Google Test, from the sources Debian installs.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest_version=${gtest_version%%-*}
build_googletest() {
  cmake -S /usr/src/googletest -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2"
  cmake --build "$1" -j"$jobs"
  cmake --install "$1"
}

# nlohmann/json is headers only: Debian's, with its CMake package, beside the libraries.
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
json_version=${json_version%%-*}
copy_json() {
  mkdir -p "$2/include" "$2/share/cmake"
  cp -r /usr/include/nlohmann "$2/include/"
  cp -r /usr/share/cmake/nlohmann_json "$2/share/cmake/"
}

cached "sqlite-$sqlite_version" build_sqlite
cached "mdbtools-$mdbtools_version" build_mdbtools "${mdbtools_patches[@]}"
cached "googletest-$gtest_version" build_googletest "$toolchain"
cached "nlohmann_json-$json_version" copy_json
# shellcheck source=scripts/windows/qt.sh
. "$patches/qt.sh"
cached "qt6-base-$qt_version" build_qt

# The tests' Wine prefix, made once before the build lists the test programs' cases in parallel.
mkdir -p build-win
export WINEPREFIX=$root/build-win/wine WINEDEBUG=-all
[ -e "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1

settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$toolchain"
          "-DKOLVEX_WINDOWS_PREFIXES=$(IFS=';'; echo "${prefixes[*]}")" -DKOLVEX_BUILD_BENCH=OFF)
# Packages found once stay in CMake's cache: another cache folder (a new version) starts afresh.
prefixes_setting=$(IFS=';'; echo "${prefixes[*]}")
if [ -f build-win/CMakeCache.txt ] &&
   ! grep -qxF "KOLVEX_WINDOWS_PREFIXES:UNINITIALIZED=$prefixes_setting" build-win/CMakeCache.txt; then
  rm build-win/CMakeCache.txt
fi
cmake -S . -B build-win -G Ninja "${settings[@]}" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build-win -j"$jobs" "${targets[@]}"
if [ $# -eq 0 ]; then
  cmake --build build-win --target kolvex_windows_installer
  echo "Windows build: $root/build-win/dist/KolvexConv and its installer beside it"
fi
