# build-win/dist/KolvexConv-Setup-<version>.exe: the Windows installer (NSIS) of the programs'
# folder, once the command line, the reader and the dialog are in it.
add_dependencies(kolvex_dialog_dist kolvex_windows_dist)
find_program(KOLVEX_MAKENSIS makensis REQUIRED)
add_custom_target(kolvex_windows_installer
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows/installer.sh ${CMAKE_BINARY_DIR}/dist/KolvexConv
          ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/dist/KolvexConv-Setup-${PROJECT_VERSION}.exe
  DEPENDS kolvex_dialog_dist
  COMMENT "The installer ${CMAKE_BINARY_DIR}/dist/KolvexConv-Setup-${PROJECT_VERSION}.exe"
  VERBATIM)
