# Installing and packaging: what `cmake --install` puts where, and the packages cpack makes from
# it. Linux: a Debian package (cpack -G DEB). Windows: a per-user setup program (NSIS) and a
# portable zip (cpack, both by default).
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
# Who answers for the package: the Debian Maintainer field, the changelog's sign-off and the
# copyright file's contact.
set(VELMORA_MAINTAINER "Velmora developers <developers@velmora.org>" CACHE STRING
    "The package's maintainer as \"Name <e-mail>\"")
if(NOT VELMORA_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "VELMORA_MAINTAINER must read \"Name <e-mail>\", not '${VELMORA_MAINTAINER}'")
endif()
set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small resident CPU-load meter for the notification area")
# Lines within 80 columns, as the Debian control file shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the whole machine's processor load in the notification area, as a colour\ngauge or the number itself, and in one small floating meter window: a bar, a\nshort bar, a scrolling graph, a bar beside a graph, or the bare number.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Velmora)
if(VELMORA_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL ${VELMORA_HOMEPAGE})
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# The user guide: docs/guide.html with the pictures it shows, as the folder "guide" beside the
# program in the build folder (where the about window of a build finds it) and in the install.
set(velmora_guide_source ${CMAKE_SOURCE_DIR}/docs/guide.html)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velmora_guide_source})
file(READ ${velmora_guide_source} velmora_guide_html)
string(REGEX MATCHALL "src=\"screenshots/[^\"]+\"" velmora_guide_refs "${velmora_guide_html}")
set(velmora_guide_dir ${CMAKE_BINARY_DIR}/guide)
set(velmora_guide_pictures "")
set(velmora_guide_outputs ${velmora_guide_dir}/index.html)
foreach(ref ${velmora_guide_refs})
  string(REGEX REPLACE "^src=\"screenshots/([^\"]+)\"$" "\\1" picture "${ref}")
  list(APPEND velmora_guide_pictures ${CMAKE_SOURCE_DIR}/docs/screenshots/${picture})
  list(APPEND velmora_guide_outputs ${velmora_guide_dir}/screenshots/${picture})
endforeach()
list(REMOVE_DUPLICATES velmora_guide_pictures)
list(REMOVE_DUPLICATES velmora_guide_outputs)
add_custom_command(
  OUTPUT ${velmora_guide_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${velmora_guide_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${velmora_guide_dir}/screenshots
  COMMAND ${CMAKE_COMMAND} -E copy ${velmora_guide_source} ${velmora_guide_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${velmora_guide_pictures} ${velmora_guide_dir}/screenshots/
  DEPENDS ${velmora_guide_source} ${velmora_guide_pictures}
  COMMENT "The user guide with its pictures"
  VERBATIM)
add_custom_target(velmora_guide ALL DEPENDS ${velmora_guide_outputs})

if(WIN32)
  # Everything in one folder: the setup program's install folder or the zip's.
  install(TARGETS velmora RUNTIME DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(DIRECTORY ${velmora_guide_dir}/ DESTINATION guide)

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
  include(${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake)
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

  # The package is made apart from the program's own version, so it carries a Debian revision
  # of its own (and its changelog is changelog.Debian.gz).
  set(VELMORA_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the package")

  # The manual page and Debian's changelog, compressed as Debian keeps them (no time stamp in
  # the gzip header, so the package builds the same twice).
  set(velmora_man ${CMAKE_BINARY_DIR}/velmora.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/velmora.1.in ${velmora_man} @ONLY)
  set(velmora_changelog ${CMAKE_BINARY_DIR}/changelog.Debian)
  velmora_debian_changelog(${velmora_changelog} "${VELMORA_MAINTAINER}" ${VELMORA_DEBIAN_REVISION})
  foreach(plain ${velmora_man} ${velmora_changelog})
    add_custom_command(OUTPUT ${plain}.gz COMMAND gzip -9n -c ${plain} > ${plain}.gz
                       DEPENDS ${plain} VERBATIM)
  endforeach()
  add_custom_target(velmora_compressed_docs ALL DEPENDS ${velmora_man}.gz ${velmora_changelog}.gz)
  install(FILES ${velmora_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${velmora_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # Debian's machine-readable copyright file around the licence text.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE velmora_license)
  string(REGEX REPLACE "\n+$" "" velmora_license "${velmora_license}")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${velmora_license}")
  set(velmora_holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" velmora_license "${velmora_license}")
  string(REPLACE "\n\n" "\n.\n" velmora_license "${velmora_license}")
  string(REPLACE "\n" "\n " velmora_license "${velmora_license}")
  file(WRITE ${CMAKE_BINARY_DIR}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
       "Upstream-Contact: ${VELMORA_MAINTAINER}\n"
       "\n"
       "Files: *\n"
       "Copyright: ${velmora_holder}\n"
       "License: Expat\n"
       "\n"
       "License: Expat\n"
       " ${velmora_license}\n")
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${velmora_guide_dir}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/guide)
  # What lintian may say that does not apply, each with its reason.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velmora)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMORA_DEBIAN_REVISION})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # velmora_<version>-<revision>_amd64.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends computed from the program's libraries
  # Qt's own Wayland platform. The tray on GNOME (which has none of its own) is only suggested:
  # the extension depends on GNOME Shell, which apt would otherwise pull in on any desktop.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
endif()

include(CPack)
