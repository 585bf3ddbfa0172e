# build-win/dist/KolvexConv: the command line and its reader for Windows, each standing alone
# (the compiler's runtimes, SQLite and libmdb linked in), stripped, with the licences of what
# they contain. scripts/build-windows.sh builds it.
set(kolvex_dist ${CMAKE_BINARY_DIR}/dist/KolvexConv)
# libmdb's licence (the LGPL), installed by its build for Windows.
set(kolvex_libmdb_licence ${MDB_PREFIX}/share/doc/mdbtools/COPYING.LIB)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KOLVEX_HOMEPAGE})
configure_file(${CMAKE_SOURCE_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
add_custom_target(kolvex_windows_dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${kolvex_dist}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kolvex_dist}/licences
  COMMAND ${CMAKE_STRIP} -o ${kolvex_dist}/kolvexconv-cli.exe $<TARGET_FILE:kolvexconv-cli>
  COMMAND ${CMAKE_STRIP} -o ${kolvex_dist}/kolvexconv-reader.exe $<TARGET_FILE:kolvexconv-reader>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/doc/copyright
          ${kolvex_dist}/licences/KolvexConv.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${kolvex_libmdb_licence} ${kolvex_dist}/licences/libmdb.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/mingw-w64-x86-64-dev/copyright
          ${kolvex_dist}/licences/mingw-w64.txt
  DEPENDS kolvexconv-cli kolvexconv-reader
  COMMENT "The programs for Windows and their licences into ${kolvex_dist}"
  VERBATIM)
