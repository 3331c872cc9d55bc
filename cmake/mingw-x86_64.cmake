# The tested build: runs under the wine64 loader.
set(BG_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Call the loader itself: the `wine` launcher script wants 32-bit support.
find_program(BG_WINE64_LOADER NAMES wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine NO_DEFAULT_PATH)
if(NOT BG_WINE64_LOADER)
  find_program(BG_WINE64_LOADER NAMES wine64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${BG_WINE64_LOADER})
