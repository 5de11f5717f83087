# cmake/mingw-w64-i686.cmake: the 32-bit Windows program (i686), for the
# 32-bit Windows where NTVDM runs FrontDoor, and for 64-bit Windows.
set(TARNVEK_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
