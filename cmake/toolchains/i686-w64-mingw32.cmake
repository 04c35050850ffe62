# Cross build for 32-bit Windows with MinGW-w64:
#   cmake -S tests/windows -B build-win32 --toolchain cmake/toolchains/i686-w64-mingw32.cmake
set(MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
