juce_add_gui_app(PluginManager
    PRODUCT_NAME "${INSTALLER_NAME}"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "${COMPANY_NAME}"
    BUNDLE_ID com.tovindrift.td-installer)

target_sources(PluginManager PRIVATE app/Main.cpp)
target_link_libraries(PluginManager PRIVATE PluginManagerCore project_warnings)
