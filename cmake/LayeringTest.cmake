# Proves that the layering check bites: builds tiny trees of two packages with this folder's
# helpers and expects the declared include to build, and an include of an undeclared package and a
# dependency on a higher layer to be refused.
#
#   cmake -DTARVIK_CMAKE_DIR=<this folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -P LayeringTest.cmake
cmake_policy(VERSION 3.25)

# A tree with the package `base` (foundation) and the package `user` (in `user_layer`), whose
# source includes base's header; `extra` is added to the top CMakeLists.txt.
function(make_tree dir user_layer user_deps extra)
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(layering LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 23)
include(${TARVIK_CMAKE_DIR}/Tarvik.cmake)
add_subdirectory(src/foundation/base)
add_subdirectory(src/${user_layer}/user)
${extra}
tarvik_finish()
")
  file(WRITE ${dir}/src/foundation/base/CMakeLists.txt "tarvik_library(base)\n")
  file(WRITE ${dir}/src/foundation/base/base.h "#pragma once\ninline int Base() { return 1; }\n")
  file(WRITE ${dir}/src/foundation/base/base.cpp
       "#include \"foundation/base/base.h\"\nint BaseAgain() { return Base(); }\n")
  file(WRITE ${dir}/src/${user_layer}/user/CMakeLists.txt "tarvik_library(user ${user_deps})\n")
  file(WRITE ${dir}/src/${user_layer}/user/user.cpp
       "#include \"foundation/base/base.h\"\nint User() { return Base(); }\n")
endfunction()

# Configures and builds a tree: <out> gets everything printed, <out>_failed whether a step failed.
function(build_tree dir out)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
                    RESULT_VARIABLE result OUTPUT_VARIABLE build_log ERROR_VARIABLE build_log)
    string(APPEND log "${build_log}")
  endif()
  set(${out} "${log}" PARENT_SCOPE)
  if(result EQUAL 0)
    set(${out}_failed FALSE PARENT_SCOPE)
  else()
    set(${out}_failed TRUE PARENT_SCOPE)
  endif()
endfunction()

make_tree(${WORK}/declared platform "DEPS base" "")
build_tree(${WORK}/declared log)
if(log_failed)
  message(FATAL_ERROR "a declared include failed to build:\n${log}")
endif()

make_tree(${WORK}/undeclared platform "" "")
build_tree(${WORK}/undeclared log)
if(NOT log_failed OR NOT log MATCHES "user includes packages it does not depend on")
  message(FATAL_ERROR "an include of an undeclared package was not refused:\n${log}")
endif()

make_tree(${WORK}/upward platform "DEPS base" "add_subdirectory(src/model/top)")
file(WRITE ${WORK}/upward/src/model/top/CMakeLists.txt "tarvik_library(top)\n")
file(WRITE ${WORK}/upward/src/model/top/top.cpp "int Top() { return 2; }\n")
file(WRITE ${WORK}/upward/src/platform/user/CMakeLists.txt "tarvik_library(user DEPS base top)\n")
build_tree(${WORK}/upward log)
if(NOT log_failed OR NOT log MATCHES "user \\(platform\\) may not depend on top \\(model\\)")
  message(FATAL_ERROR "a dependency on a higher layer was not refused:\n${log}")
endif()

# A package in a folder of base's folder (base_part) answers for its own includes: the user
# that depends on base alone may not include it, and base_part itself may.
make_tree(${WORK}/part platform "DEPS base" "add_subdirectory(src/foundation/base/part)")
file(WRITE ${WORK}/part/src/foundation/base/part/CMakeLists.txt "tarvik_library(base_part DEPS base)\n")
file(WRITE ${WORK}/part/src/foundation/base/part/part.h "#pragma once\ninline int Part() { return 3; }\n")
file(WRITE ${WORK}/part/src/foundation/base/part/part.cpp
     "#include \"foundation/base/part/part.h\"\n#include \"foundation/base/base.h\"\nint PartAgain() { return Part() + Base(); }\n")
file(WRITE ${WORK}/part/src/platform/user/user.cpp
     "#include \"foundation/base/part/part.h\"\nint User() { return Part(); }\n")
build_tree(${WORK}/part log)
if(NOT log_failed OR NOT log MATCHES "user includes packages it does not depend on")
  message(FATAL_ERROR "an include of a part package that is not depended on was not refused:\n${log}")
endif()
file(WRITE ${WORK}/part/src/platform/user/CMakeLists.txt "tarvik_library(user DEPS base_part)\n")
build_tree(${WORK}/part log)
if(log_failed)
  message(FATAL_ERROR "a declared include of a part package failed to build:\n${log}")
endif()

file(REMOVE_RECURSE ${WORK})
message(STATUS "layering: a declared include builds; an undeclared one, one of a part package and an upward dependency are refused")
