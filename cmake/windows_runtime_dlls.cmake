# The DLLs the Windows build loads besides Windows' own: those of the libraries found as
# DLLs, whose licence (LGPL) lets users put another build in their place: mpg123's,
# libmicrohttpd's and libqrencode's. Windows finds a DLL beside the program that loads it,
# so each is copied beside every program of the build: quillmoor.exe in the run folder
# (the release takes those the exe imports from there) and the test programs in tests/,
# which ctest runs under Wine.
if(WIN32)
  set(QUILLMOOR_RUNTIME_DLLS)
  # Each library with the name of its DLL (its prefix may hold other DLLs: mpg123's has
  # libout123's and libsyn123's).
  foreach(library_and_dll MPG123:libmpg123-*.dll MICROHTTPD:libmicrohttpd-*.dll
                          QRENCODE:libqrencode*.dll)
    string(REPLACE ":" ";" library_and_dll ${library_and_dll})
    list(GET library_and_dll 0 library)
    list(GET library_and_dll 1 dll_pattern)
    if(${library}_LINK_LIBRARIES MATCHES "\\.dll\\.a(;|$)")
      file(GLOB dlls ${${library}_PREFIX}/bin/${dll_pattern})
      if(NOT dlls)
        message(FATAL_ERROR "${library} links as a DLL (${${library}_LINK_LIBRARIES}), but "
                            "${${library}_PREFIX}/bin holds no ${dll_pattern}")
      endif()
      list(APPEND QUILLMOOR_RUNTIME_DLLS ${dlls})
    endif()
  endforeach()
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
