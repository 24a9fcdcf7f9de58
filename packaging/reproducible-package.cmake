# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS). The
# archive is made again from the same staged folder, so that one commit gives
# the same bytes in any folder at any time: the entries in name order, each
# with the time SOURCE_DATE_EPOCH, owned by root (0:0), with mode 755 or 644
# (directories and programs, other files), and no other attribute; the gzip
# header without name and time. A zip is checked to hold every DLL its
# program and plugins need (windows/check-zip-dlls.cmake) and removed if not.
# Then SHA256SUMS, beside the package, gets the package's line, as
# `sha256sum -c SHA256SUMS` reads it, and loses those of packages no longer
# there.
set(TARVELLE_SOURCE_FOLDER ${CPACK_TARVELLE_SOURCE_FOLDER})
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/windows/check-zip-dlls.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})
# The same order of names and the same words from every tool, in any language:
# each runs in the C locale. CMake's own work keeps the caller's, since its
# archive code reads the locale at each call and, in the C locale, extracts
# nothing into a folder whose path has an accent.
set(c_locale ${CMAKE_COMMAND} -E env LC_ALL=C)

# The staged folder is the one folder the archive holds.
get_filename_component(folder ${CPACK_TEMPORARY_DIRECTORY} NAME)
set(staging ${CPACK_TOPLEVEL_DIRECTORY})
set(modes u=rwX,go=rX)
set(sums ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)

# SHA256SUMS anew: the lines of the other packages still in the folder, and
# NAME's with HASH, or none without it.
function(write_sums name hash)
    set(lines "")
    if(EXISTS ${sums})
        file(STRINGS ${sums} earlier)
        foreach(line IN LISTS earlier)
            string(REGEX REPLACE "^[0-9a-f]+  " "" earlier_name "${line}")
            if(NOT earlier_name STREQUAL name AND EXISTS ${CPACK_PACKAGE_DIRECTORY}/${earlier_name})
                list(APPEND lines "${line}")
            endif()
        endforeach()
    endif()
    if(hash)
        list(APPEND lines "${hash}  ${name}")
    endif()
    list(SORT lines)
    list(JOIN lines "\n" text)
    if(lines)
        file(WRITE ${sums} "${text}\n")
    else()
        file(REMOVE ${sums})
    endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${package} NAME)
    file(REMOVE ${package})
    if(package MATCHES "\\.tar\\.gz$")
        execute_process(
            COMMAND ${c_locale} tar --create --file=- --format=gnu --sort=name --mtime=@${epoch}
                --owner=0 --group=0 --numeric-owner --mode=${modes} -- ${folder}
            COMMAND ${c_locale} gzip -9 --no-name
            WORKING_DIRECTORY ${staging} OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
    elseif(package MATCHES "\\.zip$")
        # zip takes times and modes from the files, and the times as local
        # times: the staged copy is set first, and read in UTC.
        execute_process(COMMAND ${c_locale} chmod -R ${modes} -- ${folder}
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${c_locale} find ${folder} -exec touch --no-dereference --date=@${epoch} {} +
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND ${c_locale} find ${folder}
            COMMAND ${c_locale} sort
            COMMAND ${c_locale} TZ=UTC zip -q -9 -X -@ ${package}
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
        # No zip, and no earlier one of that name, if its program could not start.
        tarvelle_check_zip_dlls(${package} ${CPACK_TARVELLE_OBJDUMP} wrong)
        if(wrong)
            file(REMOVE ${package} ${CPACK_PACKAGE_DIRECTORY}/${name})
            write_sums(${name} "")
            message(FATAL_ERROR "${wrong}\nNo zip is made: its program would not start.")
        endif()
    else()
        message(FATAL_ERROR "no reproducible form for the package ${package}")
    endif()

    file(SHA256 ${package} hash)
    write_sums(${name} ${hash})
endforeach()
