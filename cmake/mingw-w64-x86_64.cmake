# Cross-building for 64-bit Windows with Debian's mingw-w64, the posix-threads variant (the one
# whose libstdc++ has std::thread and std::mutex). Used by scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELVANE_MINGW_TRIPLET}-windres)

# Libraries built for Windows by the build script are installed under this prefix; the
# compiler's own sysroot comes after it.
set(CMAKE_FIND_ROOT_PATH ${QUELVANE_WINDOWS_PREFIX} /usr/${QUELVANE_MINGW_TRIPLET})
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELVANE_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLL beside the programs but Windows' own: the compiler's runtime and winpthread go in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# GCC 12 for mingw warns of overlapping copies inside libstdc++'s own string code
# (-Wrestrict) where there are none; with warnings as errors that would stop the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
