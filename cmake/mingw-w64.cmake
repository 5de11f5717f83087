# cmake/mingw-w64.cmake: cross-builds the native Windows program on Debian
# with the mingw-w64 compilers (g++-mingw-w64-i686, g++-mingw-w64-x86-64).
# Included by mingw-w64-i686.cmake and mingw-w64-x86_64.cmake, which set
# TARNVEK_MINGW_ARCH. The -posix compilers give std::thread and friends;
# everything is linked statically, so the .exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TARNVEK_MINGW_ARCH})
set(triple ${TARNVEK_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests of a cross build run under Wine when it is there.
find_program(TARNVEK_WINE NAMES wine)
if(TARNVEK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNVEK_WINE})
endif()
