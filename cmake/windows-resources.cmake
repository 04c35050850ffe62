# The resources every Windows program carries, compiled by the toolchain's windres: the
# program's icon, its version information and its application manifest
# (packaging/windows/resources.rc.in), shared by the programs; each gives its description.
#
#   add_windows_resources(TARGET DESCRIPTION)
enable_language(RC)

# Written once each: the version in project(VERSION), the copyright in LICENSE.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
# Windows' version numbers have four parts: 1.0 is 1,0,0,0.
string(REPLACE "." ";" versionParts "${PROJECT_VERSION}.0.0.0")
list(SUBLIST versionParts 0 4 versionParts)
list(JOIN versionParts "," numericVersion)

function(add_windows_resources target description)
  set(productName ${TEMBREL_NAME})
  set(companyName ${TEMBREL_PUBLISHER})
  set(iconFile ${CMAKE_SOURCE_DIR}/app/icon/tembrel.ico)
  set(manifestFile ${CMAKE_SOURCE_DIR}/packaging/windows/application.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/resources.rc.in ${rc} @ONLY)
  # windres reads the icon and the manifest itself: no preprocessor names them as inputs.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${iconFile};${manifestFile}")
  target_sources(${target} PRIVATE ${rc})
endfunction()
