/*
 * Runs one game session as a screen: Update drains the link into the game, advances it a tick and
 * reads the keys, and Draw paints the state this leaves. Whatever ends the session is first
 * recorded in ending_ and carried out as the last step of the same Update. The world is painted
 * into view_, an image of whole tiles sized once in the constructor, and then placed on the canvas
 * where the layout puts the view.
 */
#include "plain_play.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/text/numbers.h"
#include "game/clientcore/chat.h"
#include "game/render/images.h"
#include "platform/gfx/draw.h"
#include "ui/viewer/viewer.h"

namespace tarvik::skarnclient {
namespace {

constexpr int kTile = 32;
constexpr size_t kChatLimit = 160;  // bytes of the chat line
constexpr int kConsoleShown = 6;

// Both sides must be at least 1; a missing shape or a smaller side falls back to the default view,
// so view_ has an area.
grid::ViewSize viewSizeOf(const content::Shared& shared) {
  const grid::ViewSize size = shared.WorldShape ? shared.WorldShape->View : grid::ViewSize{};
  if (size.Width >= 1 && size.Height >= 1) return size;
  return grid::DefaultShape().View;
}

// Uses the same OffsetAhead(0) as the view in drawWorld, so the followed character and the view
// around it shift together.
scene::Actor sceneActor(const clientcore::Actor& actor) {
  const clientcore::Offset offset = actor.Mover.OffsetAhead(0);
  return {.X = actor.Mover.X,
          .Y = actor.Mover.Y,
          .OffX = offset.X,
          .OffY = offset.Y,
          .Heading = static_cast<int64_t>(actor.Mover.Heading),
          .Walk = actor.Mover.WalkTicks(),
          .Body = actor.Look.Body,
          .Head = actor.Look.Head,
          .Helmet = actor.Look.Helmet,
          .Weapon = actor.Look.Weapon,
          .Shield = actor.Look.Shield,
          .Name = actor.Name};
}

}  // namespace

PlainPlay::PlainPlay(app::App& app, widgets::Sans sans, std::unique_ptr<clientcore::Link> link,
                     std::unique_ptr<clientcore::Game> game)
    : app_(app), sans_(std::move(sans)), link_(std::move(link)), game_(std::move(game)) {
  const grid::ViewSize size = viewSizeOf(app_.Assets().Shared);
  view_ = gfx::Image::New(text::SatCast<int>(size.Width) * kTile, text::SatCast<int>(size.Height) * kTile);
}

PlainPlay::~PlainPlay() { Close(); }

void PlainPlay::Close() {
  if (closed_) return;
  closed_ = true;
  if (link_) link_->Close();
}

Result<> PlainPlay::Update(const gfx::Input& in) {
  if (closed_) return {};
  const bool open = link_->Drain(*game_);
  // Over is tested before the link's state, so a game that ended while its connection closed
  // leaves quietly instead of reporting a lost connection.
  if (game_->Over) {
    leave("");
  } else if (!open) {
    leave(std::string(kConnectionLost));
  } else {
    game_->Tick();
    input(in);
  }
  if (ending_) end();
  return {};
}

void PlainPlay::input(const gfx::Input& in) {
  if (typing_) {
    if (in.JustPressed(gfx::Key::Escape)) {
      typing_ = false;
      chat_.clear();
      return;
    }
    if (in.JustPressed(gfx::Key::Backspace) && !chat_.empty()) {
      // One code point back.
      size_t cut = chat_.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(chat_[cut]) & 0xC0) == 0x80) --cut;
      // For "añ" (61 C3 B1) cut starts at 2, steps back over the continuation byte B1 and stops at
      // C3, leaving "a".
      chat_.resize(cut);
    }
    // Typed text is added whole or dropped whole, so the limit cannot split a character: at 159
    // bytes a two-byte "ñ" is refused, while a one-byte letter still fits.
    if (chat_.size() + in.Typed.size() <= kChatLimit) chat_ += in.Typed;
    if (in.JustPressed(gfx::Key::Return)) {
      typing_ = false;
      const std::string line = std::exchange(chat_, {});
      if (const auto typed = clientcore::ParseInput(line)) {
        std::visit([&](const auto& message) { send(protocol::Message(message)); }, *typed);
      }
    }
    // Without this return, the Enter that sends the line would reach the test below and open the
    // chat again.
    return;
  }
  if (in.JustPressed(gfx::Key::Escape)) return leave("");
  if (in.JustPressed(gfx::Key::Return)) {
    typing_ = true;
    return;
  }
  if (!game_->Ready()) return;
  if (const auto heading = viewer::PressedHeading(in)) send(game_->Walk(*heading));
}

