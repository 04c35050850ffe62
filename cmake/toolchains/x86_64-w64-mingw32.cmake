# Cross build for 64-bit Windows with MinGW-w64:
#   cmake --preset win64 (see CMakePresets.json)
set(MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
