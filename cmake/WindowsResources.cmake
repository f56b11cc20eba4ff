# The Windows resources of a program: its version, its manifest and, for the window programs, the
# icon. Compiled by windres (CMAKE_RC_COMPILER); does nothing on other systems.
#
#   varneth_windows_resources(TARGET DESCRIPTION "..." MANIFEST file [ICON file])
include_guard(GLOBAL)

function(varneth_windows_resources target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;MANIFEST;ICON" "")
    enable_language(RC)
    set(VARNETH_RC_NAME ${target})
    set(VARNETH_RC_FILE ${target}${CMAKE_EXECUTABLE_SUFFIX})
    set(VARNETH_RC_DESCRIPTION "${arg_DESCRIPTION}")
    set(VARNETH_RC_MANIFEST "${arg_MANIFEST}")
    # The name Qt's windows plugin looks for: its windows take this icon without further ado.
    set(VARNETH_RC_ICON "")
    if(arg_ICON)
        set(VARNETH_RC_ICON "IDI_ICON1 ICON \"${arg_ICON}\"")
    endif()
    set(major ${PROJECT_VERSION_MAJOR})
    foreach(part MINOR PATCH TWEAK)
        if("${PROJECT_VERSION_${part}}" STREQUAL "")
            set(PROJECT_VERSION_${part} 0)
        endif()
    endforeach()
    set(VARNETH_RC_VERSION
        "${major},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres does not see what the .rc names: a new icon or manifest rebuilds it all the same.
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${arg_MANIFEST} ${arg_ICON})
endfunction()
