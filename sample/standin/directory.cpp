// The stand-in's side of the identity service's directory: its registration, heartbeats and
// character reports, each signed with the server's key through the identity client.
#include <fmt/format.h>

#include "sample/standin/standin.h"

namespace tarvik::standin {

// The ID given by the directory once Announce has succeeded, before that the one from the options.
// It takes the lock itself.
std::string Server::serverID() const {
  std::lock_guard lock(mutex_);
  return directoryID_.empty() ? options_.ServerID : directoryID_;
}

Result<std::string> Server::Announce(const idclient::Client& directory, const idclient::Listing& listing) {
  // Registration runs before the lock is taken, so a slow directory doesn't hold up the server. If
  // it fails, the earlier ID stays.
  TRY(std::string id, directory.Register({}, key_.Private, listing));
  std::lock_guard lock(mutex_);
  directoryID_ = id;
  return id;
}

Result<> Server::Beat(const idclient::Client& directory) {
  std::string id;
  int players = 0;
  {
    // The ID and the player count are copied under the lock and sent after its release.
    std::lock_guard lock(mutex_);
    if (directoryID_.empty()) return Fail("standin: not announced in a directory");
    id = directoryID_;
    players = int(signedIn_.size());
  }
  return directory.Beat({}, key_.Private, id, players, options_.Content.Hash);
}

Result<> Server::ReportCharacters(const idclient::Client& directory, const std::string& account) {
  std::string id;
  std::vector<idclient::CharacterReport> reports;
  {
    std::lock_guard lock(mutex_);
    if (directoryID_.empty()) return Fail("standin: not announced in a directory");
    id = directoryID_;
    // One time for the whole report, so its characters share the same Seen value.
    const int64_t now = wall_.Now().UnixSeconds();
    // An account that isn't found still sends a report, with an empty list.
    if (const auto found = accounts_.find(account); found != accounts_.end()) {
      for (const std::string& name : found->second)
        reports.push_back({.Name = name, .Level = 1, .Seen = now});
    }
  }
  return directory.ReportCharacters({}, key_.Private, id, account, reports);
}

}  // namespace tarvik::standin
