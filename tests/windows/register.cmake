# Registers windows_x86_64 and windows_i686 in the main build: each cross-builds the
# Qt-free core and its doctest tests (this folder's own project) with MinGW-w64 and runs
# them under Wine, both in one Wine prefix of this build's own. Left out when the cross
# compilers or Wine are not installed.
#
# The cross build takes none of this build's compiler flags, and treats every warning as
# an error; so a sanitizer build would only build and run the same executables again, in a
# second prefix of over a gigabyte (the Clang preset's tests leave them out for that too).
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  message(STATUS "Windows tests left to the build without sanitizers")
  return()
endif()

find_program(WINE64 wine64 HINTS /usr/lib/wine)
set(script ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)
set(winePrefix ${CMAKE_BINARY_DIR}/wineprefix)

foreach(arch x86_64 i686)
  set(target ${arch}-w64-mingw32)
  find_program(MINGW_${arch} ${target}-g++-posix)
  if(NOT MINGW_${arch} OR NOT WINE64)
    message(STATUS "windows_${arch} left out: it needs ${target}-g++-posix (mingw-w64) and wine64")
    continue()
  endif()
  add_test(NAME windows_${arch}
    COMMAND bash ${script} ${target} ${CMAKE_BINARY_DIR}/windows-${arch} ${winePrefix} ${WINE64}
            -G ${CMAKE_GENERATOR} -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  set_tests_properties(windows_${arch} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    FIXTURES_SETUP windows_build_${arch})
  # The measured loops of that build, read from its disassembly (callgrind does not run
  # Windows programs).
  add_test(NAME windows_loops_${arch}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-workloads.sh --objdump ${target}-objdump
            ${CMAKE_BINARY_DIR}/windows-${arch}/bin/tst_windows.exe)
  set_tests_properties(windows_loops_${arch} PROPERTIES FIXTURES_REQUIRED windows_build_${arch})
endforeach()

# The i686 test checks again when it runs; this says why CTest will list it as skipped.
get_filename_component(wineDirectory ${WINE64} REALPATH)
get_filename_component(wineDirectory ${wineDirectory} DIRECTORY)
if(TEST windows_i686 AND NOT EXISTS ${wineDirectory}/wine)
  message(NOTICE "windows_i686 will be built and then skipped: 32-bit Wine is not installed. "
    "It needs the i386 architecture in dpkg; as root: dpkg --add-architecture i386 && "
    "apt-get update && apt-get install wine32:i386")
endif()
