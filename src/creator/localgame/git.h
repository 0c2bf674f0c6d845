// Running the system's git on a game's repository. Private runs ignore whatever the user set up
// (no global or system configuration, no GIT_ variables, a fixed identity, no signing, no line-end
// conversion), so a game's versions are the same on every machine; own runs, for a repository the
// user brought from elsewhere, keep the user's configuration, credentials and hooks. Every run has
// a time limit and a cancel, and either ends git together with what git started.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "platform/os/process.h"

namespace tarvik::localgame {

// Git is not on the search path: "instalá git para guardar versiones y subir tu juego".
inline constexpr ErrorKind kNoGit{"localgame: no git"};
// A git command that ran and failed, or was ended: its error carries a GitError.
inline constexpr ErrorKind kGitFailed{"localgame: git failed"};

// What a failed command was and said; found on its error with Find<GitError>().
struct GitError {
  std::vector<std::string> Args;  // the caller's, without the configuration in front
  std::string Said;               // git's standard error, trimmed; else the failure's own text
  std::optional<int> Exit;        // the exit code, when git ended by itself
};

// The program git is now (looked up at every call: git installed meanwhile is found).
Result<std::string> FindGit();

inline constexpr std::chrono::minutes kGitTimeout{10};

struct Git {
  files::Path Dir;                      // where git runs: the game's base folder
  std::string Name, Email;              // the identity of commits; private runs fill an empty one
  std::vector<std::string> Env;         // "NAME=value" entries, after all of ours
  std::chrono::nanoseconds Timeout{0};  // 0: kGitTimeout
  bool Own = false;                     // the user's own configuration

  // Standard output of the command; on failure an error of kGitFailed ("git ARGS: SAID").
  Result<std::string> Run(const tasks::StopToken& stop, const std::vector<std::string>& args) const;
  // The process Run starts, for callers that feed or read git themselves; its group flag is set.
  Result<os::Command> Command(std::vector<std::string> args) const;
  // The environment Command gives git.
  std::vector<std::string> Environment() const;
  std::chrono::nanoseconds Limit() const { return Timeout.count() > 0 ? Timeout : kGitTimeout; }
};

// The error, or one it wraps, is git (or a process) ending with this exit code.
bool ExitedWith(const Error& error, int code);

// The folder holds ".git" (a folder, or the file of a linked work tree).
bool HasRepo(const files::Path& folder);

// The outside origin of the folder's repository: empty when there is none (no repository, no
// remote "origin", or one that points back at our own service). An error when git cannot be
// asked (missing, or failing otherwise), so that no caller mistakes "could not tell" for "none".
Result<std::string> OriginOf(const tasks::StopToken& stop, const files::Path& folder);

// An own-configuration runner for the folder: the repository's own identity when it sets both a
// name and an address, else the given one (which may be empty: then git's own applies).
Git OwnGit(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
           std::string_view email);

// The address without its user information (a name and a password before the host), to show.
std::string ShowAddress(std::string_view address);

// What a failed push said, as the user's sentence: git's own lines, the helper's reasons, and one
// sentence for a push refused because the other side moved on.
std::string PushSaid(std::string_view said);

}  // namespace tarvik::localgame
