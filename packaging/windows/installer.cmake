# The installer beside the zip, from the same install rules: CPack's NSIS generator with
# our own script (NSIS.template.in, found through CPACK_MODULE_PATH) and Debian's makensis.
# Included by CMakeLists.txt before CPack, for the 64-bit build with the window.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR})
# The script compiles itself once more for Uninstall.exe, with the makensis CPack runs.
find_program(TEMBREL_MAKENSIS makensis)
set(CPACK_NSIS_EXECUTABLE ${TEMBREL_MAKENSIS})
set(CPACK_TEMBREL_MAKENSIS ${TEMBREL_MAKENSIS})
set(CPACK_PACKAGE_VENDOR ${TEMBREL_PUBLISHER})
# The version resource's four numbers and copyright, as the programs' (windows-resources.cmake).
string(REPLACE "," "." CPACK_TEMBREL_NUMERIC_VERSION ${numericVersion})
set(CPACK_TEMBREL_COPYRIGHT ${copyright})
set(CPACK_NSIS_PACKAGE_NAME ${TEMBREL_NAME})
# The Start-menu shortcut's name and the uninstall entry's.
set(CPACK_NSIS_DISPLAY_NAME ${TEMBREL_NAME})
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${TEMBREL_NAME})
# The same key for every version: a new one takes the old one's place.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tembrel)
set(CPACK_TEMBREL_PROGRAM tembrel.exe)
# Both programs of the folder: neither may run while it is replaced or removed.
set(CPACK_TEMBREL_BENCH_PROGRAM tembrel-bench.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/app/icon/tembrel.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/app/icon/tembrel.ico)
# 164 x 314, as the Finish page's panel: the icon's 48-pixel picture, each pixel three
# times across and down, on white, as tests/windows/CMakeLists.txt makes it anew.
set(CPACK_TEMBREL_FINISH_PICTURE ${CMAKE_CURRENT_SOURCE_DIR}/finish-page.bmp)
# The licence page: ours, then what the folder holds under other licences.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE programLicence)
configure_file(licence-page.txt.in licence-page.txt @ONLY)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/licence-page.txt)
# Each package's file name (the zip's is CPACK_PACKAGE_FILE_NAME), set as CPack makes it.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/package-names.cmake)
