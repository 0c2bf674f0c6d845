// A stand-in for the player's own games that notes what the shell asks of it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "creator/localgame/origin.h"
#include "ui/shell/local_games.h"

namespace tarvik::shell::testing {

// Most calls that act on a game are noted as a verb and its arguments, such as "start mio ana", so
// a test can compare the whole sequence. Create, Delete, Open and the plain queries leave no note,
// and a test cannot see them in Calls. The id "roto" is the switch for failure in OpenRepo, Start
// and Upload.
class FakeGames final : public LocalGames {
 public:
  std::vector<std::string> Calls() const {
    // Returns a copy made under the lock, so the caller can compare it while a job is still adding
    // notes.
    std::lock_guard lock(mutex_);
    return calls_;
  }
  Result<localgame::Game> Create(const Context&, const localgame::Spec&,
                                 const localgame::ProgressFn&) override {
    return Fail("no");
  }
  Result<void> Delete(const std::string&) override { return {}; }
  Result<localgame::Facts> Facts(const std::string&) override { return localgame::Facts{}; }
  Result<std::vector<localgame::Game>> List() override { return std::vector<localgame::Game>{}; }
  Result<void> Open(const std::string&) override { return {}; }
  // Says one stage; "roto" fails, a folder gives a game kept in it, an address a clone.
  Result<localgame::Game> OpenRepo(const Context&, const std::string& folderOrAddress,
                                   const localgame::StageFn& said) override {
    // Noted and its stage said before the failure check, so a failing call shows both too.
    note("openrepo " + folderOrAddress);
    if (said) said("Clonando el repositorio (la primera vez tarda)...");
    if (folderOrAddress == "roto") return Fail("no se pudo clonar roto");
    return localgame::Game{.ID = "repo",
                           .Name = "Repo",
                           .World = "demo",
                           .Version = "1.0.0",
                           .Repo = localgame::IsAddress(folderOrAddress) ? "" : folderOrAddress};
  }
  Result<void> Problem() override { return {}; }
  Result<idclient::Quota> Quota(const Context&, const std::string&) override { return idclient::Quota{}; }
  std::vector<localgame::Source> Sources() override { return {}; }
  Result<localgame::Running> Start(const Context&, const std::string& id,
                                   const localgame::Account& a) override {
    // Noted before the check, so a refused start still appears in the list.
    note("start " + id + " " + a.ID);
    if (id == "roto") return Fail("el servidor no arrancó: ");
    return localgame::Running{
        .Game = {.ID = id, .Name = "Mi juego", .World = "local/" + id, .Version = "1.0.0"},
        .Address = "127.0.0.1:7800",
        .Key = std::string(64, 'a')};
  }
  void Stop(const std::string& id) override { note("stop " + id); }
  Result<std::string> Ticket(const std::string& id, const localgame::Account& a) override {
    // Only the account's ID is noted; its Name is ignored.
    note("ticket " + id + " " + a.ID);
    return "boleto";
  }
  // Says the stages of an upload to the projects service; the game "roto" fails.
  Result<localgame::Uploaded> Upload(const Context&, const std::string& id, const localgame::Upload& upload,
                                     const localgame::StageFn& said) override {
    note("upload " + id + " " + upload.Name);
    // The callback may be empty, and calling an empty std::function would throw.
    if (said) {
      said("Revisando el juego...");
      said("Subiendo con git...");
    }
    if (id == "roto") return Fail("entrá con tu cuenta de Tarvik para subir el juego");
    return localgame::Uploaded{.Owner = "ana", .Name = upload.Name, .Created = true};
  }
  Result<void> Played(const std::string& id, const std::string& character) override {
    note("played " + id + " " + character);
    return {};
  }

 private:
  // Takes the lock because the shell stops a game from a background job, while other calls come
  // from the test's thread.
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Mutable so that the const Calls can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace tarvik::shell::testing
