cmake_minimum_required(VERSION 3.22)

# The Windows branches of the JUCE side (#if JUCE_WINDOWS), parsed and type-checked with the
# MinGW-w64 compiler against the framework's Windows declarations. JUCE 8 refuses MinGW and
# its headers lean on includes and integer sizes another compiler gives, so a copy of the
# modules without that refusal is parsed with the missing C headers included and
# -fpermissive: nothing is compiled to code or linked. A Windows build is still what proves
# these files; this catches a misspelt name, a wrong type or a missing include here.
set(modules "${OUT}/juce-mingw")
file(REMOVE_RECURSE "${modules}")
file(MAKE_DIRECTORY "${modules}")

foreach(module juce_core juce_events juce_graphics juce_data_structures juce_gui_basics)
    file(COPY "${JUCE_MODULES}/${module}" DESTINATION "${modules}")
endforeach()

set(platform_header "${modules}/juce_core/system/juce_TargetPlatform.h")
file(READ "${platform_header}" text)
string(REPLACE "#error \"MinGW is not supported. Please use an alternative compiler.\"" "" allowed "${text}")
if(allowed STREQUAL text)
    message(FATAL_ERROR "the framework's refusal of MinGW was not found in ${platform_header}")
endif()
file(WRITE "${platform_header}" "${allowed}")

set(flags -std=c++17 -fsyntax-only -fpermissive -w -include cstring -include cstdlib -include cwchar
    -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1 -DJUCE_WEB_BROWSER=0
    -DJUCE_MODULE_AVAILABLE_juce_core=1 -DJUCE_MODULE_AVAILABLE_juce_events=1
    -DJUCE_MODULE_AVAILABLE_juce_graphics=1 -DJUCE_MODULE_AVAILABLE_juce_gui_basics=1
    -I${SOURCE_DIR} -I${IDENTITY_DIR} -I${GENERATED_DIR} -I${BINARY_DATA_DIR} -I${modules})

# Every file with a Windows branch, and the Windows halves of install/.
set(sources app/Main.cpp app/Elevation.cpp app/CommandLineRunner.cpp app/CommandLine.cpp
    install/archive/Sha256_windows.cpp install/fs/ExtractedFile_windows.cpp install/fs/FailureReason_windows.cpp
    install/fs/FolderHandle_windows.cpp install/fs/LogFile_windows.cpp install/fs/PassLock_windows.cpp
    install/fs/RegularFileReader_windows.cpp install/fs/RemovalRule_windows.cpp install/item/ItemVerifier.cpp
    install/item/ItemVerifierFile_windows.cpp install/model/FormatFacts_windows.cpp
    install/scope/InstallScope_windows.cpp install/scope/SettingsFile_windows.cpp install/text/NativeName_windows.cpp
    main_screen/MainComponent.cpp panels/panel_scope.cpp)

set(failures "")
foreach(source IN LISTS sources)
    execute_process(COMMAND "${MINGW_CXX}" ${flags} "${SOURCE_DIR}/${source}"
        RESULT_VARIABLE parsed ERROR_VARIABLE errors OUTPUT_VARIABLE errors)
    if(NOT parsed EQUAL 0)
        string(APPEND failures "${source}:\n${errors}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "Windows branches that do not parse:\n${failures}")
endif()

list(LENGTH sources count)
message(STATUS "Windows branches: ${count} files parse against the framework's Windows declarations")
