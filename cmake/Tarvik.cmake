# Project-wide build helpers.
#
#   tarvik_library(<name> [DEPS <our libraries>] [LIBS <outside targets>]
#                  [PRIVATE_LIBS <outside targets>] [TEST_LIBS <targets>] [SOURCES <extra>])
#
# declares the package in the current folder src/<layer>/<name>: its sources are the folder's
# .cpp files (and those of posix/ or windows/ for the platform being built), its tests the
# *_test.cpp files, which link into one test program per layer. DEPS name our own packages; a
# package may depend only on packages of its own layer or of layers listed before it, and an
# include of a package that the link graph does not reach fails the build.
#
#   tarvik_embed(<target> NAME <id> DIR <folder> [FOLDERS <subfolder>...] [EXCLUDE <regex>...])
#
# carries a folder inside <target> as a read-only file tree (see foundation/files/embedded.h);
# with FOLDERS, only the files below those folders of it (paths stay relative to DIR).
#
#   tarvik_npm_runtime_folders(<variable> LOCK <package-lock.json>)
#
# sets <variable> to the folders, relative to node_modules, of the packages that the lock file
# installs for the program itself: its development tools' packages are left out.

set(TARVIK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TARVIK_LAYERS foundation platform model wire online scripting game creator ui)
set(TARVIK_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <fmt/format.h> <algorithm> <array> <cstddef>
    <cstdint> <functional> <map> <memory> <optional> <span> <string> <string_view> <utility> <vector>)

set(TARVIK_LINKER "" CACHE STRING "Linker for -fuse-ld (the presets use mold; empty: the compiler's own)")
if(TARVIK_LINKER)
  add_link_options(-fuse-ld=${TARVIK_LINKER})
endif()

# An optimised ELF build gives every function and datum a section of its own, so that a program
# linked with --gc-sections (the client and its script host) drops whatever nothing reaches.
if(NOT WIN32 AND NOT APPLE)
  foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
    string(APPEND CMAKE_C_FLAGS_${config} " -ffunction-sections -fdata-sections")
    string(APPEND CMAKE_CXX_FLAGS_${config} " -ffunction-sections -fdata-sections")
  endforeach()
endif()

# Sanitizers and fuzzing coverage apply to everything built, Luau included, so that a fault that
# crosses into the VM is still caught.
# A sanitized program runs several times slower (ThreadSanitizer the most): the time limits of
# the tests are multiplied by TARVIK_TIME_SCALE there.
set(TARVIK_TIME_SCALE 1)
if(TARVIK_SANITIZE)
  add_compile_options(-fsanitize=${TARVIK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TARVIK_SANITIZE})
  set(TARVIK_TIME_SCALE 5)
endif()
if(TARVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARVIK_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(tarvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # GCC 12's libstdc++ calls its own deprecated std::get_temporary_buffer from std::stable_sort,
    # which clang reports at every caller.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  endif()
  if(TARVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12's optimiser reports bounds, overlaps and uninitialised reads that it cannot see
  # through in the standard library's own inlined copies (string, vector, memmove, expected);
  # those reports are not about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-maybe-uninitialized>)
  endif()
endfunction()

function(tarvik_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS;LIBS;PRIVATE_LIBS;TEST_LIBS;SOURCES")
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]+" layer "${rel}")
  if(NOT layer IN_LIST TARVIK_LAYERS)
    message(FATAL_ERROR "${name}: ${CMAKE_CURRENT_SOURCE_DIR} is not inside a layer of src/")
  endif()
  if(TARVIK_ONLY_LAYERS AND NOT layer IN_LIST TARVIK_ONLY_LAYERS AND NOT rel IN_LIST TARVIK_ONLY_PACKAGES)
    return()
  endif()
  # A cross build for a system that lacks one of the package's outside libraries leaves the
  # package out, and tarvik_finish leaves out every package that depends on it.
  if(CMAKE_CROSSCOMPILING)
    foreach(lib IN LISTS arg_LIBS arg_PRIVATE_LIBS arg_TEST_LIBS)
      if(lib MATCHES "::" AND NOT lib MATCHES "^\\$<" AND NOT TARGET "${lib}")
        set_property(GLOBAL APPEND PROPERTY TARVIK_LEFT_OUT ${name})
        set_property(GLOBAL PROPERTY TARVIK_LEFT_OUT_${name} "no ${lib} for ${CMAKE_SYSTEM_NAME}")
        return()
      endif()
    endforeach()
  endif()

  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  if(WIN32 AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/windows)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/windows)
  elseif(UNIX AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/posix)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/posix)
  endif()
  set(all "")
  set(checked "")
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND all ${found})
    list(APPEND checked ${found} ${headers})
  endforeach()
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(sources ${all})
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  list(APPEND sources ${arg_SOURCES})

  set(target tarvik_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
    tarvik_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(tarvik::${name} ALIAS ${target})
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR}/src)
  foreach(dep IN LISTS arg_DEPS)
    target_link_libraries(${target} ${scope} tarvik_${dep})
  endforeach()
  if(arg_LIBS)
    target_link_libraries(${target} ${scope} ${arg_LIBS})
  endif()
  if(arg_PRIVATE_LIBS)
    if(sources)
      target_link_libraries(${target} PRIVATE ${arg_PRIVATE_LIBS})
    else()
      target_link_libraries(${target} INTERFACE ${arg_PRIVATE_LIBS})
    endif()
  endif()

  set_property(GLOBAL APPEND PROPERTY TARVIK_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TARVIK_LAYER_${name} ${layer})
  set_property(GLOBAL PROPERTY TARVIK_DEPS_${name} ${arg_DEPS})
  set_property(GLOBAL PROPERTY TARVIK_CHECKED_${name} ${checked})
  set_property(GLOBAL PROPERTY TARVIK_TESTS_${name} ${tests})
  set_property(GLOBAL PROPERTY TARVIK_TEST_LIBS_${name} ${target} ${arg_TEST_LIBS})
