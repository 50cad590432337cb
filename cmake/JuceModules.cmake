# The framework's modules, each compiled once: juce_core alone, which the installer's
# library (install/) is built on, and the window's modules on top of it. The application,
# the tests and the tools all share them.
add_library(juce_core_library STATIC)

# juce_core's sources are compiled here only, not again in each library that names it.
get_target_property(juce_core_sources juce_core INTERFACE_SOURCES)
target_sources(juce_core_library PRIVATE ${juce_core_sources})
set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES "")

target_link_libraries(juce_core_library
    PRIVATE
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags
        ZLIB::ZLIB)

target_compile_definitions(juce_core_library
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1  # the framework's timed message loop, which the tests pump
        JUCE_APPLICATION_NAME_STRING="${INSTALLER_NAME}"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# Users of the library see the module's headers and settings without compiling it again.
target_include_directories(juce_core_library INTERFACE $<TARGET_PROPERTY:juce_core_library,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_core_library INTERFACE $<TARGET_PROPERTY:juce_core_library,COMPILE_DEFINITIONS>)

add_library(juce_modules STATIC)

target_link_libraries(juce_modules
    PRIVATE
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        juce_core_library
        PNG::PNG
        JPEG::JPEG)

# Users of the library see the modules' headers and settings without compiling them again.
target_include_directories(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,INCLUDE_DIRECTORIES>)
target_compile_definitions(juce_modules INTERFACE $<TARGET_PROPERTY:juce_modules,COMPILE_DEFINITIONS>)

# The framework names the Windows libraries it needs with #pragma comment(lib), which only
# Microsoft's linker reads.
if(MINGW)
    target_link_libraries(juce_core_library PUBLIC
        advapi32 comctl32 comdlg32 d2d1 d3d11 dbghelp dcomp dwmapi dwrite dxgi dxguid gdi32 imm32 kernel32
        ole32 oleaut32 rpcrt4 sapi shell32 shlwapi user32 uuid version vfw32 wininet winmm ws2_32)
endif()
