# JUCE 8 comes from Debian's source package, unpacked by tools/install-deps.sh.
# Debian strips JUCE's bundled zlib, libpng and libjpeg, so the system's are linked.
# MinGW-w64 and Linux build copies with the repository's patches for them
# (cmake/juce-mingw-patches, cmake/juce-linux-patches).
if(MINGW)
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce-windows" CACHE PATH "The framework's sources")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce-linux" CACHE PATH "The framework's sources")
else()
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce" CACHE PATH "The framework's sources")
endif()
if(NOT EXISTS "${JUCE_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE is missing: run tools/install-deps.sh first")
endif()

add_subdirectory("${JUCE_SOURCE}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
# SHA-256 of installed files (Debian: libssl-dev); Windows uses the system's CNG.
if(NOT WIN32)
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
endif()

set(SOURCE_SANS_PRO_REGULAR "${DEPENDENCY_CACHE}/fonts/SourceSansPro-Regular.ttf")
if(NOT EXISTS "${SOURCE_SANS_PRO_REGULAR}")
    message(FATAL_ERROR "The Source Sans Pro font is missing: run tools/install-deps.sh first")
endif()
