// The revision of a program that does not link the build's stamp: none, as for a build made
// outside a checkout. Only the programs that show or report their revision link the stamp
// (its definitions then stand in for these, and this file is never taken from the library), so
// a new revision relinks those few programs and not every test program.
#include "foundation/buildinfo/buildinfo.h"

namespace tarvik::buildinfo::detail {
const char* const kRevision = "";
const bool kModified = false;
const char* const kRevisionTime = "";
}  // namespace tarvik::buildinfo::detail
