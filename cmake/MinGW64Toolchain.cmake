# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# variant of GCC) and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The Windows headers and import libraries of MinGW-w64 12 (tools/install-deps.sh unpacks
# them), in place of the older ones GCC was built with: the framework's Direct2D renderer
# needs d2d1_3.h. Only GCC's own folders are kept from its search list.
get_filename_component(MINGW_W64_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.cache/mingw-w64-12/usr/x86_64-w64-mingw32"
                       ABSOLUTE)
if(NOT EXISTS "${MINGW_W64_ROOT}/include/d2d1_3.h")
    message(FATAL_ERROR "The MinGW-w64 12 headers are missing: run tools/install-deps.sh first")
endif()
# The static zlib, libpng and libjpeg built for Windows by tools/install-deps.sh.
get_filename_component(WINDOWS_LIBRARIES "${CMAKE_CURRENT_LIST_DIR}/../.cache/windows-libs" ABSOLUTE)

set(gcc_root /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(c_include "-isystem ${gcc_root}/include -isystem ${gcc_root}/include-fixed -isystem ${MINGW_W64_ROOT}/include")
set(cxx_include "-isystem ${gcc_root}/include/c++ -isystem ${gcc_root}/include/c++/x86_64-w64-mingw32")
string(APPEND cxx_include " -isystem ${gcc_root}/include/c++/backward ${c_include}")
# Windows 10 1511 (TH2): d2d1_3.h declares the newer device contexts only from there on.
set(windows_version "-DNTDDI_VERSION=0x0A00000C")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${c_include} ${windows_version}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc ${cxx_include} ${windows_version}")
set(CMAKE_RC_FLAGS_INIT "-I${MINGW_W64_ROOT}/include")
# Static, so that what is built runs under Wine without MinGW's DLLs (the build's own
# tools run there while the build goes on).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${MINGW_W64_ROOT}/lib -L${MINGW_W64_ROOT}/lib -L${WINDOWS_LIBRARIES}/lib -static")

set(CMAKE_FIND_ROOT_PATH "${WINDOWS_LIBRARIES}" "${MINGW_W64_ROOT}")
# pkg-config reads only what was built for Windows, never the machine's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${WINDOWS_LIBRARIES}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps the 64-bit loader out of PATH when the 32-bit one is not installed.
find_program(WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
# What the build runs under Wine (the archive writer) runs in a prefix of the build's own.
if(WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" WINEDEBUG=-all
                                      "WINEDLLOVERRIDES=winemenubuilder.exe,mscoree,mshtml=d" "${WINE64}")
endif()

# No ISA-L is built for Windows here: archive entries are inflated with zlib, and the
# Linux library that pkg-config may still name is never taken for a Windows one.
set(PLUGIN_MANAGER_WITH_ISAL OFF CACHE BOOL "Inflate archive entries with ISA-L where it is found")
