# What both Windows toolchains share (toolchain-mingw-i686.cmake, toolchain-mingw-x86_64.cmake,
# which set QC_MINGW_TARGET and CMAKE_SYSTEM_PROCESSOR first): Debian's mingw-w64 compilers of
# the win32 thread model, whose run-time needs nothing newer than the oldest Windows served,
# where the posix model links the posix threads library, whose imports (GetTickCount64,
# vectored exception handlers, ...) keep a program from starting before Vista.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QC_MINGW_TARGET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${QC_MINGW_TARGET}-g++-win32)
set(CMAKE_RC_COMPILER ${QC_MINGW_TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QC_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Link the compiler's run-time statically so the programs start on a plain Windows, and stamp
# no build time into the PE header, so that two builds of the same sources are the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
