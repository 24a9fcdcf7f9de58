# Included by the install script and by cpack: sets SOURCE_DATE_EPOCH for this
# run and the tools it starts (strip writes it into each PE header), unless the
# caller has set it, from source-date-epoch.sh for TARVELLE_SOURCE_FOLDER.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.sh ${TARVELLE_SOURCE_FOLDER}
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()
