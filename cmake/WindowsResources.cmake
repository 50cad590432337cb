# The Windows executable carries its own manifest (the caller's rights, Common
# Controls 6), version block and icons. JUCE's generated resource script includes
# ours in place of its own.
set(WINDOWS_RESOURCE_DIR "${PROJECT_SOURCE_DIR}/app/windows")

if(WIN32)
    target_include_directories(PluginManager PRIVATE "${WINDOWS_RESOURCE_SCRIPT_DIR}" "${WINDOWS_RESOURCE_DIR}"
                                                     "${GENERATED_RESOURCE_DIR}")
    target_compile_definitions(PluginManager PRIVATE "JUCE_USER_DEFINED_RC_FILE=\"${INSTALLER_NAME}.rc\"")
    add_dependencies(PluginManager PluginManagerResources)
    # The resource script names the icon that the build writes.
    add_dependencies(PluginManager_rc_lib PluginManagerIcon)

    if(MSVC)
        target_link_options(PluginManager PRIVATE /MANIFEST:NO)
    endif()

    if(MINGW)
        # windres hands its definitions to the preprocessor through a shell, which takes
        # away one level of quotes: the script's name is quoted twice.
        set_source_files_properties("${CMAKE_BINARY_DIR}/PluginManager_artefacts/JuceLibraryCode/PluginManager_resources.rc"
            PROPERTIES COMPILE_DEFINITIONS "JUCE_USER_DEFINED_RC_FILE=\\\"${INSTALLER_NAME}.rc\\\"")
    endif()
endif()
