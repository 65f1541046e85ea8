# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 toolchain.
# The posix thread model is the one GoogleTest and libstdc++'s <thread> need.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENDRIL_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${QUENDRIL_MINGW_PREFIX}-gcc-posix)
find_program(CMAKE_CXX_COMPILER NAMES ${QUENDRIL_MINGW_PREFIX}-g++-posix)
find_program(CMAKE_RC_COMPILER NAMES ${QUENDRIL_MINGW_PREFIX}-windres)

if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER OR NOT CMAKE_RC_COMPILER)
  message(FATAL_ERROR
    "MinGW-w64 (${QUENDRIL_MINGW_PREFIX}-g++-posix, -gcc-posix, -windres) not found. "
    "On Debian: apt-get install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUENDRIL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
