// Whether a whole base is sound: its files against its listing, its rules against its character
// schema, and its content against the counts its manifest expects. Verifying hashes every file
// and loads all content, so it runs after a base is built or on request.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "model/base/base.h"

namespace tarvik::base {

// By count name: "maps" and "grh" from the shared content; "items", "npcs", "spells" and
// "quests" from the server data, only when the folder has a server folder.
Result<std::map<std::string, int64_t>> Counts(const files::Path& folder);

// The schema, the rules, the rules bound to the schema ("rules: " in front), the rules' check.
Result<void> CheckRules(const files::Path& folder);

// Every problem of the base, sorted; empty when it is sound. Never fails: a failure is a problem.
std::vector<std::string> Verify(const Base& base);
// The same, with the files judged by a scan of the base's folder that the caller has just made
// (the install scans a base to list it and verifies it at once: hashing it twice adds nothing).
std::vector<std::string> Verify(const Base& base, const Files& scanned);

}  // namespace tarvik::base
