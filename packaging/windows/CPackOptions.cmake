# Read by cpack for each package it makes: the setup program is velmora-<version>-setup.exe,
# the portable zip velmora-<version>-win64.zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "velmora-${CPACK_PACKAGE_VERSION}-setup")
endif()
