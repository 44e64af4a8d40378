# The Windows programs' resources: a manifest, a version and the icon, compiled in with windres.
# The icon is rendered from quelvane-icon.svg at build time with Debian's rsvg-convert and packed
# with icoutils' icotool.
enable_language(RC)

find_program(QUELVANE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QUELVANE_ICOTOOL icotool REQUIRED)

set(QUELVANE_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUELVANE_ICON_FILE ${CMAKE_BINARY_DIR}/resources/quelvane.ico)
set(_quelvane_icon_sizes 16 24 32 48)
set(_quelvane_icon_commands)
set(_quelvane_icon_pngs)
foreach(size ${_quelvane_icon_sizes} 256)
    set(png ${CMAKE_BINARY_DIR}/resources/quelvane-${size}.png)
    list(APPEND _quelvane_icon_commands
        COMMAND ${QUELVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QUELVANE_RESOURCES_DIR}/quelvane-icon.svg)
    if(size EQUAL 256)
        # The largest one stays PNG inside the icon, as Windows keeps it.
        list(APPEND _quelvane_icon_pngs -r ${png})
    else()
        list(APPEND _quelvane_icon_pngs ${png})
    endif()
endforeach()
add_custom_command(OUTPUT ${QUELVANE_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    ${_quelvane_icon_commands}
    COMMAND ${QUELVANE_ICOTOOL} -c -o ${QUELVANE_ICON_FILE} ${_quelvane_icon_pngs}
    DEPENDS ${QUELVANE_RESOURCES_DIR}/quelvane-icon.svg
    COMMENT "The programs' icon from quelvane-icon.svg"
    VERBATIM)
add_custom_target(quelvane_icon DEPENDS ${QUELVANE_ICON_FILE})

# Gives `target` (a program named NAME.exe) its manifest, version and icon; DESCRIPTION is the
# Spanish FileDescription that Explorer shows. Further .rc files may follow.
function(quelvane_windows_resources target NAME DESCRIPTION)
    string(REPLACE "." ";" parts "${PROJECT_VERSION}.0.0.0")
    list(SUBLIST parts 0 4 parts)
    string(JOIN "." QUELVANE_RESOURCE_VERSION4 ${parts})
    set(QUELVANE_RESOURCE_NAME ${NAME})
    set(QUELVANE_RESOURCE_DESCRIPTION ${DESCRIPTION})
    set(QUELVANE_RESOURCE_ICON ${QUELVANE_ICON_FILE})
    set(QUELVANE_RESOURCE_MANIFEST ${CMAKE_BINARY_DIR}/resources/${NAME}.manifest)
    configure_file(${QUELVANE_RESOURCES_DIR}/program.manifest.in ${QUELVANE_RESOURCE_MANIFEST} @ONLY)
    configure_file(${QUELVANE_RESOURCES_DIR}/program.rc.in ${CMAKE_BINARY_DIR}/resources/${NAME}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${NAME}.rc ${ARGN})
    # windres finds ResourceIds.h from the project's root, as the code does.
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_property(SOURCE ${CMAKE_BINARY_DIR}/resources/${NAME}.rc APPEND PROPERTY OBJECT_DEPENDS
        ${QUELVANE_ICON_FILE} ${QUELVANE_RESOURCE_MANIFEST} ${PROJECT_SOURCE_DIR}/app/win32/ResourceIds.h)
    add_dependencies(${target} quelvane_icon)
endfunction()
