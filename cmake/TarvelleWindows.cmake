# What a build for Windows adds: the folders of the run-time DLLs, running the
# tests under Wine when cross-compiling, and the program's own resources.
include_guard(GLOBAL)

# Qt's DLLs and plugins, and the MinGW run-time (libstdc++, libgcc_s, winpthread).
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(TARVELLE_QT_BIN_DIR "${qt_core_dll}" DIRECTORY)
get_filename_component(TARVELLE_QT_PLUGIN_DIR "${TARVELLE_QT_BIN_DIR}/../plugins" ABSOLUTE)
set(TARVELLE_WINDOWS_DLL_DIRS ${TARVELLE_QT_BIN_DIR})
foreach(runtime_dll libstdc++-6.dll libwinpthread-1.dll)
    # The compiler's answer, in the C locale as every tool whose words a build step reads.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_dll}
        OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${runtime_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime_dll} is")
    endif()
    get_filename_component(runtime_path "${runtime_path}" REALPATH)
    get_filename_component(runtime_dir "${runtime_path}" DIRECTORY)
    list(APPEND TARVELLE_WINDOWS_DLL_DIRS ${runtime_dir})
endforeach()

# MinGW's linker lays out a program's import table in the order of the
# import libraries' paths, so where Qt lies would decide the order of the DLLs
# in it, and the program's bytes with it (a Qt under /home comes before the
# system's under /usr, one under /var after). Qt's import libraries are linked
# through links in the build folder instead: their paths, relative there, sort
# after the system's wherever Qt is.
foreach(qt_module Core Gui Widgets)
    get_target_property(import_library Qt6::${qt_module} IMPORTED_IMPLIB_RELEASE)
    if(import_library)
        get_filename_component(import_name "${import_library}" NAME)
        set(import_link "${CMAKE_BINARY_DIR}/qt-import-libraries/${import_name}")
        file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/qt-import-libraries")
        file(CREATE_LINK "${import_library}" "${import_link}" SYMBOLIC COPY_ON_ERROR)
        set_target_properties(Qt6::${qt_module} PROPERTIES IMPORTED_IMPLIB_RELEASE "${import_link}")
    endif()
endforeach()

# On Linux the Windows programs run under Wine, in a prefix of the build's own,
# with the DLLs found where they were built or installed.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(TARVELLE_WINE wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(TARVELLE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(wine_dll_path "")
    foreach(dir IN LISTS TARVELLE_WINDOWS_DLL_DIRS)
        string(REPLACE "/" "\\" dir "Z:${dir}")
        list(APPEND wine_dll_path "${dir}")
    endforeach()
    list(JOIN wine_dll_path ";" TARVELLE_WINE_DLL_PATH)
    configure_file(${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh.in
        ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY FILE_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()

# A path as the Windows programs of this build see it: on Linux, through
# Wine's Z: drive, which a program that changes its working directory keeps.
function(tarvelle_windows_path output path)
    if(CMAKE_CROSSCOMPILING)
        set(path "Z:${path}")
    endif()
    set(${output} "${path}" PARENT_SCOPE)
endfunction()

# A window program as Windows users expect it: no console, and the icon and
# version information Explorer shows, made from the icon's PNGs at build time.
function(tarvelle_windows_program target)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    find_program(TARVELLE_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(icons ${PROJECT_SOURCE_DIR}/ui/icons)
    set(ico ${CMAKE_CURRENT_BINARY_DIR}/tarvelle-loader.ico)
    set(small_pngs "")
    foreach(size 16 24 32 48 64 128)
        list(APPEND small_pngs ${icons}/tarvelle-loader-${size}.png)
    endforeach()
    # The 256-pixel picture stays a PNG inside the icon, as Windows keeps large ones.
    add_custom_command(OUTPUT ${ico}
        COMMAND ${TARVELLE_ICOTOOL} --create --output=${ico} ${small_pngs}
            --raw=${icons}/tarvelle-loader-256.png
        DEPENDS ${small_pngs} ${icons}/tarvelle-loader-256.png
        COMMENT "Making tarvelle-loader.ico"
        VERBATIM)
    set(TARVELLE_ICON_FILE ${ico})
    set(TARVELLE_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/tarvelle-loader.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/ui/tarvelle-loader.manifest.in ${TARVELLE_MANIFEST_FILE} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/ui/tarvelle-loader.rc.in
        ${CMAKE_CURRENT_BINARY_DIR}/tarvelle-loader.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarvelle-loader.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tarvelle-loader.rc PROPERTIES
        OBJECT_DEPENDS "${ico};${TARVELLE_MANIFEST_FILE}")
endfunction()
