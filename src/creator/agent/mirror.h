// The mirror: a local folder holding a copy of the game's editable files for the assistant,
// brought down from the server before each turn and sent back file by file after each run. The
// record `.studio/synced.json` keeps, for every game path, the SHA-256 of the content last
// synchronised, so that a change on either side can be told apart.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/agent.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"

namespace tarvik::agent {

// Each request the mirror sends waits at most this long for its reply.
inline constexpr clock::Nanos kRequestLimit = 120 * clock::kSecond;

// One outcome of an upload: `Text` when it worked, else `Err`.
struct Sent {
  std::string Path;
  std::string Text;
  std::string Err;
};

using Record = std::map<std::string, std::string>;  // game path → lower-case hex SHA-256

class Mirror {
 public:
  // The clock must outlive the mirror; none: the system's.
  Mirror(files::Path folder, studio::assist::Caller& studio, const clock::Monotonic* clock = nullptr);

  // Brings the folder up to date with the server; the notes for the game master are added to
  // `notes`, also when it fails part way.
  Result<void> Down(const tasks::StopToken& context, std::vector<std::string>& notes);
  // Sends the files changed or deleted since the last synchronisation; the outcomes are added
  // to `sent`, also when it fails part way.
  Result<void> Up(const tasks::StopToken& context, std::vector<Sent>& sent);

  // The record as it is on disk, without paths the studio does not edit.
  Record Synced() const;
  Result<void> Keep(const Record& record) const;
  // The file of a game path.
  files::Path PathOf(std::string_view gamePath) const;

 private:
  Result<std::string> call(const tasks::StopToken& context, std::string_view request);

  files::Path folder_;
  studio::assist::Caller& studio_;
  const clock::Monotonic& clock_;
};

// The file's hash, or empty when it cannot be read.
std::string HashOf(const files::Path& path);
// Makes the file's folders (0755) and writes it (0644) in place of what was there.
Result<void> WriteFile(const files::Path& path, std::string_view bytes);

}  // namespace tarvik::agent
