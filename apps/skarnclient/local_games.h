// The player's own games for the launcher's shell: the local-game library in the configuration
// folder, its host running the server program, and the bases found beside the program and in
// the download library.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creator/localgame/host.h"
#include "foundation/files/path.h"
#include "foundation/log/log.h"
#include "online/idclient/client.h"
#include "ui/shell/local_games.h"

namespace tarvik::skarnclient {

// The server program of own games: the option's value when given, else "skarnserver" beside
// the program, else on the search path; empty when there is none.
std::string LocalServer(std::string_view option, const files::Path& exe);

// Where content packs are looked for: the folder VEXAL_PACKS names, the packs' default folders,
// then "packs" beside the program and one and two folders above it.
std::vector<files::Path> PackDirs(const files::Path& exe);

class LocalGamesAdapter final : public shell::LocalGames, public shell::PackSource {
 public:
  // Games in "juegos" of the configuration folder; bases from beside the program and the
  // download library. Uploads find the git remote helper in the program's folder.
  LocalGamesAdapter(const files::Path& config, const files::Path& library, std::string program,
                    std::string idAddress, const files::Path& exe, log::Logger* log);

  Result<localgame::Game> Create(const shell::Context&, const localgame::Spec& spec,
                                 const localgame::ProgressFn& progress) override;
  Result<void> Delete(const std::string& id) override;
  Result<localgame::Facts> Facts(const std::string& id) override;
  Result<std::vector<localgame::Game>> List() override;
  Result<void> Open(const std::string& id) override;
  Result<localgame::Game> OpenRepo(const shell::Context&, const std::string& folderOrAddress,
                                   const localgame::StageFn& said) override;
  Result<void> Played(const std::string& id, const std::string& character) override;
  Result<void> Problem() override;
  Result<idclient::Quota> Quota(const shell::Context&, const std::string& session) override;
  std::vector<localgame::Source> Sources() override;
  Result<localgame::Running> Start(const shell::Context&, const std::string& id,
                                   const localgame::Account& account) override;
  void Stop(const std::string& id) override;
  Result<std::string> Ticket(const std::string& id, const localgame::Account& account) override;
  Result<localgame::Uploaded> Upload(const shell::Context&, const std::string& id,
                                     const localgame::Upload& upload,
                                     const localgame::StageFn& said) override;
  std::vector<localgame::PackCard> Packs() override;
  // Stops the server it runs; start-up calls it when the launcher ends.
  void Close();

 private:
  localgame::Library lib_;
  localgame::Host host_;
  std::vector<files::Path> roots_;
  files::Path cache_;
  files::Path programDir_;  // empty when the program's path is unknown
  idclient::Client id_;
  log::Logger* log_;
};

}  // namespace tarvik::skarnclient
