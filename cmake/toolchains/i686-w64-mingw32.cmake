# Cross build for 32-bit Windows with MinGW-w64:
#   cmake --preset win32 (see CMakePresets.json)
set(MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
