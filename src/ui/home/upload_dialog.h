// The upload dialog of the own-games tab: publishes one own game, to its project on the
// projects service (named here on a first upload) or to its outside origin, as one background
// job whose stages it shows; it shows the account's quota and ends with one sentence.
#pragma once

#include <optional>
#include <string>

#include "foundation/tasks/channel.h"
#include "foundation/tasks/crew.h"
#include "foundation/tasks/job.h"
#include "platform/gfx/input.h"
#include "ui/home/services.h"
#include "ui/widgets/field.h"
#include "ui/widgets/pointer.h"

namespace tarvik::home {

inline constexpr gfx::Rect kUploadGo{600, 370, 760, 414};
inline constexpr gfx::Rect kUploadClose{348, 382, 428, 404};

// "Tu cuota: ..." of a quota.
std::string QuotaLine(const idclient::Quota& quota);

class UploadDialog {
 public:
  // The session and account e-mail are the preferences'.
  UploadDialog(tasks::Crew& crew, const clock::Monotonic& clock, const OwnGames& games, localgame::Game game,
               localgame::Facts facts, std::string session, std::string account);
  ~UploadDialog();

  bool Working() const { return work_.Pending(); }
  bool Outside() const { return !facts.Origin.empty(); }
  // A first upload: the project name is chosen here.
  bool Naming() const { return facts.Remote.empty() && facts.Origin.empty(); }
  // One frame of input; false when the dialog closes.
  bool Update(const gfx::Input& input, const widgets::Pointer& pointer);
  // The jobs' results; true when an upload ended (the own games are read again).
  bool Poll();
  void ReadQuota();
  void Start();

  localgame::Game game;
  localgame::Facts facts;
  widgets::Field name{.Rect = {348, 194, 760, 234}, .Max = 40};
  std::string stage;
  std::string said;
  bool failed = false;
  std::string quotaLine;

 private:
  tasks::Crew& crew_;
  const clock::Monotonic& clock_;
  const OwnGames& games_;
  std::string session_, account_;
  tasks::Job<localgame::Uploaded> work_;
  tasks::Job<idclient::Quota> quota_;
  std::optional<tasks::Channel<std::string>> stages_;
  tasks::StopSource cancel_;
};

}  // namespace tarvik::home
