# Moved to cmake/toolchains/; this stays only until tests/e2e/run_wine.sh configures with the
# windows preset.
include(${CMAKE_CURRENT_LIST_DIR}/toolchains/mingw-w64-x86_64.cmake)
