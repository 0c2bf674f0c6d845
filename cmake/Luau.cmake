# Luau is compiled from the sources of the locked crate in deps/luau, which cargo fetches into its
# own registry. Errors unwind as C++ exceptions (LUA_USE_LONGJMP stays 0), so the sanitizers and
# the fuzzers see through the VM as through our own code.
option(TARVIK_LUAU_UNITY "Compile Luau in unity batches" ON)
set(luau_manifest ${CMAKE_SOURCE_DIR}/deps/luau/Cargo.toml)
find_program(CARGO cargo HINTS $ENV{HOME}/.cargo/bin REQUIRED)
execute_process(
  COMMAND ${CARGO} metadata --format-version 1 --locked --offline --manifest-path ${luau_manifest}
  OUTPUT_VARIABLE luau_metadata RESULT_VARIABLE luau_result ERROR_QUIET)
if(NOT luau_result EQUAL 0)
  execute_process(COMMAND ${CARGO} fetch --locked --manifest-path ${luau_manifest} RESULT_VARIABLE fetched)
  execute_process(
    COMMAND ${CARGO} metadata --format-version 1 --locked --offline --manifest-path ${luau_manifest}
    OUTPUT_VARIABLE luau_metadata RESULT_VARIABLE luau_result)
  if(NOT luau_result EQUAL 0)
    message(FATAL_ERROR "Luau: cargo could not fetch the locked sources of ${luau_manifest}")
  endif()
endif()
string(JSON package_count LENGTH "${luau_metadata}" packages)
math(EXPR last "${package_count} - 1")
foreach(i RANGE ${last})
  string(JSON package_name GET "${luau_metadata}" packages ${i} name)
  if(package_name STREQUAL "luau0-src")
    string(JSON package_manifest GET "${luau_metadata}" packages ${i} manifest_path)
    get_filename_component(LUAU_ROOT ${package_manifest} DIRECTORY)
    set(LUAU_ROOT ${LUAU_ROOT}/luau)
  endif()
endforeach()
if(NOT EXISTS ${LUAU_ROOT}/VM/include/lua.h)
  message(FATAL_ERROR "Luau: no sources found in the cargo registry")
endif()
set(LUAU_ROOT ${LUAU_ROOT} CACHE INTERNAL "")

function(luau_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS")
  file(GLOB sources ${LUAU_ROOT}/${name}/src/*.cpp)
  # Built only for the programs that link it.
  add_library(luau_${name} STATIC EXCLUDE_FROM_ALL ${sources})
  target_include_directories(luau_${name} SYSTEM PUBLIC ${LUAU_ROOT}/${name}/include)
  target_include_directories(luau_${name} PRIVATE ${LUAU_ROOT}/${name}/src)
  target_compile_options(luau_${name} PRIVATE -w)
  if(TARVIK_SANITIZE OR TARVIK_FUZZ)
    # Unoptimised under the sanitizers, the interpreter's frame is so large that the nesting Luau
    # itself allows (about 200 C calls) overflows the stack; -O1 keeps the checks and fits.
    target_compile_options(luau_${name} PRIVATE -O1)
    # The VM turns a number into an integer by a plain cast and then checks that it round-trips
    # (a table key of 1e300 takes that path); the cast of an out-of-range value is its design.
    if(TARVIK_SANITIZE MATCHES "undefined")
      target_compile_options(luau_${name} PRIVATE -fno-sanitize=float-cast-overflow)
    endif()
  endif()
  target_compile_definitions(luau_${name} PUBLIC LUA_USE_LONGJMP=0)
  target_link_libraries(luau_${name} PUBLIC ${arg_DEPS})
  if(TARVIK_LUAU_UNITY)
    # Batches of 8 files take a third of the compile time; the files that define a static
    # function of a name another file also uses stay on their own.
    set_target_properties(luau_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    foreach(source IN LISTS sources)
      if(source MATCHES "/(lveclib)\\.cpp$")
        set_source_files_properties(${source} TARGET_DIRECTORY luau_${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  add_library(luau::${name} ALIAS luau_${name})
endfunction()

luau_part(Common)
luau_part(Ast DEPS luau_Common)
luau_part(Bytecode DEPS luau_Common)
luau_part(Compiler DEPS luau_Ast luau_Bytecode)
luau_part(VM DEPS luau_Common)
