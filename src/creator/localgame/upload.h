// Uploading a local game: to a project of the projects service through git and the remote
// helper (the game's remote "tarvik"), or to the game's outside origin. Uploads to the service
// carry only media that content packs already provide (the own-media rule).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/bases.h"
#include "creator/localgame/library.h"
#include "creator/localgame/names.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "online/idclient/client.h"

namespace tarvik::localgame {

// What the user gives.
struct Upload {
  std::string Session;  // the identity-service session; empty when signed out
  std::string Name;     // the project name asked for
  std::string Title;    // the project's title
  localgame::Author Author;
};

// The result of an upload.
struct Uploaded {
  std::string Owner, Name;  // the project; empty after an upload to an outside origin
  bool Created = false;     // this upload created the project
  std::string Origin;       // the outside origin's address after an upload there
  bool Pulled = false;      // the service accepted to have servers take the new version

  // The origin, or the project address.
  std::string URL() const;
  // The sentence shown after a successful upload.
  std::string Said() const;
};

// The refusal of media of the user's own: the offending files, "/"-separated from the base
// folder, sorted, never empty.
struct OwnMediaError {
  std::vector<std::string> Paths;
  std::string Text() const;
  tarvik::Error AsError() const;
};

// The projects service as uploads use it.
struct Projects {
  virtual ~Projects() = default;
  virtual Result<idclient::Project> CreateProject(const tasks::StopToken& stop, std::string_view session,
                                                  std::string_view name, std::string_view title,
                                                  bool isPublic) const = 0;
  virtual Result<idclient::Quota> Quota(const tasks::StopToken& stop, std::string_view session) const = 0;
};

// The identity client as the projects service.
struct ClientProjects final : Projects {
  idclient::Client Client;
  explicit ClientProjects(idclient::Client client) : Client(std::move(client)) {}
  Result<idclient::Project> CreateProject(const tasks::StopToken& stop, std::string_view session,
                                          std::string_view name, std::string_view title,
                                          bool isPublic) const override;
  Result<idclient::Quota> Quota(const tasks::StopToken& stop, std::string_view session) const override;
};

using StageFn = std::function<void(std::string_view)>;

struct Uploader {
  const localgame::Projects* Projects = nullptr;
  std::string Service;        // the identity service's address
  files::Path ProgramDir;     // where git-remote-tarvik is, beside the client; may be empty
  std::vector<Source> Bases;  // the bases of this machine, for the own-media rule

  // The first failure ends the upload with that error (and an empty result).
  Result<Uploaded> Run(const tasks::StopToken& stop, const Game& game, const localgame::Upload& upload,
                       const StageFn& stage = nullptr) const;
};

// Media of the base folder that no pack of its packs.lock provides, sorted; empty also when the
// lock cannot be read or names a pack this machine lacks (the service still decides). A stop
// ends the walk early, and what it returns then is not the answer.
std::vector<std::string> OwnMedia(const files::Path& folder, const std::vector<Source>& bases,
                                  const tasks::StopToken& stop = {});

// The project name the upload dialog offers for a game.
std::string ProjectName(const Game& game);

// An upload remote's owner and project name; nothing when the address is no project address.
struct RemoteProject {
  std::string Owner, Name;
};
std::optional<RemoteProject> ParseRemote(std::string_view address);

}  // namespace tarvik::localgame