void PlainPlay::send(const std::optional<protocol::Message>& message) {
  if (!message || ending_) return;  // after a leave is asked for, nothing more goes out
  if (!link_->Send(*message)) leave(std::string(kConnectionLost));
}

void PlainPlay::leave(std::string message) {
  if (ending_) return;
  // The text decides the outcome: an empty message is a normal leave, any other a failed one.
  const bool failed = !message.empty();
  ending_ = app::Departure{.FromGame = true, .Message = std::move(message), .Failed = failed};
}

void PlainPlay::end() {
  app::Departure departure = std::move(*ending_);
  // A restart replaces the whole recorded departure, its message and failed mark included.
  if (game_->Restarting) {
    departure = {.FromGame = true, .Restart = game_->Restarting, .Character = app_.Played()};
  }
  // Sets closed_ before the app is told, so a later Update returns at once.
  Close();
  app_.Leave(std::move(departure));  // the last act: the session may be over now
}

void PlainPlay::drawWorld() {
  gfx::Clear(view_);
  const clientcore::Actor* self = game_->Self();
  const grid::Grid* grid = game_->Grid();
  if (!self || !grid) return;
  std::vector<scene::Actor> actors;
  actors.reserve(game_->Actors.Order().size());
  for (const uint32_t id : game_->Actors.Order()) {
    if (const clientcore::Actor* actor = game_->Actors.Find(id)) actors.push_back(sceneActor(*actor));
  }
  const clientcore::Offset offset = self->Mover.OffsetAhead(0);
  // Tick advances 18 for every 60 of Elapsed: 10 gives 180 / 60 = 3. Multiplying first matters, as
  // 18 / 60 alone is 0 in integers.
  const scene::View view{.Shared = &app_.Assets().Shared,
                         .Grid = grid,
                         .X = self->Mover.X,
                         .Y = self->Mover.Y,
                         .OffX = offset.X,
                         .OffY = offset.Y,
                         .Tick = game_->Elapsed * 18 / 60,
                         .Actors = actors,
                         .Cols = view_.Width() / kTile,
                         .Rows = view_.Height() / kTile};
  scene::Build(view, scene_);
  app_.Assets().Images->Sprites(render::Canvas(view_), scene_.Sprites(), 0, 0);
}

void PlainPlay::Draw(const render::Canvas& canvas) {
  drawWorld();
  const uilayout::Layout& layout = app_.Layout();
  const int vx = text::SatCast<int>(layout.View.X), vy = text::SatCast<int>(layout.View.Y);
  render::DrawImage(canvas, view_, {.Geo = gfx::Matrix::Translation(vx, vy)});
  if (!sans_) return;
  const auto& lines = game_->Console.Lines();
  const size_t first = lines.size() > kConsoleShown ? lines.size() - kConsoleShown : 0;
  double y = vy + 4;
  for (size_t i = first; i < lines.size(); ++i, y += 14) {
    widgets::Write(canvas, sans_, lines[i].Text, vx + 6, y, {230, 230, 230, 255}, gfx::Align::Start, 11);
  }
  if (typing_) {
    widgets::Write(canvas, sans_, "> " + chat_, vx + 6, vy + view_.Height() - 20.0, {255, 255, 255, 255},
                   gfx::Align::Start, 11);
  }
}

}  // namespace tarvik::skarnclient
