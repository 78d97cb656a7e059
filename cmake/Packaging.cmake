# Installing and packaging: what `cmake --install` puts where, and the packages cpack makes from
# it. Linux: a Debian package (cpack -G DEB). Windows: a per-user setup program (NSIS) and a
# portable zip (cpack, both by default).
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "Velmora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small resident CPU-load meter for the notification area")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the whole machine's processor load in the notification area, as a colour gauge or the number itself, and in one small floating meter window: a bar, a short bar, a scrolling graph, a bar beside a graph, or the bare number.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmora)
if(VELMORA_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL ${VELMORA_HOMEPAGE})
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Everything in one folder: the setup program's install folder or the zip's.
  install(TARGETS velmora RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

  set(CPACK_GENERATOR NSIS ZIP)
  set(CPACK_PACKAGE_FILE_NAME velmora-${PROJECT_VERSION}-win64)
  # The setup program: our own script (packaging/windows/NSIS.template.in) for a per-user
  # install that needs no administrator, a Start-menu shortcut and an uninstaller that
  # clears autostart.
  list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows)
  set(CPACK_NSIS_PACKAGE_NAME Velmora)
  set(CPACK_NSIS_DISPLAY_NAME Velmora)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/windows/CPackOptions.cmake)
  set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/resources/win32/velmora.ico)
  set(CPACK_NSIS_URL_INFO_ABOUT ${VELMORA_HOMEPAGE})
elseif(VELMORA_QT)
  # The icon theme's sizes, drawn by the program's own icon code.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_executable(velmora_theme_icons ${CMAKE_SOURCE_DIR}/packaging/linux/theme_icons.cpp)
  target_link_libraries(velmora_theme_icons PRIVATE velmora_resources Qt6::Gui)
  set(VELMORA_THEME_ICONS ${CMAKE_BINARY_DIR}/hicolor)
  add_custom_command(OUTPUT ${VELMORA_THEME_ICONS}/256x256/apps/velmora.png
                     COMMAND velmora_theme_icons ${VELMORA_THEME_ICONS}
                     DEPENDS velmora_theme_icons
                     COMMENT "Drawing the program icon at the icon theme's sizes")
  add_custom_target(velmora_theme_icon_files ALL
                    DEPENDS ${VELMORA_THEME_ICONS}/256x256/apps/velmora.png)

  install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/velmora.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${VELMORA_THEME_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

  # AppStream data for software centres. Its id names the project's domain; the web page is
  # named only when there is one.
  set(VELMORA_APPSTREAM_ID org.velmora.velmora CACHE STRING "AppStream component id")
  if(VELMORA_HOMEPAGE)
    set(VELMORA_METAINFO_URL "  <url type=\"homepage\">${VELMORA_HOMEPAGE}</url>\n")
  else()
    set(VELMORA_METAINFO_URL "")
  endif()
  set(velmora_metainfo ${CMAKE_BINARY_DIR}/${VELMORA_APPSTREAM_ID}.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/velmora.metainfo.xml.in ${velmora_metainfo} @ONLY)
  install(FILES ${velmora_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # velmora_<version>_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends computed from the program's libraries
  # Qt's own Wayland platform, and the tray on GNOME (which has none of its own).
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-shell-extension-appindicator")
endif()

include(CPack)
