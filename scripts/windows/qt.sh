# Qt for Windows, for scripts/build-windows.sh (which sources this file): Debian's own qt6-base
# source, the version the Linux build uses, cross-built with the MinGW compiler and the host's
# Qt tools (qt6-base-dev-tools: moc, rcc, uic of the same version).
qt_version=6.4.2+dfsg-10

# build_qt SCRATCH PREFIX. The dialog needs Core, Gui (with its PDF writer) and Widgets and the
# Windows platform plugin, the tests Qt Test; the rest is left out, which keeps the build short.
# Debian's tarball drops wintab.h, hence no tablet events; the Windows platform plugin does not
# build without OpenGL, hence OpenGL loaded at run time. The libraries Qt bundles are built in,
# so that only Qt's own DLLs ship.
build_qt() {
  fetch_source "qt6-base/bookworm" "$1"
  local source
  source=$(echo "$1"/qt6-base-*/)
  [ "$source" = "$1/qt6-base-${qt_version%-*}/" ] || { echo "not qt6-base $qt_version: $source" >&2; exit 1; }
  cmake -S "$source" -B "$1/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DINPUT_opengl=dynamic \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF
  cmake --build "$1/build" -j"$jobs"
  cmake --install "$1/build"
}
