# The build stamp (revision, whether the tree had changes, the revision's commit time) and the
# settings that a build is made with: service addresses, trusted keys, the engine code.
set(TARVIK_ENGINE_CODE "" CACHE STRING "Engine code stamped into this build (empty reads \"dev\")")
set(TARVIK_ID_URL "" CACHE STRING "Address of the identity and projects service")
set(TARVIK_UPDATE_URL "" CACHE STRING "Address of the update manifest")
set(TARVIK_ARTIFACTS_URL "" CACHE STRING "Address of the artifact store")
set(TARVIK_TRUSTED_KEYS "" CACHE STRING "Trusted Ed25519 public keys, lower-case hex, comma separated")

set(TARVIK_STAMP_CPP ${CMAKE_BINARY_DIR}/generated/buildinfo_stamp.cpp)
set(TARVIK_SETTINGS_CPP ${CMAKE_BINARY_DIR}/generated/buildinfo_settings.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/buildinfo_settings.cpp.in ${TARVIK_SETTINGS_CPP} @ONLY)
# Runs at every build; rewrites the stamp only when the revision or its state changes, so an
# unchanged tree relinks nothing.
add_custom_target(tarvik_stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${TARVIK_STAMP_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/Stamp.cmake
  BYPRODUCTS ${TARVIK_STAMP_CPP}
  COMMENT "Stamping the build" VERBATIM)
