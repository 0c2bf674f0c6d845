#include "game/clientcore/watch.h"

#include <utility>

namespace tarvik::clientcore {

bool Watch::Apply(const protocol::Watch& w, Console& console) {
  if (!w.On) {
    if (watched_) console.PutLines(std::exchange(own_, {}));
    watched_.reset();
    return false;
  }
  if (watched_ && watched_->Name == w.Name) {
    watched_->About = w.About;
    watched_->Doing = w.Doing;
    return false;
  }
  // Going from one watched player to another keeps the lines set aside: they are the player's.
  if (!watched_) own_ = console.TakeLines();
  watched_ = clientcore::Watched{.Name = w.Name, .About = w.About, .Doing = w.Doing};
  return true;
}

void Watch::Add(const protocol::Deed& d) {
  if (!watched_) return;
  std::vector<WatchedDeed>& deeds = watched_->Deeds;
  WatchedDeed deed{std::chrono::sys_seconds(std::chrono::seconds(d.When)), d.Text, d.Count};
  // The server counts a repeated deed up instead of sending it again.
  if (!deeds.empty() && d.Count > 1 && deeds.back().Text == d.Text) {
    deeds.back() = std::move(deed);
    return;
  }
  deeds.push_back(std::move(deed));
  if (deeds.size() > kMaxDeeds) deeds.erase(deeds.begin(), deeds.end() - kMaxDeeds);
}

void Watch::SetBank(std::string_view payload) {
  if (!watched_) return;
  if (const auto bank = protocol::ParseWatchedBank(payload)) {
    watched_->Bank = *bank;
    watched_->HasBank = true;
  }
}

}  // namespace tarvik::clientcore
