# Outside libraries for the Windows cross build. Debian packages few libraries for MinGW: zlib
# is one; the header-only ones (fmt in header-only mode, nlohmann-json, toml++) are taken from the
# host's packages through a folder that holds only them, never the host's whole include folder;
# GoogleTest is built from the source that Debian's libgtest-dev ships. A package whose outside
# library is missing here is left out of this build (see tarvik_library).
find_package(Threads REQUIRED)
find_package(ZLIB)

set(outside ${CMAKE_BINARY_DIR}/outside/include)
file(MAKE_DIRECTORY ${outside})
foreach(header_dir fmt nlohmann toml++)
  if(IS_DIRECTORY /usr/include/${header_dir} AND NOT EXISTS ${outside}/${header_dir})
    file(CREATE_LINK /usr/include/${header_dir} ${outside}/${header_dir} SYMBOLIC)
  endif()
endforeach()

if(EXISTS ${outside}/fmt/format-inl.h)
  add_library(outside_fmt INTERFACE)
  target_include_directories(outside_fmt SYSTEM INTERFACE ${outside})
  target_compile_definitions(outside_fmt INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt ALIAS outside_fmt)
endif()
if(EXISTS ${outside}/nlohmann/json.hpp)
  add_library(outside_nlohmann INTERFACE)
  target_include_directories(outside_nlohmann SYSTEM INTERFACE ${outside})
  add_library(nlohmann_json::nlohmann_json ALIAS outside_nlohmann)
endif()
if(EXISTS ${outside}/toml++/toml.h)
  add_library(outside_toml INTERFACE)
  target_include_directories(outside_toml SYSTEM INTERFACE ${outside})
  add_library(PkgConfig::tomlplusplus ALIAS outside_toml)
endif()

if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()

# MinGW's runtime DLLs, beside the programs.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(EXISTS ${path})
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
endforeach()

set(TARVIK_NODE_MODULES ${CMAKE_SOURCE_DIR}/deps/npm/node_modules)
