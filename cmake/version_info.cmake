# The version resource of quillmoor.exe, which Explorer's Properties show: product name,
# description, version (VERSION, through project()) and copyright (the first line of
# LICENSE), so that neither is written a second time.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION holds \"${PROJECT_VERSION}\": give it as MAJOR.MINOR.PATCH")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUILLMOOR_COPYRIGHT REGEX "^Copyright \\(c\\) [0-9]"
     LIMIT_COUNT 1)
if(NOT QUILLMOOR_COPYRIGHT)
  message(FATAL_ERROR "LICENSE does not start with a line \"Copyright (c) YEAR HOLDER\"")
endif()
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+" "" QUILLMOOR_COPYRIGHT_HOLDER
                     "${QUILLMOOR_COPYRIGHT}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE
                                                              ${CMAKE_SOURCE_DIR}/cmake/version_info.rc.in)

if(WIN32)
  set(QUILLMOOR_VERSION_RESOURCE ${CMAKE_BINARY_DIR}/quillmoor_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_info.rc.in ${QUILLMOOR_VERSION_RESOURCE} @ONLY)
  target_sources(quillmoor PRIVATE ${QUILLMOOR_VERSION_RESOURCE})
endif()
