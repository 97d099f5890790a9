# Installs the program with its desktop entry, icons, software-centre entry
# and manual page (component lundrove), and lundrove-pak with its manual page
# (component lundrove-pak), in the places a Linux desktop looks for them
# (cmake --install build/default --prefix ~/.local). The Debian packages of
# the same names are filled from these components (debian/rules).
# Windows: the downloads, made in build/windows: the installer
# lundrove-1.0-setup.exe (built with the programs, by makensis from
# resources/package/windows/installer.nsi) and the ZIP lundrove-1.0-win64.zip
# (cpack -G ZIP), each with both programs stripped and the licence.
if(WIN32)
  # Both programs carry a version resource and the manifest; they are linked
  # here, where both targets exist.
  if(COMMAND lundrove_link_version_info)
    if(TARGET lundrove)
      lundrove_link_version_info(lundrove lundrove "Lundrove, \\311diteur / Extracteur de fichiers Pak" fr)
    endif()
    if(TARGET lundrove-pak)
      lundrove_link_version_info(lundrove-pak lundrove-pak "Lundrove, PAK archives from the command line"
                                 en)
    endif()
  endif()
  if(TARGET lundrove)
    install(TARGETS lundrove RUNTIME DESTINATION .)
  endif()
  if(TARGET lundrove-pak)
    install(TARGETS lundrove-pak RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME lundrove)
  set(CPACK_PACKAGE_FILE_NAME lundrove-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_VENDOR Lundrove)
  set(CPACK_STRIP_FILES ON)
  include(CPack)

  # The installer, from stripped copies of both programs and the licence.
  find_program(LUNDROVE_MAKENSIS makensis)
  if(TARGET lundrove AND TARGET lundrove-pak)
    if(NOT LUNDROVE_MAKENSIS)
      message(FATAL_ERROR "makensis not found: install nsis (scripts/bootstrap windows does it)")
    endif()
    set(stage ${PROJECT_BINARY_DIR}/installer)
    set(setup ${PROJECT_BINARY_DIR}/lundrove-${PROJECT_VERSION}-setup.exe)
    set(script ${PROJECT_SOURCE_DIR}/resources/package/windows/installer.nsi)
    add_custom_command(
      OUTPUT ${setup}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
      COMMAND ${CMAKE_STRIP} -o ${stage}/lundrove.exe $<TARGET_FILE:lundrove>
      COMMAND ${CMAKE_STRIP} -o ${stage}/lundrove-pak.exe $<TARGET_FILE:lundrove-pak>
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
      COMMAND ${LUNDROVE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DOUTFILE=${setup}
              ${script}
      DEPENDS lundrove lundrove-pak ${script} ${PROJECT_SOURCE_DIR}/LICENSE
      COMMENT "Making the installer lundrove-${PROJECT_VERSION}-setup.exe"
      VERBATIM)
    add_custom_target(lundrove_installer ALL DEPENDS ${setup})
  endif()
  return()
endif()

include(GNUInstallDirs)
set(lundrove_package_dir ${PROJECT_SOURCE_DIR}/resources/package)

if(TARGET lundrove)
  install(TARGETS lundrove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lundrove)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/lundrove.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lundrove)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icons/lundrove-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME lundrove.png COMPONENT lundrove)
  endforeach()
  install(FILES ${lundrove_package_dir}/io.github.lundrove.lundrove.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT lundrove)
  install(FILES ${lundrove_package_dir}/lundrove.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT lundrove)
endif()

if(TARGET lundrove-pak)
  install(TARGETS lundrove-pak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lundrove-pak)
  install(FILES ${PROJECT_SOURCE_DIR}/cli/lundrove-pak.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT lundrove-pak)
endif()
