# The installer's library (install/) is built in layers, one folder and one library each,
# on juce_core alone. A layer includes only its own folder and the layers it names after
# MAY_INCLUDE (and "platform", the system's own calls), which it links; nothing of the
# window. The install_layers test holds every include in install/ to these names.
#
#   add_install_layer(<folder> SOURCES ... [POSIX ...] [WINDOWS ...] [MAY_INCLUDE <layer>...])
#
# POSIX and WINDOWS name the platform halves of a unit, of which CMake builds one.
function(add_install_layer layer)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;POSIX;WINDOWS;MAY_INCLUDE")
    set(target install_${layer})

    add_library(${target} STATIC ${arg_SOURCES})

    if(WIN32)
        target_sources(${target} PRIVATE ${arg_WINDOWS})
    else()
        target_sources(${target} PRIVATE ${arg_POSIX})
    endif()

    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC juce_core_library PRIVATE project_warnings)

    foreach(lower IN LISTS arg_MAY_INCLUDE)
        if(lower STREQUAL "platform")
            target_link_libraries(${target} PUBLIC PluginManagerPlatform)
        else()
            target_link_libraries(${target} PUBLIC install_${lower})
        endif()
    endforeach()

    string(REPLACE ";" "," allowed "${arg_MAY_INCLUDE}")
    set_property(GLOBAL APPEND PROPERTY INSTALL_LAYER_RULES "${layer}=${allowed}")
endfunction()
