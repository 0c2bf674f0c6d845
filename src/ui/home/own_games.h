// The own-games tab of the home screen: the player's own games as cards, their facts, the
// create form, the open-repository and upload dialogs, and the start job that creates a game
// when asked, starts its server, visits it and hands it over, behind a busy overlay.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/job.h"
#include "foundation/tasks/progress.h"
#include "ui/home/create_form.h"
#include "ui/home/repo_dialog.h"
#include "ui/home/upload_dialog.h"

namespace tarvik::home {

class Home;

inline constexpr gfx::Rect kCreateServer{762, 70, 994, 116};
inline constexpr gfx::Rect kOpenRepoButton{578, 70, 750, 116};
inline constexpr gfx::Rect kEmptyCreate{148, 282, 380, 328};
inline constexpr gfx::Rect kBusyCancel{640, 356, 760, 392};
inline constexpr int kConfirmFrames = 300;
inline constexpr int kGamesTop = 150;

// The buttons and pills of a game card.
struct GameButtons {
  gfx::Rect Play, Studio, Folder, Upload, Delete;
};
GameButtons GameButtonsOf(const gfx::Rect& card);
// Card i of the grid scrolled by that many rows.
gfx::Rect GameCard(int index, int scroll);

class OwnGamesTab {
 public:
  explicit OwnGamesTab(Home& home) : home_(home) {}
  ~OwnGamesTab();

  // The shell's own games; null in a shell built without them.
  const OwnGames* Games() const;

  void Load();
  void Poll();
  void Update(const gfx::Input& input, const widgets::Pointer& pointer);
  void UpdateBusy(const gfx::Input& input, const widgets::Pointer& pointer);
  void OpenCreate();
  void OpenRepo();
  void OpenUpload(const localgame::Game& game);
  // An existing game (an id, no request) or a new one (no id, a request).
  void StartLocal(std::string id, std::string display, std::optional<localgame::Spec> spec, bool studio);
  // The CREAR action of the open form.
  void Create();
  bool Busy() const { return work_.Pending(); }
  bool Listing() const { return listing_.Pending(); }
  bool ReadingFacts() const { return reading_.Pending(); }
  const localgame::Facts* FactsOf(const std::string& id) const;
  // The tab's warning line: the local games' problem, or git missing for some game.
  std::string Warning() const;

  std::vector<localgame::Game> games;
  bool listed = false;
  int scroll = 0;
  std::string confirm;
  uint64_t confirmAt = 0;
  std::unique_ptr<CreateForm> form;
  std::string name;
  bool studio = false;
  tasks::Progress shown;
  std::map<std::string, localgame::Facts, std::less<>> facts;
  std::unique_ptr<UploadDialog> upload;
  std::unique_ptr<RepoDialog> repo;

 private:
  void readFacts();
  void clicked(const localgame::Game& game, const GameButtons& buttons, const widgets::Pointer& pointer,
               bool& done);

  Home& home_;
  tasks::Job<std::vector<localgame::Game>> listing_;
  tasks::Job<std::map<std::string, localgame::Facts, std::less<>>> reading_;
  tasks::Job<LocalReady> work_;
  tasks::StopSource cancel_;
  std::optional<tasks::Channel<tasks::Progress>> progress_;
};

}  // namespace tarvik::home
