# Builds for 64-bit Windows with Debian's MinGW-w64 cross compiler (package mingw-w64), and
# runs the built programs with Wine (package wine64), so that ctest runs the Windows tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# The Qt and ICU built for Windows by scripts/windows-sdk.sh, when the whole program is built
# (also in the checks that compile a test program, which read this file again).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OLVENAR_WINDOWS_SDK)
if(OLVENAR_WINDOWS_SDK)
  list(APPEND CMAKE_FIND_ROOT_PATH ${OLVENAR_WINDOWS_SDK}/qt ${OLVENAR_WINDOWS_SDK}/icu)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without Qt, linked statically, so that Wine (or a bare Windows) needs none of the compiler's
# DLLs. With Qt, the program shares the compiler's runtime DLLs with Qt's DLLs, which were built
# against them: one C++ runtime in the process, and the installer carries those DLLs.
if(NOT OLVENAR_WINDOWS_SDK)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Debian's wine64 package installs the loader outside PATH; the wine package adds a wrapper.
find_program(OLVENAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(OLVENAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OLVENAR_WINE})
endif()
