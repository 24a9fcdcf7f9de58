# Checks a Windows zip before its sum is written: every DLL that its program,
# its DLLs and its plugins import is in the program's folder in the zip
# (where Windows looks first, for the plugins' imports too) or is one of
# Windows' own (windows-dlls.txt), so that a zip whose program cannot start is
# never made. A binary of which objdump lists no import at all counts as a
# failure too: every program and DLL imports something, so that means
# objdump's words went unread.
#
# tarvelle_check_zip_dlls(ZIP OBJDUMP RESULT_VARIABLE) sets the variable to
# what is wrong, or to nothing.
set(TARVELLE_WINDOWS_OWN_DLLS ${CMAKE_CURRENT_LIST_DIR}/windows-dlls.txt)

function(tarvelle_check_zip_dlls zip objdump result_variable)
    file(STRINGS ${TARVELLE_WINDOWS_OWN_DLLS} windows_own REGEX "^[^#]")
    get_filename_component(zip_name ${zip} NAME)
    set(unpacked ${zip}.dll-check)
    file(REMOVE_RECURSE ${unpacked})
    file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
    set(wrong "")

    file(GLOB programs LIST_DIRECTORIES false ${unpacked}/*/*.exe)
    list(LENGTH programs program_count)
    if(NOT program_count EQUAL 1)
        set(wrong "${zip_name} holds ${program_count} programs in its folder, not one")
        set(programs "")
    endif()
    if(programs)
        get_filename_component(folder ${programs} DIRECTORY)
        file(GLOB shipped RELATIVE ${folder} LIST_DIRECTORIES false ${folder}/*.dll)
        list(TRANSFORM shipped TOLOWER)
        file(GLOB_RECURSE binaries LIST_DIRECTORIES false ${folder}/*.exe ${folder}/*.dll)
    endif()
    set(missing "")
    foreach(binary IN LISTS binaries)
        file(RELATIVE_PATH shown ${folder} ${binary})
        # objdump's words are translated in other languages ("Nom DLL:" in
        # French): it runs in the C locale.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${objdump} -p ${binary}
            OUTPUT_VARIABLE headers RESULT_VARIABLE status ERROR_VARIABLE errors)
        string(REGEX MATCHALL "\tDLL Name: [^\r\n]+" imports "${headers}")
        if(NOT status EQUAL 0)
            list(APPEND wrong "${objdump} -p failed on ${shown}: ${errors}")
        elseif(NOT imports)
            list(APPEND wrong "objdump lists no DLL that ${shown} imports")
        endif()
        foreach(import IN LISTS imports)
            string(REGEX REPLACE "^\tDLL Name: " "" dll "${import}")
            string(TOLOWER "${dll}" dll_lower)
            if(NOT dll_lower IN_LIST shipped AND NOT dll_lower IN_LIST windows_own
                AND NOT dll_lower MATCHES "^(api|ext)-ms-win-")
                if(NOT dll_lower IN_LIST missing)
                    list(APPEND missing ${dll_lower})
                    set(name_${dll_lower} ${dll})
                endif()
                list(APPEND importers_${dll_lower} ${shown})
            endif()
        endforeach()
    endforeach()
    file(REMOVE_RECURSE ${unpacked})

    if(missing)
        set(missing_lines "")
        foreach(dll IN LISTS missing)
            list(JOIN importers_${dll} ", " importers)
            list(APPEND missing_lines "${name_${dll}}, imported by ${importers}")
        endforeach()
        list(JOIN missing_lines "\n  " missing_lines)
        list(APPEND wrong
            "${zip_name} lacks DLLs that its program and plugins import and Windows does not have:\n  ${missing_lines}")
    endif()
    list(JOIN wrong "\n" wrong)
    set(${result_variable} "${wrong}" PARENT_SCOPE)
endfunction()
