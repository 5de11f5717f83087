# cmake/mingw-w64-x86_64.cmake: the 64-bit Windows program (x86-64; with
# -DTARNVEK_CPU=modern for x86-64-v3 processors).
set(TARNVEK_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
