# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# The -posix compilers: the win32 thread model has no std::mutex, which
# GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(lundrove_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${lundrove_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${lundrove_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${lundrove_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${lundrove_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained program: the C and C++ runtimes and winpthreads linked
# in, so no DLL but the system's stands beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The built programs (the tests among them) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/run.sh)
