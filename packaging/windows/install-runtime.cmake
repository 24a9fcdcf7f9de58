# Run at install time: copies the DLLs that the program and its plugins import,
# followed from DLL to DLL, from the folders of Qt and MinGW into the install
# folder; a DLL found in none of them is Windows' own. Stripped when the
# install strips (cpack does), as the program is.
#
# Set before including: TARVELLE_BINARIES (the program and the installed
# plugins), TARVELLE_PLUGINS, TARVELLE_DLL_DIRS, TARVELLE_OBJDUMP, TARVELLE_STRIP.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
set(pending ${TARVELLE_BINARIES})
set(seen "")
set(dlls "")
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND ${TARVELLE_OBJDUMP} -p ${binary}
        OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${key})
        foreach(dir IN LISTS TARVELLE_DLL_DIRS)
            if(EXISTS ${dir}/${name})
                list(APPEND dlls ${dir}/${name})
                list(APPEND pending ${dir}/${name})
                break()
            endif()
        endforeach()
    endforeach()
endwhile()

file(INSTALL ${dlls} DESTINATION "${CMAKE_INSTALL_PREFIX}")
if(CMAKE_INSTALL_DO_STRIP)
    set(stripped ${TARVELLE_PLUGINS})
    foreach(dll IN LISTS dlls)
        get_filename_component(name ${dll} NAME)
        list(APPEND stripped "${CMAKE_INSTALL_PREFIX}/${name}")
    endforeach()
    execute_process(COMMAND ${TARVELLE_STRIP} --strip-all ${stripped} COMMAND_ERROR_IS_FATAL ANY)
endif()
