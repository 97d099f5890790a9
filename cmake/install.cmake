# Installs the program with its desktop entry and icons in the places a Linux
# desktop looks for them (cmake --install build/default --prefix ~/.local).
include(GNUInstallDirs)
if(TARGET lundrove)
  install(TARGETS lundrove RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/lundrove.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icons/lundrove-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME lundrove.png)
  endforeach()
endif()
