# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers of the POSIX thread model
# (std::thread and its mutexes need it), the programs and tests run by Wine.
# KOLVEX_WINDOWS_PREFIXES: the folders of the libraries built for Windows (scripts/build-windows.sh
# passes its cache's), searched beside the compiler's own sysroot and nothing of the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kolvex_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kolvex_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kolvex_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${kolvex_triple}-windres)

# The checks CMake compiles in projects of their own see the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOLVEX_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${kolvex_triple} ${KOLVEX_WINDOWS_PREFIXES})
# Programs from the host; libraries, headers and packages from the roots only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the roots' .pc files, never the host's.
set(kolvex_pkg_config_dirs "")
foreach(prefix ${KOLVEX_WINDOWS_PREFIXES})
  list(APPEND kolvex_pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" kolvex_pkg_config_dirs "${kolvex_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${kolvex_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs, and the listing of a test program's cases at build time, run under Wine in a
# prefix of the build tree's own, without Wine's debugging output.
find_program(KOLVEX_WINE NAMES wine REQUIRED)
# Programs using DLLs (Qt's, and the compiler runtime's that Qt's use) find them on Wine's path,
# a list with ";", hence a script of the build tree's own rather than an emulator's arguments.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE kolvex_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE kolvex_threads OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(kolvex_runtime ${kolvex_runtime} DIRECTORY)
get_filename_component(kolvex_threads ${kolvex_threads} REALPATH)
get_filename_component(kolvex_threads ${kolvex_threads} DIRECTORY)
set(kolvex_wine_path ${kolvex_runtime} ${kolvex_threads})
foreach(prefix ${KOLVEX_WINDOWS_PREFIXES})
  list(APPEND kolvex_wine_path ${prefix}/bin)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/wine-run
     "#!/bin/sh\nWINEPREFIX='${CMAKE_BINARY_DIR}/wine' WINEDEBUG=-all WINEPATH='${kolvex_wine_path}' exec '${KOLVEX_WINE}' \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
