// The identity of an engine build: which build this program is, so that a client can tell
// whether a server runs the same one, and the rule for engine codes.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::engineid {

struct Info {
  std::string Code;    // shipped builds: 64 lower-case hexadecimal digits
  std::string Commit;  // the source revision
  std::string Built;   // when it was made, "YYYY-MM-DDTHH:MM:SSZ"

  // A development build, for which no other engine build is looked for.
  bool Dev() const { return Code == "dev"; }
};

// The texts stamped into a build, each empty one read as "dev".
Info Stamped(std::string_view code, std::string_view commit, std::string_view built);
// The running program's own identity.
Info Current();

// 1 to 64 characters, each a lower-case ASCII letter, a digit or '-'.
bool ValidCode(std::string_view code);

}  // namespace tarvik::engineid
