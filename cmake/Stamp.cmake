# Writes the revision stamp. The time is the revision's commit time, never the build time.
cmake_policy(VERSION 3.25)
set(revision "")
set(modified "false")
set(time "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
    ${GIT_EXECUTABLE} -C ${SOURCE} log -1 --format=%cd --date=format-local:%Y-%m-%dT%H:%M:%SZ
    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(NOT changes STREQUAL "")
    set(modified "true")
  endif()
endif()
set(content "// Generated at build time from the source revision.
#include \"foundation/buildinfo/buildinfo.h\"

namespace tarvik::buildinfo::detail {
const char* const kRevision = \"${revision}\";
const bool kModified = ${modified};
const char* const kRevisionTime = \"${time}\";
}  // namespace tarvik::buildinfo::detail
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")
