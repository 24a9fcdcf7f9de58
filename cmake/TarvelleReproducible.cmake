# What makes two builds of one commit give the same program wherever the
# source and build folders are and whenever they are built. The times the
# packages carry are SOURCE_DATE_EPOCH, the commit's time, which the Makefile
# sets (packaging/source-date-epoch.sh): the packaging strip writes it into
# each PE header.
include_guard(GLOBAL)

# The options of every qt_add_resources: rcc's first format, which has no
# time for each file. Later formats carry the file's time or, where set,
# SOURCE_DATE_EPOCH, read only when rcc runs; a build folder that made its
# resources at an earlier commit would keep that commit's time in them.
set(TARVELLE_RESOURCE_OPTIONS --format-version 1)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The debug information and __FILE__ name each file by its path below the
    # project ("./ui/form1.cpp"), and the build folder, whatever its name and
    # place, as ./build, so the GNU build id, which hashes the program with its
    # debug information, is the same too. A debugger started in the project's
    # folder finds the sources. GCC tries the map given last first.
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=./build")
endif()

if(WIN32)
    # No time of the link in the PE header (0); the strip when packaging then
    # writes SOURCE_DATE_EPOCH there.
    add_link_options(LINKER:--no-insert-timestamp)
endif()
