#!/usr/bin/env bash
# Qt for Windows, cross-built from Debian's own qt6-base source (the version the Linux build
# uses) into the Windows cache, once per version: a warm cache returns at once.
# Usage: scripts/windows/qt.sh TOOLCHAIN_FILE   (prints the Qt prefix on its last line)
# KOLVEX_WIN_CACHE names the cache (default ~/.cache/kolvexconv-windows); KOLVEX_WIN_JOBS the
# build's parallel jobs (default: the number of cores).
set -euo pipefail
toolchain=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/windows/sources.sh
. "$here/sources.sh"

version=6.4.2+dfsg-10
# Raised when the settings below change, so that a cache built with others is not reused.
settings_revision=1
prefix=$KOLVEX_WIN_CACHE/qt6-base-$version-r$settings_revision
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$KOLVEX_WIN_CACHE/work/qt6-base-$version
rm -rf "$work" "$prefix"
mkdir -p "$work"
kolvex_fetch_source qt6-base "$version" "$work" >&2
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)

# The dialog needs Core, Gui (with the PDF writer) and Widgets, and the Windows platform plugin;
# the rest is left out to keep the build short. Debian's tarball drops wintab.h, hence no tablet
# events; the Windows platform plugin does not build without OpenGL, hence dynamic OpenGL. The
# third-party libraries are Qt's bundled ones, so that nothing but Qt's own DLLs ship.
start=$(date +%s)
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_tabletevent=OFF \
  -DINPUT_opengl=dynamic \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl_widget=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF \
  >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" >&2; exit 1; }
configured=$(date +%s)
cmake --build "$work/build" -j"${KOLVEX_WIN_JOBS:-$(nproc)}" >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; exit 1; }
built=$(date +%s)
cmake --install "$work/build" >"$work/install.log" 2>&1 || { tail -n 40 "$work/install.log" >&2; exit 1; }
echo "Qt $version for Windows: configured in $((configured - start)) s, built in $((built - configured)) s" >&2
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
