// The remote helper that git starts for "tarvik://" addresses: it lists a project's branches as
// commits, fetches versions into the repository's object store and pushes commits as versions.
// It talks to git on two streams (the helper protocol) and to the repository only through git's
// plumbing, in the repository that GIT_DIR names; its own state (which commit is which version,
// and the hashes of blobs already read) lives in a folder of that repository's git folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::gitremote {

// A project address: "tarvik://OWNER/NAME" or "tarvik://HOST/OWNER/NAME" (one "/" at the end is
// allowed); the owner and the name follow the project-name pattern.
struct Address {
  std::string Host;  // empty for the short form
  std::string Owner, Name;
};
std::optional<Address> ParseRemote(std::string_view address);

// Who the helper is, towards which service.
struct Session {
  std::string Service;  // the identity service's address
  std::string Token;    // empty: only public projects can be read
};

// The service to talk to for an address, and whether the session's token may go there: a token
// goes only to the address it was given for, never to a host named in a tarvik:// address.
Session SessionFor(const Address& address, const Session& saved);

struct Options {
  Address Remote;
  Session Who;
  files::Path StateDir;     // the helper's folder inside the git folder
  std::string Git = "git";  // the git program
  int In = 0, Out = 1;      // the conversation with git
};

// Answers git until it closes the conversation. An error ends the helper (git reports it).
Result<void> Serve(const Options& options);

}  // namespace tarvik::gitremote
