# JUCE 8 comes from Debian's source package, unpacked by tools/install-deps.sh.
# Debian strips JUCE's bundled zlib, libpng and libjpeg, so the system's are linked.
# MinGW-w64 and Linux build copies with the repository's patches for them
# (cmake/juce-mingw-patches, cmake/juce-linux-patches).
if(MINGW)
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce-windows")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce-linux")
else()
    set(JUCE_SOURCE "${DEPENDENCY_CACHE}/juce")
endif()
if(NOT EXISTS "${JUCE_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE is missing: run tools/install-deps.sh first")
endif()

# The framework builds its helper tool in a build folder of its own, which stays with the
# copy it was made from: a build folder made before with another copy makes it again.
set(juce_tools "${CMAKE_BINARY_DIR}/juce/tools")
if(EXISTS "${juce_tools}/CMakeCache.txt")
    file(STRINGS "${juce_tools}/CMakeCache.txt" tools_source REGEX "^CMAKE_HOME_DIRECTORY:")
    if(NOT tools_source STREQUAL "CMAKE_HOME_DIRECTORY:INTERNAL=${JUCE_SOURCE}")
        file(REMOVE_RECURSE "${juce_tools}")
    endif()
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