endfunction()

# The packages a package may include: itself and everything its DEPS reach.
function(tarvik_reach name out)
  set(seen ${name})
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo current)
    get_property(deps GLOBAL PROPERTY TARVIK_DEPS_${current})
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sets <out> to the packages of <all> that neither are left out nor reach one that is; the rest
# stay declared but are built only on request, and each is named once.
function(tarvik_leave_out_dependents all left_out out)
  set(kept "")
  foreach(name IN LISTS all)
    tarvik_reach(${name} reached)
    set(missing "")
    foreach(other IN LISTS reached)
      if(other IN_LIST left_out)
        set(missing ${other})
        break()
      endif()
    endforeach()
    if(missing)
      if(TARGET tarvik_${name})
        set_target_properties(tarvik_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
      get_property(why GLOBAL PROPERTY TARVIK_LEFT_OUT_${missing})
      message(STATUS "${name}: left out of this build (${missing}: ${why})")
    else()
      list(APPEND kept ${name})
    endif()
  endforeach()
  foreach(name IN LISTS left_out)
    if(NOT name IN_LIST all)
      get_property(why GLOBAL PROPERTY TARVIK_LEFT_OUT_${name})
      message(STATUS "${name}: left out of this build (${why})")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists: checks the layering of every package and
# makes one test program for each layer.
function(tarvik_finish)
  get_property(libraries GLOBAL PROPERTY TARVIK_LIBRARIES)
  get_property(left_out GLOBAL PROPERTY TARVIK_LEFT_OUT)
  tarvik_leave_out_dependents("${libraries}" "${left_out}" libraries)
  foreach(name IN LISTS libraries)
    get_property(layer GLOBAL PROPERTY TARVIK_LAYER_${name})
    list(FIND TARVIK_LAYERS ${layer} own)
    get_property(deps GLOBAL PROPERTY TARVIK_DEPS_${name})
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST libraries)
        message(FATAL_ERROR "${name}: depends on ${dep}, which no tarvik_library declares")
      endif()
      get_property(dep_layer GLOBAL PROPERTY TARVIK_LAYER_${dep})
      list(FIND TARVIK_LAYERS ${dep_layer} theirs)
      if(theirs GREATER own)
        message(FATAL_ERROR "${name} (${layer}) may not depend on ${dep} (${dep_layer}): layers only look down")
      endif()
    endforeach()

    tarvik_reach(${name} allowed)
    get_property(checked GLOBAL PROPERTY TARVIK_CHECKED_${name})
    set(config ${CMAKE_BINARY_DIR}/layering/${name}.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/layering/${name}.stamp)
    file(GENERATE OUTPUT ${config} CONTENT
      "set(PACKAGE ${name})\nset(ALLOWED ${allowed})\nset(LIBRARIES ${libraries})\nset(FILES \"${checked}\")\nset(STAMP ${stamp})\n")
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${TARVIK_CMAKE_DIR}/CheckIncludes.cmake
      DEPENDS ${checked} ${config} ${TARVIK_CMAKE_DIR}/CheckIncludes.cmake
      COMMENT "Checking the includes of ${name}" VERBATIM)
    add_custom_target(tarvik_${name}_layering DEPENDS ${stamp})
    add_dependencies(tarvik_${name} tarvik_${name}_layering)
  endforeach()

  foreach(layer IN LISTS TARVIK_LAYERS)
    set(tests "")
    set(libs "")
    foreach(name IN LISTS libraries)
      get_property(package_layer GLOBAL PROPERTY TARVIK_LAYER_${name})
      if(package_layer STREQUAL layer)
        get_property(package_tests GLOBAL PROPERTY TARVIK_TESTS_${name})
        get_property(package_libs GLOBAL PROPERTY TARVIK_TEST_LIBS_${name})
        list(APPEND tests ${package_tests})
        list(APPEND libs ${package_libs})
      endif()
    endforeach()
    if(NOT tests)
      continue()
    endif()
    list(REMOVE_DUPLICATES libs)
    add_executable(${layer}_tests ${tests})
    tarvik_warnings(${layer}_tests)
    # Each test program precompiles the outside headers that every test file reads (made once per
    # program: sharing one across programs would need identical flags).
    target_precompile_headers(${layer}_tests PRIVATE ${TARVIK_TEST_PCH})
    target_link_libraries(${layer}_tests PRIVATE ${libs} GTest::gmock GTest::gtest_main)
    if(TARGET tarvik_testsupport)
      target_link_libraries(${layer}_tests PRIVATE tarvik_testsupport)
    endif()
    if(layer STREQUAL "ui" AND TARGET tarvik_testgame)
      target_link_libraries(${layer}_tests PRIVATE tarvik_testgame)
    endif()
    # A debug PE link holds every object's debug information in memory (about 5 GB for the
    # largest test programs) and spends most of its time on it: the Windows test programs leave it
    # out. A failure still names its file and line; the libraries and programs keep theirs.
    if(WIN32)
      target_link_options(${layer}_tests PRIVATE -Wl,--strip-debug)
    endif()
    add_test(NAME ${layer} COMMAND ${layer}_tests)
    math(EXPR limit "600 * ${TARVIK_TIME_SCALE}")
    # On Windows SDL's offscreen driver offers only the software renderer, which cannot blend
    # premultiplied colours: the drawing tests open hidden windows of the system's own driver
    # there, with Direct3D 11 named (under Wine that needs an X display).
    if(WIN32)
      set(video "SDL_VIDEODRIVER=windows;SDL_RENDER_DRIVER=direct3d11")
    else()
      set(video "SDL_VIDEODRIVER=offscreen")
    endif()
    set_tests_properties(${layer} PROPERTIES
      ENVIRONMENT "${video};SDL_AUDIODRIVER=dummy;TARVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      TIMEOUT ${limit})
  endforeach()
  tarvik_leave_out_programs(${CMAKE_SOURCE_DIR} "${libraries}")
endfunction()

# A program of <dir> or below that links one of our packages that this build leaves out is left
# out as well: built only on request, where it fails to link.
function(tarvik_leave_out_programs dir kept)
  get_property(declared GLOBAL PROPERTY TARVIK_LIBRARIES)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^tarvik_(.+)$")
        continue()
      endif()
      set(package ${CMAKE_MATCH_1})
      if(NOT TARGET ${link} OR package IN_LIST declared AND NOT package IN_LIST kept)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        message(STATUS "${target}: left out of this build (it links ${link})")
        break()
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvik_leave_out_programs(${sub} "${kept}")
  endforeach()
endfunction()

function(tarvik_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DIR" "FOLDERS;EXCLUDE")
  if(NOT TARGET ${target})
    return()  # a package this build leaves out
  endif()
  # An empty DIR would make the glob below walk the whole file system.
  if(NOT arg_DIR OR NOT IS_DIRECTORY "${arg_DIR}")
    message(FATAL_ERROR "tarvik_embed(${target} NAME ${arg_NAME}): DIR \"${arg_DIR}\" is not a folder")
  endif()
  set(globs ${arg_DIR}/*)
  if(arg_FOLDERS)
    set(globs "")
    foreach(folder IN LISTS arg_FOLDERS)
      if(NOT IS_DIRECTORY "${arg_DIR}/${folder}")
        message(FATAL_ERROR "tarvik_embed(${target} NAME ${arg_NAME}): \"${arg_DIR}/${folder}\" is not a folder")
      endif()
      list(APPEND globs ${arg_DIR}/${folder}/*)
    endforeach()
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${globs})
  foreach(pattern IN LISTS arg_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${pattern}")
  endforeach()
  list(SORT files)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${arg_NAME}.cpp)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/embedded_${arg_NAME}.files)
  string(REPLACE ";" "\n" listed "${files}")
  file(GENERATE OUTPUT ${list_file} CONTENT "${listed}\n")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DNAME=${arg_NAME} -DROOT=${arg_DIR} -DLIST=${list_file} -DOUT=${out}
            -P ${TARVIK_CMAKE_DIR}/EmbedTree.cmake
    DEPENDS ${files} ${list_file} ${TARVIK_CMAKE_DIR}/EmbedTree.cmake
    COMMENT "Embedding ${arg_DIR} as ${arg_NAME}" VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(tarvik_npm_runtime_folders variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LOCK" "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_LOCK})
  file(READ ${arg_LOCK} lock)
  string(JSON packages GET "${lock}" packages)
  string(JSON count LENGTH "${packages}")
  set(folders "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON path MEMBER "${packages}" ${index})
      # The root entry "" is the project itself.
      if(NOT path MATCHES "^node_modules/(.+)$")
        continue()
      endif()
      set(folder ${CMAKE_MATCH_1})
      string(JSON entry GET "${packages}" "${path}")
      string(JSON dev ERROR_VARIABLE absent GET "${entry}" dev)
      string(JSON devOptional ERROR_VARIABLE absent GET "${entry}" devOptional)
      if(NOT dev STREQUAL "ON" AND NOT devOptional STREQUAL "ON")
        list(APPEND folders ${folder})
      endif()
    endforeach()
  endif()
  set(${variable} ${folders} PARENT_SCOPE)
endfunction()
