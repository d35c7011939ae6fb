# The DLLs the Windows build loads besides Windows' own: mpg123's, when the mpg123 found
# is a DLL (its licence lets users put another build in its place). Windows finds a DLL
# beside the program that loads it, so each is copied beside every program of the build:
# quillmoor.exe in the run folder (the release takes it from there) and the test programs
# in tests/, which ctest runs under Wine.
if(WIN32)
  set(QUILLMOOR_RUNTIME_DLLS)
  if(MPG123_LINK_LIBRARIES MATCHES "\\.dll\\.a(;|$)")
    file(GLOB QUILLMOOR_RUNTIME_DLLS ${MPG123_PREFIX}/bin/libmpg123-*.dll)
    if(NOT QUILLMOOR_RUNTIME_DLLS)
      message(FATAL_ERROR "mpg123 links as a DLL (${MPG123_LINK_LIBRARIES}), but "
                          "${MPG123_PREFIX}/bin holds no libmpg123-*.dll")
    endif()
  endif()
  if(QUILLMOOR_RUNTIME_DLLS)
    add_custom_target(windows_runtime_dlls
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLMOOR_RUN_DIR} ${CMAKE_BINARY_DIR}/tests
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLMOOR_RUNTIME_DLLS} ${QUILLMOOR_RUN_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLMOOR_RUNTIME_DLLS}
              ${CMAKE_BINARY_DIR}/tests
      COMMENT "Copying ${QUILLMOOR_RUNTIME_DLLS} beside the programs"
      VERBATIM)
    # Every program links the kit.
    add_dependencies(kit windows_runtime_dlls)
  endif()
endif()
