# The language, build type, output folder and warnings of every build of the program's
# code, on Linux and cross-built for Windows.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_options(-Wall -Wextra -Wpedantic)

# GCC's link-time optimised objects hold only GCC's intermediate code, which lld cannot
# read: such a link would end on "undefined symbol: main". Said before the build instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_INTERPROCEDURAL_OPTIMIZATION
    AND CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=lld")
  message(FATAL_ERROR "GCC's link-time optimisation (CMAKE_INTERPROCEDURAL_OPTIMIZATION) "
    "needs a linker that loads GCC's LTO plugin, which lld does not: link with the "
    "system's linker (GNU ld) or gold, or build with Clang.")
endif()
