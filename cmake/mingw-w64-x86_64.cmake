# Cross build of the Windows program (x86-64, Windows 10 and later) with
# Debian's mingw-w64, posix thread model (std::thread and std::mutex come
# from winpthreads, linked in statically). BAUSATZ_WIN_DEPS names the
# folder of the libraries built by tools/build-win-deps; the tests run
# under wine (tests/wine/run-wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT BAUSATZ_WIN_DEPS)
  set(BAUSATZ_WIN_DEPS ${CMAKE_BINARY_DIR}/deps)
endif()
# The checks' own small builds read this file again: the same folder there.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BAUSATZ_WIN_DEPS)
list(APPEND CMAKE_FIND_ROOT_PATH ${BAUSATZ_WIN_DEPS})
# pkg-config finds only the Windows libraries, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} ${BAUSATZ_WIN_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
