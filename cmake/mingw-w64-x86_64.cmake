# Cross-compiling for Windows x86-64 with Debian's MinGW-w64. The -posix
# compilers: their thread model gives std::mutex and std::thread, which
# GoogleTest and Qt need and the win32 model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVELLE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVELLE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVELLE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVELLE_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TARVELLE_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARVELLE_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${TARVELLE_MINGW_TRIPLET}-strip CACHE FILEPATH "")

# Libraries and headers only from the MinGW sysroot and the prefixes given
# (the Windows Qt, GoogleTest); programs such as moc come from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TARVELLE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
