# Installation of the manual page and the Debian package built by CPack:
#   cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build --target package
#   -> build/kolvexconv_<version>_<arch>.deb
# The program, the reader and the dialog's desktop entry and icon install from their own folders.
include(GNUInstallDirs)
# Folders made by the install step follow the umask otherwise; a package (lintian) wants 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page, compressed as Debian keeps them.
set(kolvex_man_page ${CMAKE_BINARY_DIR}/doc/kolvexconv.1.gz)
add_custom_command(
  OUTPUT ${kolvex_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/doc/kolvexconv.1 > ${kolvex_man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/kolvexconv.1
  VERBATIM)
add_custom_target(kolvex_man_page ALL DEPENDS ${kolvex_man_page})
install(FILES ${kolvex_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian policy wants a changelog (gzipped, Debian format; "changelog.gz" as the package is
# native) and a machine-readable copyright file in the package's doc folder. Both take the
# support address, the copyright file also the homepage, from CMake.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KOLVEX_HOMEPAGE})
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog kolvex_changelog_top LIMIT_COUNT 1)
if(NOT kolvex_changelog_top MATCHES "^kolvexconv \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog: the first entry is not version ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/doc/changelog ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
set(kolvex_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${kolvex_changelog}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${kolvex_changelog}
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(kolvex_changelog ALL DEPENDS ${kolvex_changelog})
install(FILES ${kolvex_changelog} ${CMAKE_BINARY_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolvexconv)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvexconv)
set(CPACK_PACKAGE_VENDOR "Kolvex")
set(CPACK_PACKAGE_CONTACT "KolvexConv developers <${KOLVEX_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts a version-1 Kolvex synagogue database into a version-2 Kolvex2.dat")
set(CPACK_PACKAGE_DESCRIPTION
    "KolvexConv reads the Microsoft Access database of version 1 of the Kolvex\n\
synagogue-management program (Kolvex.dat) and writes its data into the SQLite\n\
file Kolvex2.dat of version 2. It runs as a bilingual Hebrew/English dialog or\n\
from the command line.")
# The package installs under the prefix the program was built for: the program finds its
# reader process by that path.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The shared libraries found by dpkg-shlibdeps, and the Qt platform plugins the dialog needs
# to open a window (a library of Qt only recommends them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the file pickers' buttons and labels) in Hebrew come from its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
include(CPack)
