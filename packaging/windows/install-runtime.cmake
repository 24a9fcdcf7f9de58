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
# the link's target, under its own name. CMake 3.27 and later (Debian 13's
# 3.31) then name the file found by the imported name's own case and read
# that one (dll-links/Qt6Core.dll): the folder links each DLL by its own name
# as well, or objdump is run on a file that is not there.
#
# Set before including: TARVELLE_PROGRAM, TARVELLE_PLUGINS (as installed),
# TARVELLE_DLL_DIRS, TARVELLE_LINK_FOLDER, TARVELLE_OBJDUMP, TARVELLE_STRIP.
#
# The links are made below TARVELLE_LINK_FOLDER in a folder of this install's
# own, named after its destination, and removed after: two installs at once
# (cpack runs of the packaging tests, make release) each keep their own.
string(SHA256 destination_hash "${CMAKE_INSTALL_PREFIX}")
string(SUBSTRING ${destination_hash} 0 16 destination_hash)
set(link_folder ${TARVELLE_LINK_FOLDER}/${destination_hash})
file(REMOVE_RECURSE ${link_folder})
file(MAKE_DIRECTORY ${link_folder})
foreach(dir IN LISTS TARVELLE_DLL_DIRS)
    file(GLOB dir_dlls LIST_DIRECTORIES false ${dir}/*.dll)
    foreach(dll IN LISTS dir_dlls)
        get_filename_component(name ${dll} NAME)
        string(TOLOWER ${name} lower_name)
        # The first folder that has a DLL of that name gives it, as before.
        if(NOT EXISTS ${link_folder}/${lower_name})
            file(CREATE_LINK ${dll} ${link_folder}/${lower_name} SYMBOLIC)
            if(NOT name STREQUAL lower_name)
                file(CREATE_LINK ${dll} ${link_folder}/${name} SYMBOLIC)
            endif()
        endif()
    endforeach()
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${TARVELLE_OBJDUMP})
# CMake reads objdump's "DLL Name:" lines, which binutils translates ("Nom
# DLL:" in French): in another language it would find no DLL at all.
set(caller_lc_all "$ENV{LC_ALL}")
set(ENV{LC_ALL} C)
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${TARVELLE_PROGRAM}
    MODULES ${TARVELLE_PLUGINS}
    DIRECTORIES ${link_folder}
    RESOLVED_DEPENDENCIES_VAR links
    UNRESOLVED_DEPENDENCIES_VAR windows_own)
if(caller_lc_all STREQUAL "")
    unset(ENV{LC_ALL})
else()
    set(ENV{LC_ALL} "${caller_lc_all}")
endif()

set(dlls "")
foreach(link IN LISTS links)
    file(REAL_PATH ${link} dll)
    list(APPEND dlls ${dll})
endforeach()
file(REMOVE_RECURSE ${link_folder})
file(INSTALL ${dlls} DESTINATION "${CMAKE_INSTALL_PREFIX}")
if(CMAKE_INSTALL_DO_STRIP)
    set(stripped ${TARVELLE_PLUGINS})
    foreach(dll IN LISTS dlls)
        get_filename_component(name ${dll} NAME)
        list(APPEND stripped "${CMAKE_INSTALL_PREFIX}/${name}")
    endforeach()
    execute_process(COMMAND ${TARVELLE_STRIP} --strip-all ${stripped} COMMAND_ERROR_IS_FATAL ANY)
endif()
