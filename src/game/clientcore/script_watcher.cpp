/*
 * Builds what a script engine sees of the game each frame and carries out what it asks for in
 * return. Frame copies the game's state into a View and uses two memories, the console count and
 * the last grid sent, to leave out what this engine already has. GridWindow chooses the part of
 * the map to send and ScriptGrid lists its tiles. In the other direction, ScriptAction looks up a
 * handler by number; handlers check slots and headings before they touch the game, and some change
 * the game without giving a message to send.
 */
#include "game/clientcore/script_watcher.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/clientcore/chat.h"

namespace tarvik::clientcore {
namespace {

// The player must stay this many tiles inside a kept window on every side.
constexpr int64_t kWindowMargin = 24;
// A new window starts this many tiles before the player.
constexpr int64_t kWindowLead = 64;

struct AimRow {
  uint8_t Kind;
  std::string_view Name;
};
// These names reach scripts through View.Aim. Kinds between 8 and 100 have no row and give an
// empty name.
constexpr std::array<AimRow, 9> kAimNames{{
    {1, "projectile"},
    {2, "steal"},
    {3, "tame"},
    {4, "fish"},
    {5, "chop"},
    {6, "mine"},
    {7, "smelt"},
    {8, "smith"},
    {100, "spell"},
}};

// The first row whose flag is set names the kind; creatures are tested before criminals.
struct KindRow {
  uint8_t Flag;
  std::string_view Name;
};
constexpr std::array<KindRow, 2> kKinds{
    {{protocol::kLookCreature, "creature"}, {protocol::kLookCriminal, "criminal"}}};
constexpr std::string_view kCitizen = "citizen";

exchange::Bytes bytesOf(const protocol::Bytes& data) {
  exchange::Bytes out(data.size());
  std::ranges::transform(data, out.begin(), [](uint8_t b) { return std::byte(b); });
  return out;
}

// Copies the actor, so the script's view holds nothing that points into the game. Three of the
// look flags' meanings are spelled out as Invisible, Dead and Kind.
exchange::Actor scriptActor(const Actor& actor) {
  const protocol::Look& look = actor.Look;
  return {
      .ID = actor.ID,
      .Name = actor.Name,
      .Guild = actor.Guild,
      .X = actor.Mover.X,
      .Y = actor.Mover.Y,
      .Heading = static_cast<int64_t>(actor.Mover.Heading),
      .Body = look.Body,
      .Head = look.Head,
      .Helmet = look.Helmet,
      .Weapon = look.Weapon,
      .Shield = look.Shield,
      .Invisible = (look.Flags & protocol::kLookHidden) != 0,
      .Dead = (look.Flags & protocol::kLookDead) != 0,
      .Kind = std::string(ActorKind(look.Flags)),
      .Attrs = bytesOf(actor.Attrs),
  };
}

exchange::Tile scriptTile(const grid::Tile& tile) {
  return {.Blocked = tile.Blocked, .Trigger = tile.Trigger, .Layers = tile.Layers};
}

// The console lines logged since `seen`, oldest first, at most what the console still holds.
std::vector<std::string> newLines(const Console& console, uint64_t seen) {
  const uint64_t logged = console.Logged();
  // Both counts are unsigned, so a `seen` ahead of the console's count has to give 0 here rather
  // than wrap to a huge number.
  const uint64_t fresh = logged > seen ? logged - seen : 0;
  const auto& lines = console.Lines();
  // Lines that the console has already dropped are lost to the engine: with 120 fresh lines and
  // 100 held, the last 100 are returned.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(fresh, lines.size()));
  std::vector<std::string> out;
  out.reserve(n);
  for (auto it = lines.end() - static_cast<std::ptrdiff_t>(n); it != lines.end(); ++it)
    out.push_back(it->Text);
  return out;
}

// Compares in 64 bits, before any narrowing, so a slot of 256 is refused instead of turning into
// slot 0.
bool slotIn(int64_t slot, size_t count) { return slot >= 0 && static_cast<uint64_t>(slot) < count; }

using Act = std::optional<protocol::Message> (*)(Game&, const exchange::Action&);

std::optional<protocol::Message> none(Game&, const exchange::Action&) { return std::nullopt; }

std::optional<protocol::Message> walk(Game& game, const exchange::Action& a) {
  // Checked before the cast, which would otherwise turn any number a script sends into a Heading.
  if (a.Heading < 1 || a.Heading > 4) return std::nullopt;
  return game.Walk(static_cast<world::Heading>(a.Heading));
}

std::optional<protocol::Message> attack(Game& game, const exchange::Action&) { return game.Attack(); }

std::optional<protocol::Message> select(Game& game, const exchange::Action& a) {
  if (slotIn(a.Slot, game.Inventory.size())) game.Selected = a.Slot;
  return std::nullopt;
}

std::optional<protocol::Message> use(Game& game, const exchange::Action& a) {
  if (!slotIn(a.Slot, game.Inventory.size())) return std::nullopt;
  // The selection moves to this slot and stays there, even when the use gives no message.
  game.Selected = a.Slot;
  return game.UseSelected(/*click=*/false);
}

std::optional<protocol::Message> equip(Game& game, const exchange::Action& a) {
  if (!slotIn(a.Slot, game.Inventory.size())) return std::nullopt;
  game.Selected = a.Slot;
  return game.EquipSelected();
}

// Only chooses and aims the spell, so there is no message yet; a later target action clicks the
// tile that casts it.
std::optional<protocol::Message> castSpell(Game& game, const exchange::Action& a) {
  if (!slotIn(a.Slot, game.Spells.size())) return std::nullopt;
  game.Spell = a.Slot;
  game.AimChosenSpell();
  return std::nullopt;
}

std::optional<protocol::Message> target(Game& game, const exchange::Action& a) {
  return game.ClickTile({a.X, a.Y});
}

std::optional<protocol::Message> say(Game&, const exchange::Action& a) {
  std::optional<Typed> typed = ParseInput(a.Text);
  if (!typed) return std::nullopt;
  // Typed holds one of several message types. The lambda names its return type in full because
  // std::visit needs the same type from every alternative.
  return std::visit([](auto& m) { return std::optional<protocol::Message>(protocol::Message(std::move(m))); },
                    *typed);
}

std::optional<protocol::Message> pickUp(Game&, const exchange::Action&) {
  return protocol::Message(protocol::PickUp{});
}

// By action kind; 0 and everything past the table do nothing.
constexpr std::array<Act, 10> kActs{none, walk, attack, select, use, equip, castSpell, target, say, pickUp};

}  // namespace

std::string_view AimName(uint8_t kind) {
  for (const AimRow& row : kAimNames)
    if (row.Kind == kind) return row.Name;
  return {};
}

// Flags of both a creature and a criminal give "creature", since the rows are tried in order.
std::string_view ActorKind(uint8_t lookFlags) {
  for (const KindRow& row : kKinds)
    if ((lookFlags & row.Flag) != 0) return row.Name;
  return kCitizen;
}

// Depends on `last` so that the window moves in jumps: a player walking to and fro within it
// causes no new grid to be sent.
exchange::Rect GridWindow(const grid::Grid& grid, int64_t x, int64_t y, const exchange::Rect& last) {
  const int64_t gw = grid.Width();
  const int64_t gh = grid.Height();
  // Only the classic map goes whole: a receiver reads a zero window as 100 by 100, so a smaller
  // map sent that way would be read with the wrong row length. It gets the window of its whole
  // size instead, which never moves.
  if (gw == exchange::kClassicSide && gh == exchange::kClassicSide) return {};
  const int64_t side = exchange::kMaxGridSide;
  // A window made for another map may not fit this one: it would hold places off the map and miss
  // some of the map's own tiles. On the map it was made for, every window fits.
  const bool fits = last.W == std::min(gw, side) && last.H == std::min(gh, side) && last.X >= 1 &&
                    last.Y >= 1 && last.X + last.W - 1 <= gw && last.Y + last.H - 1 <= gh;
  // The last column is X + W - 1, hence the extra 1 on the far sides. With X = 1 and W = 128 the
  // window is kept for x from 25 to 104; at 105, 1 + 128 - 105 is 24, less than 25, and a new one
  // is made.
  if (last.W > 0 && fits && x - last.X >= kWindowMargin && last.X + last.W - x >= kWindowMargin + 1 &&
      y - last.Y >= kWindowMargin && last.Y + last.H - y >= kWindowMargin + 1) {
    return last;
  }
  // The start is held back so that the window ends on the map, then raised to at least 1. On a map
  // 300 wide, x = 105 starts at 41, and x = 290 starts at 173 rather than 226, covering 173 to
  // 300. On a map narrower than 128 the start is 1 at any x.
  return {
      .X = std::max<int64_t>(1, std::min(x - kWindowLead, gw - (side - 1))),
      .Y = std::max<int64_t>(1, std::min(y - kWindowLead, gh - (side - 1))),
      .W = std::min(gw, side),
      .H = std::min(gh, side),
  };
}

std::vector<exchange::Tile> ScriptGrid(const grid::Grid& grid, const exchange::Rect& window) {
  const exchange::Rect cover =
      window.W == 0 ? exchange::Rect{1, 1, exchange::kClassicSide, exchange::kClassicSide} : window;
  std::vector<exchange::Tile> tiles;
  if (cover.W <= 0 || cover.H <= 0) return tiles;
  tiles.reserve(static_cast<size_t>(cover.W * cover.H));
  // Rows go outside and columns inside, so tile (x, y) lands at index (y - Y) * W + (x - X). A
  // receiver with another W would misplace every row after the first.
  for (int64_t y = cover.Y; y < cover.Y + cover.H; ++y)
    for (int64_t x = cover.X; x < cover.X + cover.W; ++x) tiles.push_back(scriptTile(grid.At(x, y)));
  return tiles;
}

exchange::Input ScriptWatcher::Frame(Game& game, int64_t tick, const exchange::Rect& screen,
                                     const exchange::Rect& area, std::vector<exchange::Event> events) {
  exchange::Input in;
  exchange::View& v = in.View;
  v.Tick = tick;
  v.Ready = game.Ready();
  v.MapID = game.MapID;
  v.MapName = game.MapName;
  v.Stats = game.Stats;
  v.Inventory = game.Inventory;
  v.Selected = game.Selected;
  v.Spells = game.Spells;
  v.Spell = game.Spell;
  v.State = game.State;
  v.Screen = screen;
  v.Area = area;
  v.Aim = std::string(AimName(game.Aim));
  v.Combat = game.CombatMode || game.AlwaysInCombat;
  // Without an own actor, Self keeps its default value.
  if (const Actor* self = game.Self()) v.Self = scriptActor(*self);
  v.Actors.reserve(game.Actors.Order().size());
  for (const uint32_t id : game.Actors.Order()) {
    // An id in the order that finds no actor is skipped.
    if (const Actor* actor = game.Actors.Find(id)) v.Actors.push_back(scriptActor(*actor));
  }
  v.Far.reserve(game.Far.Order().size());
  for (const uint32_t id : game.Far.Order()) {
    if (const protocol::FarActor* far = game.Far.Find(id)) {
      v.Far.push_back({.ID = far->ID,
                       .Kind = std::string(ActorKind(far->Flags)),
                       .X = far->X,
                       .Y = far->Y,
                       .Attrs = bytesOf(far->Data)});
    }
  }
  v.Ext.insert(game.Watch.Ext.begin(), game.Watch.Ext.end());
  // The new lines are taken against the old count before the next line moves it forward; the other
  // way round none would ever be new.
  v.Console = newLines(game.Console, logged_);
  logged_ = game.Console.Logged();

  in.Events = std::move(events);
  for (ScriptNote& note : game.TakeScriptNotes())
    in.Messages.push_back({.Channel = std::move(note.Channel), .Data = bytesOf(note.Data)});
  sendGrid(game, in);
  return in;
}

void ScriptWatcher::sendGrid(const Game& game, exchange::Input& in) {
  const grid::Grid* grid = game.Grid();
  // Leaves grid_ and area_ as they were, so a return to the same grid object and window sends
  // nothing again.
  if (!grid) return;
  const Actor* self = game.Self();
  // With no own actor the position is 0, 0, which puts a large map's window at its corner, 1, 1.
  const int64_t x = self ? self->Mover.X : 0;
  const int64_t y = self ? self->Mover.Y : 0;
  const exchange::Rect window = GridWindow(*grid, x, y, area_);
  // Tiles changed inside the same grid object are not sent again until the window moves.
  if (grid->Identity() == grid_ && window == area_) return;
  // Identity and window are recorded together with the sending, because the test above skips the
  // tiles only when both match.
  grid_ = grid->Identity();
  area_ = window;
  in.Grid = ScriptGrid(*grid, window);
  in.GridArea = window;
}

std::optional<protocol::Message> ScriptAction(Game& game, const exchange::Action& action) {
  const auto kind = static_cast<size_t>(action.Kind);
  // Must come before the lookup, since kinds arrive from scripts and may lie past the table. The
  // order of kActs has to follow the numbers of ActionKind.
  if (kind >= kActs.size()) return std::nullopt;
  return kActs[kind](game, action);
}

void ScriptLine(Game& game, std::string text) { game.Console.Write(Tone::Script, std::move(text)); }
void StudioLine(Game& game, std::string text) { game.Console.Write(Tone::Studio, std::move(text)); }

}  // namespace tarvik::clientcore
