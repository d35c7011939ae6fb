# quillmoor.ico: the icon the kit gives the window at run time (kit/src/sdl/window_icon_data.cpp)
# as a Windows icon file, 16x16, 32x32 and 48x48. On Windows it goes into quillmoor.exe
# as icon resource 103, which Explorer and the task bar show; on every platform a test
# checks it against the kit's icon.
set(QUILLMOOR_ICON_FILE ${CMAKE_BINARY_DIR}/quillmoor.ico)
add_custom_command(
  OUTPUT ${QUILLMOOR_ICON_FILE}
  COMMAND ${QUILLMOOR_DATA_PYTHON} ${CMAKE_SOURCE_DIR}/assets/icon/make_ico.py
          ${CMAKE_SOURCE_DIR}/kit/src/sdl/window_icon_data.cpp ${QUILLMOOR_ICON_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/icon/make_ico.py
          ${CMAKE_SOURCE_DIR}/kit/src/sdl/window_icon_data.cpp
  COMMENT "Writing the window icon as quillmoor.ico"
  VERBATIM)
add_custom_target(window_icon_file DEPENDS ${QUILLMOOR_ICON_FILE})

if(WIN32)
  enable_language(RC)
  set(QUILLMOOR_ICON_RESOURCE ${CMAKE_BINARY_DIR}/quillmoor_icon.rc)
  file(WRITE ${QUILLMOOR_ICON_RESOURCE} "103 ICON \"${QUILLMOOR_ICON_FILE}\"\n")
  set_source_files_properties(${QUILLMOOR_ICON_RESOURCE} PROPERTIES OBJECT_DEPENDS
                              ${QUILLMOOR_ICON_FILE})
  target_sources(quillmoor PRIVATE ${QUILLMOOR_ICON_RESOURCE})
  add_dependencies(quillmoor window_icon_file)
endif()
