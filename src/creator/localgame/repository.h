// A game's repository: the files it starts with, its first version, later versions, and what
// the launcher tells of it. Its work tree is the game's base folder; private runs of git keep it
// the same on every machine, and a clone of an outside origin is worked on as its owner would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/git.h"
#include "creator/localgame/library.h"
#include "online/repos/lock.h"

namespace tarvik::base {
struct Base;
}

namespace tarvik::localgame {

// "el juego no es un repositorio git".
inline constexpr ErrorKind kNotRepo{"localgame: not a repository"};

// The ignore file a new repository starts with: media come from the packs of packs.lock.
std::string Gitignore();

// Makes the repository and its first version, unless the folder has one. ".gitignore" and
// "packs.lock" are written only where missing; a failing git leaves no ".git" behind.
Result<void> InitRepo(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                      std::string_view email, const std::vector<repos::LockPack>& packs,
                      const std::vector<repos::File>& files, std::string_view message);

// Commits what changed on "main" (an outside clone as its owner, adding only new files inside
// folders that are not hidden); the short hash, or empty when nothing changed.
Result<std::string> Commit(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                           std::string_view email, std::string_view message);

// Commit's work with a runner already made for the repository: whether a version was made.
Result<bool> CommitOn(const tasks::StopToken& stop, const Git& git, bool outside, std::string_view message);

// The first version of a game made from `source`. A failure other than a missing git is logged.
Result<void> StartRepo(const tasks::StopToken& stop, const Library& library, const Game& game,
                       const Author& author, const base::Base& source);

struct RepoState {
  bool Git = false;   // git is on the search path now
  bool Repo = false;  // the game's base folder holds ".git"
  // Why the game keeps no versions, for the user; empty when it does.
  std::string Problem() const;
};
RepoState RepoStateOf(const Game& game);

struct Facts {
  RepoState Repo;
  std::vector<std::string> Own;  // media of the game that no pack provides
  std::string Remote;            // where uploads go ("tarvik" remote)
  std::string Origin;            // the outside origin
};

// What the clone has that its origin lacks, in words ("cambios sin guardar"); empty for nothing.
std::string Unsent(const tasks::StopToken& stop, const files::Path& folder);

}  // namespace tarvik::localgame
