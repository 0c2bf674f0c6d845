# The build stamp (revision, whether the tree had changes, the revision's commit time) and the
# settings that a build is made with: service addresses, trusted keys, the engine code.
set(TARVIK_ENGINE_CODE "" CACHE STRING "Engine code stamped into this build (empty reads \"dev\")")
set(TARVIK_ID_URL "" CACHE STRING "Address of the identity and projects service")
set(TARVIK_ARTIFACTS_URL "" CACHE STRING "Address of the artifact store")
set(TARVIK_ASSISTANT_PAGE "https://claude.ai/download" CACHE STRING
    "The download page of the outside assistant program, which the studio shows while it is missing")
set(TARVIK_TRUSTED_KEYS "" CACHE STRING
    "The artifact store's publishing key: a 32-byte Ed25519 public key in padded base64 (empty trusts nothing)")

# The fixed lines that the artifact store's publisher signs in front of each kind of file, and the
# first lines of the texts a game server signs for the identity service. Each is one ASCII line,
# given without its line feed; real deployments set the values their services use.
set(TARVIK_DOMAIN_ENGINE_MANIFEST "vexal engine manifest 1" CACHE STRING "Signed in front of an engine manifest")
set(TARVIK_DOMAIN_MINIMUM_ENGINE "vexal engine minimum 1" CACHE STRING "Signed in front of the minimum-engine record")
set(TARVIK_DOMAIN_LATEST_ENGINE "vexal engine latest 1" CACHE STRING "Signed in front of the latest-engine record")
set(TARVIK_TAG_REGISTER "vexal server register 1" CACHE STRING "First line of a signed registration")
set(TARVIK_TAG_REGISTER_ENGINE "vexal server register engine 1" CACHE STRING
    "First line of a signed registration that names an engine")
set(TARVIK_TAG_REGISTER_UNLISTED "vexal server register unlisted 1" CACHE STRING
    "First line of a signed unlisted registration")
set(TARVIK_TAG_BEAT "vexal server beat 1" CACHE STRING "First line of a signed heartbeat")
set(TARVIK_TAG_CHARACTERS "vexal server characters 1" CACHE STRING "First line of a signed character report")

# A setting that goes into a C++ text: printable ASCII without quotes or backslashes.
function(tarvik_check_text name value)
  string(FIND "${value}" "\"" quote)
  string(FIND "${value}" "\\" backslash)
  if(NOT value MATCHES "^[ -~]*$" OR NOT quote EQUAL -1 OR NOT backslash EQUAL -1)
    message(FATAL_ERROR "${name}: not printable ASCII without quotes or backslashes")
  endif()
endfunction()
function(tarvik_check_line name value)
  tarvik_check_text(${name} "${value}")
  if(value STREQUAL "")
    message(FATAL_ERROR "${name}: empty")
  endif()
endfunction()
foreach(domain IN ITEMS ENGINE_MANIFEST:23 MINIMUM_ENGINE:22 LATEST_ENGINE:21)
  string(REPLACE ":" ";" parts ${domain})
  list(GET parts 0 kind)
  list(GET parts 1 want)
  tarvik_check_line(TARVIK_DOMAIN_${kind} "${TARVIK_DOMAIN_${kind}}")
  string(LENGTH "${TARVIK_DOMAIN_${kind}}" length)
  if(NOT length EQUAL want)
    message(FATAL_ERROR "TARVIK_DOMAIN_${kind}: ${length} characters, not ${want} (its line feed comes on top)")
  endif()
endforeach()
set(tags "")
foreach(tag IN ITEMS REGISTER REGISTER_ENGINE REGISTER_UNLISTED BEAT CHARACTERS)
  tarvik_check_line(TARVIK_TAG_${tag} "${TARVIK_TAG_${tag}}")
  if("${TARVIK_TAG_${tag}}" IN_LIST tags)
    message(FATAL_ERROR "TARVIK_TAG_${tag}: \"${TARVIK_TAG_${tag}}\" is already the tag of another text")
  endif()
  list(APPEND tags "${TARVIK_TAG_${tag}}")
endforeach()
string(LENGTH "${TARVIK_TRUSTED_KEYS}" key_length)
if(NOT TARVIK_TRUSTED_KEYS STREQUAL "" AND (NOT key_length EQUAL 44 OR NOT TARVIK_TRUSTED_KEYS MATCHES "^[A-Za-z0-9+/]+=$"))
  message(FATAL_ERROR "TARVIK_TRUSTED_KEYS: not one 32-byte key in padded base64 (44 characters)")
endif()
foreach(setting IN ITEMS TARVIK_ENGINE_CODE TARVIK_ID_URL TARVIK_ARTIFACTS_URL TARVIK_ASSISTANT_PAGE)
  tarvik_check_text(${setting} "${${setting}}")
endforeach()

set(TARVIK_STAMP_CPP ${CMAKE_BINARY_DIR}/generated/buildinfo_stamp.cpp)
set(TARVIK_SETTINGS_CPP ${CMAKE_BINARY_DIR}/generated/buildinfo_settings.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/buildinfo_settings.cpp.in ${TARVIK_SETTINGS_CPP} @ONLY)
# Runs at every build; rewrites the stamp only when the revision or its state changes, so an
# unchanged tree relinks nothing, and a new revision relinks only the programs that link the stamp.
add_custom_target(tarvik_stamping
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${TARVIK_STAMP_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/Stamp.cmake
  BYPRODUCTS ${TARVIK_STAMP_CPP}
  COMMENT "Stamping the build" VERBATIM)
