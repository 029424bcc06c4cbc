# Cross build for 64-bit Windows with Debian's mingw-w64, from the same sources as the 32-bit
# one: for the systems that start no 32-bit program (Windows PE and Server Core without
# WoW64), and for testing under 64-bit Wine on machines that start only 64-bit programs.
set(QC_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
