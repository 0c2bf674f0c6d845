# Outside libraries, all from the system's packages (scripts/deps.sh installs them).
if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(DependenciesWindows)
  return()
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
find_package(LibArchive REQUIRED)
find_package(Freetype REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
if(TARVIK_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(harfbuzz REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(vorbisfile REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(vorbisenc REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)  # tests make their own sounds
pkg_check_modules(utf8proc REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(tomlplusplus REQUIRED IMPORTED_TARGET tomlplusplus)
if(UNIX AND NOT APPLE)
  pkg_check_modules(seccomp REQUIRED IMPORTED_TARGET libseccomp)
  pkg_check_modules(libsecret REQUIRED IMPORTED_TARGET libsecret-1)
endif()

# Header-only libraries.
find_path(ASIO_INCLUDE asio.hpp REQUIRED)
add_library(outside_asio INTERFACE)
target_include_directories(outside_asio SYSTEM INTERFACE ${ASIO_INCLUDE})
target_compile_definitions(outside_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(outside_asio INTERFACE Threads::Threads)
add_library(outside::asio ALIAS outside_asio)

# Debian builds cpp-httplib as a shared library with its own feature switches: take them from
# its pkg-config file, so that our view of its classes matches the compiled one.
pkg_check_modules(cpphttplib REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(outside_httplib INTERFACE)
target_link_libraries(outside_httplib INTERFACE PkgConfig::cpphttplib Threads::Threads)
add_library(outside::httplib ALIAS outside_httplib)

# Packages from npm (deps/npm), laid out by npm ci.
set(TARVIK_NODE_MODULES ${CMAKE_SOURCE_DIR}/deps/npm/node_modules)

# The typefaces carried inside the program: the text face from the system's package, the
# display face from npm.
find_file(TARVIK_INTER_FONT Inter.var.ttf PATHS /usr/share/fonts/truetype/inter-vf
          /usr/share/fonts/opentype/inter NO_DEFAULT_PATH REQUIRED)
get_filename_component(TARVIK_INTER_DIR ${TARVIK_INTER_FONT} DIRECTORY)
set(TARVIK_CINZEL_DIR ${TARVIK_NODE_MODULES}/@fontsource-variable/cinzel/files)
