// The open-repository dialog of the own-games tab: the folder of a clone or the address of a
// base's repository, pasted or typed, opened into the own games (an address is cloned first),
// with the stages of the opening shown as they come; and the short name of a repository's
// hosting service that the cards and the upload dialog show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "platform/gfx/input.h"
#include "ui/home/services.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::home {

inline constexpr gfx::Rect kRepoOpen{600, 404, 760, 448};
inline constexpr gfx::Rect kRepoClose{348, 416, 428, 438};
inline constexpr size_t kStageRoom = 16;

// An address as it would be shown for the examples of the dialog.
inline constexpr std::string_view kRepoExample = "https://codeberg.org/tu-cuenta/mi-base.git";

// The hosting service of a repository address by its host: "su repo" when none is known.
std::string HostName(std::string_view address);

// What a finished job of the dialog asks of the tab.
struct RepoOpened {
  localgame::Game Game;
};

class RepoDialog {
 public:
  RepoDialog(tasks::Crew& crew, const OwnGames& games) : crew_(crew), games_(games) {}
  ~RepoDialog();

  bool Working() const { return work_.Pending(); }
  // One frame of input; false when the dialog closes.
  bool Update(const gfx::Input& input, const widgets::Pointer& pointer);
  // The jobs' results; the opened game once it is open.
  std::optional<localgame::Game> Poll();
  void Start();

  widgets::Field where{.Rect = {348, 280, 760, 320}, .Max = 400};
  std::string stage;
  std::string said;
  bool failed = false;

 private:
  tasks::Crew& crew_;
  const OwnGames& games_;
  tasks::Job<localgame::Game> work_;
  tasks::Job<std::string> paste_;
  std::optional<tasks::Channel<std::string>> stages_;
  tasks::StopSource cancel_;
};

}  // namespace tarvik::home
