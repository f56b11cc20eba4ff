# CMake toolchain: Windows x86-64 with Debian's mingw-w64 compilers, posix thread model (std::thread
# and std::mutex need it; the win32 model lacks them in GCC 12).
#
# The sysroot comes from scripts/windows/build-sysroot.sh; give it as -DVARNETH_WINDOWS_SYSROOT=DIR
# or in the environment variable of the same name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARNETH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${VARNETH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${VARNETH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${VARNETH_MINGW_TRIPLE}-windres)
# The gcc- wrappers load the LTO plugin; plain ar would not.
set(CMAKE_AR /usr/bin/${VARNETH_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${VARNETH_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT DEFINED VARNETH_WINDOWS_SYSROOT)
    set(VARNETH_WINDOWS_SYSROOT "$ENV{VARNETH_WINDOWS_SYSROOT}")
endif()
if(NOT VARNETH_WINDOWS_SYSROOT)
    message(FATAL_ERROR "Set VARNETH_WINDOWS_SYSROOT (see scripts/windows/build-sysroot.sh path)")
endif()
# try_compile re-reads this file in a fresh project: hand the sysroot on to it.
set(ENV{VARNETH_WINDOWS_SYSROOT} "${VARNETH_WINDOWS_SYSROOT}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNETH_WINDOWS_SYSROOT)

set(CMAKE_FIND_ROOT_PATH /usr/${VARNETH_MINGW_TRIPLE} ${VARNETH_WINDOWS_SYSROOT})
list(APPEND CMAKE_PREFIX_PATH ${VARNETH_WINDOWS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the sysroot, never the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${VARNETH_WINDOWS_SYSROOT}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Cross-built programs (tests, try_run) run under wine; Debian keeps the loader off PATH.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
