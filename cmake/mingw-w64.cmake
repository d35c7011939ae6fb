# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers. The posix thread
# model gives std::thread and std::mutex, which the kit's sound read-ahead uses. The C
# and C++ runtimes are linked in, so the exe imports only Windows' own DLLs and those the
# release ships beside it (mpg123's, libmicrohttpd's, libqrencode's).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLMOOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLMOOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMOOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMOOR_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${QUILLMOOR_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLMOOR_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# The libraries built for Windows (SDL2, FreeType, mpg123, libmicrohttpd, libqrencode,
# GoogleTest, Benchmark) live under the prefixes the build script passes in
# QUILLMOOR_WINDOWS_DEPS (a list, the first one searched first); headers and libraries
# are looked up there and in the MinGW sysroot only, programs on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMOOR_MINGW_TRIPLET})
if(DEFINED QUILLMOOR_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUILLMOOR_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static everything: libgcc, libstdc++ and winpthread go into the exe. No time stamp in
# the PE header, so that the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Test programs run under Wine when ctest runs them.
find_program(QUILLMOOR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUILLMOOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMOOR_WINE})
endif()

# pkg-config answers for the Windows libraries only, with the libraries they need when
# linked statically.
if(DEFINED QUILLMOOR_WINDOWS_DEPS)
  list(TRANSFORM QUILLMOOR_WINDOWS_DEPS APPEND /lib/pkgconfig OUTPUT_VARIABLE pkg_config_dirs)
  string(JOIN : pkg_config_dirs ${pkg_config_dirs})
  set(ENV{PKG_CONFIG_LIBDIR} ${pkg_config_dirs})
  set(ENV{PKG_CONFIG_PATH} "")
  set(PKG_CONFIG_ARGN --static)
endif()
