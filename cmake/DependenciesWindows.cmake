# Outside libraries for the Windows cross build. Debian packages few libraries for MinGW: zlib
# is one. The others are built from source, once, by scripts/windows_outside.sh into
# build/windows/outside (`make windows` runs it first); each is taken here when its library file
# is there. The header-only ones (fmt in header-only mode, nlohmann-json, toml++, Asio) come from
# the host's packages through a folder that holds only them, never the host's whole include
# folder; GoogleTest is built from the source that Debian's libgtest-dev ships. A package whose
# outside library is missing is left out of this build (see tarvik_library).
find_package(Threads REQUIRED)
find_package(ZLIB)

set(prefix ${TARVIK_OUTSIDE})
# A library built later makes CMake look again (each leaves a stamp in this folder).
file(MAKE_DIRECTORY ${prefix}/stamps)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${prefix}/stamps)

# outside_library(<target> <library files, first to last on the link line> [LINK <more>]
#                 [DEFINES <definitions>]): an imported library of the built ones, when all its
# files are there.
function(outside_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;DEFINES")
  set(files "")
  foreach(name IN LISTS arg_UNPARSED_ARGUMENTS)
    if(NOT EXISTS ${prefix}/lib/lib${name}.a)
      return()
    endif()
    list(APPEND files ${prefix}/lib/lib${name}.a)
  endforeach()
  list(POP_FRONT files first)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${first})
  target_include_directories(${target} SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(${target} INTERFACE ${files} ${arg_LINK})
  if(arg_DEFINES)
    target_compile_definitions(${target} INTERFACE ${arg_DEFINES})
  endif()
endfunction()

# Static OpenSSL needs the system's sockets, certificate store and random source after it.
outside_library(OpenSSL::Crypto crypto LINK ws2_32 crypt32 bcrypt Threads::Threads)
outside_library(OpenSSL::SSL ssl LINK OpenSSL::Crypto)
outside_library(PNG::PNG png16 LINK ZLIB::ZLIB)
outside_library(outside_brotli brotlidec-static brotlicommon-static)
if(TARGET PNG::PNG AND TARGET outside_brotli)
  outside_library(Freetype::Freetype freetype LINK PNG::PNG ZLIB::ZLIB outside_brotli)
endif()
if(TARGET Freetype::Freetype)
  target_include_directories(Freetype::Freetype SYSTEM INTERFACE ${prefix}/include/freetype2)
  outside_library(PkgConfig::harfbuzz harfbuzz LINK Freetype::Freetype)
endif()
if(TARGET PkgConfig::harfbuzz)
  target_include_directories(PkgConfig::harfbuzz SYSTEM INTERFACE ${prefix}/include/harfbuzz)
endif()
outside_library(outside_ogg ogg)
if(TARGET outside_ogg)
  outside_library(PkgConfig::vorbisfile vorbisfile vorbis LINK outside_ogg)
  outside_library(PkgConfig::vorbisenc vorbisenc vorbis LINK outside_ogg)
endif()
outside_library(PkgConfig::utf8proc utf8proc DEFINES UTF8PROC_STATIC)
outside_library(SDL2::SDL2 SDL2 LINK m kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid
                advapi32 setupapi shell32)
if(TARGET SDL2::SDL2)
  target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${prefix}/include/SDL2)
  outside_library(outside_tiff tiff LINK ZLIB::ZLIB)
endif()
if(TARGET outside_tiff)
  outside_library(SDL2_image::SDL2_image SDL2_image LINK outside_tiff SDL2::SDL2)
endif()
outside_library(LibArchive::LibArchive archive_static LINK ZLIB::ZLIB DEFINES LIBARCHIVE_STATIC)
if(TARGET OpenSSL::SSL)
  outside_library(CURL::libcurl curl LINK OpenSSL::SSL ZLIB::ZLIB ws2_32 crypt32 bcrypt
                  DEFINES CURL_STATICLIB)
endif()

set(hosted ${CMAKE_BINARY_DIR}/hosted/include)
file(MAKE_DIRECTORY ${hosted})
foreach(header fmt nlohmann toml++ asio asio.hpp)
  if(EXISTS /usr/include/${header} AND NOT EXISTS ${hosted}/${header})
    file(CREATE_LINK /usr/include/${header} ${hosted}/${header} SYMBOLIC)
  endif()
endforeach()

if(EXISTS ${hosted}/fmt/format-inl.h)
  add_library(outside_fmt INTERFACE)
  target_include_directories(outside_fmt SYSTEM INTERFACE ${hosted})
  target_compile_definitions(outside_fmt INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt ALIAS outside_fmt)
endif()
if(EXISTS ${hosted}/nlohmann/json.hpp)
  add_library(outside_nlohmann INTERFACE)
  target_include_directories(outside_nlohmann SYSTEM INTERFACE ${hosted})
  add_library(nlohmann_json::nlohmann_json ALIAS outside_nlohmann)
endif()
if(EXISTS ${hosted}/toml++/toml.h)
  add_library(outside_toml INTERFACE)
  target_include_directories(outside_toml SYSTEM INTERFACE ${hosted})
  add_library(PkgConfig::tomlplusplus ALIAS outside_toml)
endif()
if(EXISTS ${hosted}/asio.hpp)
  add_library(outside_asio INTERFACE)
  target_include_directories(outside_asio SYSTEM INTERFACE ${hosted})
  target_compile_definitions(outside_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED _WIN32_WINNT=0x0A00)
  target_link_libraries(outside_asio INTERFACE Threads::Threads ws2_32 mswsock)
  add_library(outside::asio ALIAS outside_asio)
endif()
# cpp-httplib's single header, compiled by whichever of our files include it; with TLS through
# OpenSSL, as Debian's build has it.
if(EXISTS ${prefix}/include/httplib.h AND TARGET OpenSSL::SSL)
  add_library(outside_httplib INTERFACE)
  target_include_directories(outside_httplib SYSTEM INTERFACE ${prefix}/include)
  target_compile_definitions(outside_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT)
  target_link_libraries(outside_httplib INTERFACE OpenSSL::SSL ZLIB::ZLIB Threads::Threads ws2_32)
  add_library(outside::httplib ALIAS outside_httplib)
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

# The openssl program that the TLS tests talk to, beside them.
if(EXISTS ${prefix}/bin/openssl.exe)
  file(COPY ${prefix}/bin/openssl.exe DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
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
# The typefaces carried inside the program, as on Linux.
find_file(TARVIK_INTER_FONT Inter.var.ttf PATHS /usr/share/fonts/truetype/inter-vf
          /usr/share/fonts/opentype/inter NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(TARVIK_INTER_FONT)
  get_filename_component(TARVIK_INTER_DIR ${TARVIK_INTER_FONT} DIRECTORY)
endif()
set(TARVIK_CINZEL_DIR ${TARVIK_NODE_MODULES}/@fontsource-variable/cinzel/files)
