# Cross-compiles for Windows x86-64 with MinGW-w64 (Debian's mingw-w64; `scripts/deps.sh windows`
# installs it). The posix thread model is the one whose libstdc++ has std::thread, std::jthread
# and std::stop_token. The C++ runtime stays a DLL (GCC 12's static libstdc++ clashes with C++23's
# inline type_info comparison); the build copies its DLLs beside the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARVIK_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TARVIK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVIK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVIK_MINGW}-windres)

# Debian's MinGW packages (zlib), and the outside libraries that scripts/windows_outside.sh builds
# from source; the same file serves those builds.
get_filename_component(TARVIK_OUTSIDE ${CMAKE_CURRENT_LIST_DIR}/../build/windows/outside ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${TARVIK_MINGW} ${TARVIK_OUTSIDE})
# Everything links statically but the C++ runtime, zlib included.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine when it is installed, and so do the configure-time checks of the outside
# libraries that run what they compile, through scripts/wine_run.sh (it starts Wine's server apart
# from any test's output). Wine keeps its own Windows (its prefix) in the build folder, apart from
# the user's and from other checkouts' builds.
find_program(TARVIK_WINE NAMES wine64 wine)
get_filename_component(TARVIK_WINE_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build/windows/wine ABSOLUTE)
get_filename_component(TARVIK_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_run.sh ABSOLUTE)
if(TARVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${TARVIK_WINE_PREFIX}
                                    TARVIK_WINE=${TARVIK_WINE} ${TARVIK_WINE_RUN})
endif()
