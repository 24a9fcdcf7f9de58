# Run at install time: copies the DLLs that the program and its plugins
# import, followed from DLL to DLL by file(GET_RUNTIME_DEPENDENCIES), from the
# folders of Qt and MinGW into the install folder; a DLL found in none of them
# is Windows' own. Stripped when the install strips (cpack does), as the
# program is; strip writes SOURCE_DATE_EPOCH into each PE header.
#
# CMake takes each imported name in lower case, as Windows' file systems
# ignore case, and looks for that file: on Linux it would not find Qt6Core.dll.
# So it looks in a folder of links by lower-case names instead
# (qt6core.dll -> .../bin/Qt6Core.dll), and each DLL found is installed from
# the link's target, under its own name.
#
# Set before including: TARVELLE_PROGRAM, TARVELLE_PLUGINS (as installed),
# TARVELLE_DLL_DIRS, TARVELLE_LINK_FOLDER, TARVELLE_OBJDUMP, TARVELLE_STRIP.
file(REMOVE_RECURSE ${TARVELLE_LINK_FOLDER})
file(MAKE_DIRECTORY ${TARVELLE_LINK_FOLDER})
foreach(dir IN LISTS TARVELLE_DLL_DIRS)
    file(GLOB dir_dlls LIST_DIRECTORIES false ${dir}/*.dll)
    foreach(dll IN LISTS dir_dlls)
        get_filename_component(name ${dll} NAME)
        string(TOLOWER ${name} link)
        # The first folder that has a DLL of that name gives it, as before.
        if(NOT EXISTS ${TARVELLE_LINK_FOLDER}/${link})
            file(CREATE_LINK ${dll} ${TARVELLE_LINK_FOLDER}/${link} SYMBOLIC)
        endif()
    endforeach()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${TARVELLE_OBJDUMP})
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${TARVELLE_PROGRAM}
    MODULES ${TARVELLE_PLUGINS}
    DIRECTORIES ${TARVELLE_LINK_FOLDER}
    RESOLVED_DEPENDENCIES_VAR links
    UNRESOLVED_DEPENDENCIES_VAR windows_own)

set(dlls "")
foreach(link IN LISTS links)
    file(REAL_PATH ${link} dll)
    list(APPEND dlls ${dll})
endforeach()
file(INSTALL ${dlls} DESTINATION "${CMAKE_INSTALL_PREFIX}")
if(CMAKE_INSTALL_DO_STRIP)
    set(stripped ${TARVELLE_PLUGINS})
    foreach(dll IN LISTS dlls)
        get_filename_component(name ${dll} NAME)
        list(APPEND stripped "${CMAKE_INSTALL_PREFIX}/${name}")
    endforeach()
    execute_process(COMMAND ${TARVELLE_STRIP} --strip-all ${stripped} COMMAND_ERROR_IS_FATAL ANY)
endif()
