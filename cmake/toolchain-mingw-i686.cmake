# Cross build for 32-bit Windows with Debian's mingw-w64: the shipped programs, for Windows 95
# to 11.
set(QC_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
