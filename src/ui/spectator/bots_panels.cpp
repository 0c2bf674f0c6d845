// The bots' view of a recording with notes as the spectator screen drives it.
#include "ui/spectator/bots/bots.h"
#include "ui/spectator/spectator.h"

namespace tarvik::spectator {

namespace {

// Adapts bots::BotsView to the BotsPanels interface. Each call translates the screen's types into
// the view's own, forwards, and translates camera requests back, while everything remembered
// between calls lives in view_.
class Panels final : public BotsPanels {
 public:
  explicit Panels(bots::BotsView view) : view_(std::move(view)) {}

  std::optional<exchange::WatchBots> State(const BotsSeen& seen) override { return view_.State(of(seen)); }
  bool Typing() const override { return view_.Typing(); }
  void TypeIn(play::PlayHost& host) override { view_.TypeIn(keysOf(host)); }
  bool Keys(play::PlayHost& host, const BotsSeen& seen, std::vector<CameraRequest>& out) override {
    bots::Requests asked;
    const bool taken = view_.TakeKeys(keysOf(host), of(seen), asked);
    // Requests are passed on even when the key was not taken; the returned flag speaks for the
    // input alone.
    carry(asked, out);
    return taken;
  }
  bool Press(std::string_view action, const BotsSeen& seen, std::vector<CameraRequest>& out) override {
    bots::Requests asked;
    const bool taken = view_.Press(action, of(seen), asked);
    carry(asked, out);
    return taken;
  }
  const botmind::Mind* Watched(std::string_view name) const override { return view_.Watched(name); }
  bool ZonesOn() const override { return view_.ZonesOn(); }
  std::vector<botmind::Ground> Grounds() const override { return view_.NoteGrounds(); }
  std::vector<botmind::Occupancy> Board() const override { return view_.Board(); }
  std::optional<int64_t> TargetPlace() const override { return view_.TargetPlace(); }

 private:
  static bots::Seen of(const BotsSeen& seen) {
    return {.Playback = seen.Playback,
            .Watched = seen.Watched,
            .OwnLevel = seen.OwnLevel,
            .View = seen.View,
            .Zoom = seen.Zoom,
            .Grid = [size = seen.MapSize](int64_t map) -> std::optional<bots::MapSize> {
              if (!size) return std::nullopt;
              const auto wh = size(map);
              if (!wh) return std::nullopt;
              return bots::MapSize{.Width = wh->first, .Height = wh->second};
            }};
  }
  // Pressed refers to the host, so the result must not outlive it; here it is used within one
  // call.
  static bots::Keys keysOf(play::PlayHost& host) {
    return {.Input = host.Input(), .Pressed = [&host](gfx::Key key) { return host.Pressed(key); }};
  }
  // Appends to out in the order asked and leaves what is already there.
  static void carry(const bots::Requests& asked, std::vector<CameraRequest>& out) {
    for (const bots::Request& r : asked) {
      if (const auto* f = std::get_if<bots::Follow>(&r)) {
        out.emplace_back(FollowName{f->Name});
      } else if (const auto* g = std::get_if<bots::GoToGround>(&r)) {
        out.emplace_back(GoToGround{.Map = g->Map, .X = g->X, .Y = g->Y, .Zoom = g->Zoom});
      }
    }
  }

  bots::BotsView view_;
};

}  // namespace

// Gives null when no view can be made of the notes, so callers test the pointer before using the
// panels.
std::unique_ptr<BotsPanels> BotsOf(std::optional<botmind::Notes> notes) {
  std::optional<bots::BotsView> view = bots::NewBotsView(std::move(notes));
  if (!view) return nullptr;
  return std::make_unique<Panels>(std::move(*view));
}

}  // namespace tarvik::spectator
