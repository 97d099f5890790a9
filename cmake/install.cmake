# Installs the program with its desktop entry, icons, software-centre entry,
# manual page and the Debian documentation files, and lundrove-pak with its
# manual page, in the places a Linux desktop looks for them
# (cmake --install build/default --prefix ~/.local), and describes the Debian
# package made from the same files (cpack -G DEB).
# Windows: the download, a ZIP of the program, lundrove-pak.exe and the
# README (cpack -G ZIP in build/windows gives lundrove-1.0-win64.zip).
if(WIN32)
  if(TARGET lundrove)
    install(TARGETS lundrove RUNTIME DESTINATION .)
  endif()
  if(TARGET lundrove-pak)
    install(TARGETS lundrove-pak RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME lundrove)
  set(CPACK_PACKAGE_FILE_NAME lundrove-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_VENDOR Lundrove)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
if(NOT TARGET lundrove)
  return()
endif()

set(lundrove_package_dir ${PROJECT_SOURCE_DIR}/resources/package)
set(lundrove_package_build ${PROJECT_BINARY_DIR}/package)

install(TARGETS lundrove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/lundrove.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icons/lundrove-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME lundrove.png)
endforeach()
install(FILES ${lundrove_package_dir}/org.example.lundrove.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed, without a time stamp in
# the gzip header, so that two builds give the same bytes.
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog ${lundrove_package_build}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/debian/copyright ${lundrove_package_build}/copyright @ONLY)
find_program(LUNDROVE_GZIP gzip REQUIRED)
set(lundrove_compressed)
set(lundrove_pages "lundrove.1|${lundrove_package_dir}/lundrove.1"
                   "changelog|${lundrove_package_build}/changelog")
if(TARGET lundrove-pak)
  list(APPEND lundrove_pages "lundrove-pak.1|${PROJECT_SOURCE_DIR}/cli/lundrove-pak.1")
endif()
foreach(pair ${lundrove_pages})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(
    OUTPUT ${lundrove_package_build}/${name}.gz
    COMMAND ${LUNDROVE_GZIP} -9 -n -c ${source} > ${lundrove_package_build}/${name}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND lundrove_compressed ${lundrove_package_build}/${name}.gz)
endforeach()
add_custom_target(lundrove_package_files ALL DEPENDS ${lundrove_compressed})
install(FILES ${lundrove_package_build}/lundrove.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${lundrove_package_build}/changelog.gz ${lundrove_package_build}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lundrove)
if(TARGET lundrove-pak)
  install(TARGETS lundrove-pak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${lundrove_package_build}/lundrove-pak.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

include(cmake/package.cmake)
