/*
 * Turns the texts stamped into a build into its identity, replacing empty ones, and checks the
 * form of engine codes.
 */
#include "wire/engineid/engineid.h"

#include "foundation/buildinfo/buildinfo.h"

namespace tarvik::engineid {

Info Stamped(std::string_view code, std::string_view commit, std::string_view built) {
  return Info{std::string(buildinfo::Or(code)), std::string(buildinfo::Or(commit)),
              std::string(buildinfo::Or(built))};
}

Info Current() { return Stamped(buildinfo::EngineCode(), buildinfo::Revision(), buildinfo::RevisionTime()); }

// Letters are tested as plain ASCII ranges, so the locale plays no part.
bool ValidCode(std::string_view code) {
  if (code.empty() || code.size() > 64) return false;
  for (char c : code) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace tarvik::engineid
