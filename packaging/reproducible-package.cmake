# Run by cpack once it has made the package (CPACK_POST_BUILD_SCRIPTS). The
# archive is made again from the same staged folder, so that one commit gives
# the same bytes in any folder at any time: the entries in name order, each
# with the time SOURCE_DATE_EPOCH, owned by root (0:0), with mode 755 or 644
# (directories and programs, other files), and no other attribute; the gzip
# header without name and time. Then SHA256SUMS, beside the package, gets
# the package's line, as `sha256sum -c SHA256SUMS` reads it.
set(TARVELLE_SOURCE_FOLDER ${CPACK_TARVELLE_SOURCE_FOLDER})
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})

# The staged folder is the one folder the archive holds.
get_filename_component(folder ${CPACK_TEMPORARY_DIRECTORY} NAME)
set(staging ${CPACK_TOPLEVEL_DIRECTORY})
set(modes u=rwX,go=rX)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${package})
    if(package MATCHES "\\.tar\\.gz$")
        execute_process(
            COMMAND tar --create --file=- --format=gnu --sort=name --mtime=@${epoch}
                --owner=0 --group=0 --numeric-owner --mode=${modes} -- ${folder}
            COMMAND gzip -9 --no-name
            WORKING_DIRECTORY ${staging} OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
    elseif(package MATCHES "\\.zip$")
        # zip takes times and modes from the files, and the times as local
        # times: the staged copy is set first, and read in UTC.
        execute_process(COMMAND chmod -R ${modes} -- ${folder}
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND find ${folder} -exec touch --no-dereference --date=@${epoch} {} +
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND find ${folder}
            COMMAND env LC_ALL=C sort
            COMMAND env TZ=UTC zip -q -9 -X -@ ${package}
            WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
    else()
        message(FATAL_ERROR "no reproducible form for the package ${package}")
    endif()

    get_filename_component(name ${package} NAME)
    file(SHA256 ${package} hash)
    set(sums ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
    set(lines "")
    if(EXISTS ${sums})
        file(STRINGS ${sums} lines)
        list(FILTER lines EXCLUDE REGEX "^[0-9a-f]+  ${name}$")
    endif()
    list(APPEND lines "${hash}  ${name}")
    list(SORT lines)
    list(JOIN lines "\n" text)
    file(WRITE ${sums} "${text}\n")
endforeach()
