/*
 * Folds server messages into the state of one session and advances that state tick by tick.
 * Game::Apply picks a handler by opcode from a constant table, and the matching on overload
 * changes fields or passes the record to the part that keeps it. Use must come before inventory
 * and spell records, whose slots are checked against the sizes it sets; EnterWorld names the
 * player's actor, which a Spawn on a full map depends on. Sounds, hits, flights and script notes
 * stop at a cap and later ones are dropped. Tick then ages hits and flights and removes the old
 * ones.
 */
#include "game/clientcore/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "wire/ruleswire/ruleswire.h"

namespace tarvik::clientcore {

// One row of the message table: the handler of one message kind.
template <class T>
struct Handles {
  // The overload of Game::on is chosen by T at compile time; those overloads are private, so this
  // struct works only through the friend declaration in Game.
  static void Apply(Game& game, const protocol::Message& message) {
    if (const T* record = message.As<T>()) game.on(*record);
  }
};

namespace {

using Handler = void (*)(Game&, const protocol::Message&);

template <class... T>
constexpr std::array<Handler, 256> TableOf() {
  // Value-initialised, so an opcode without a type keeps a null handler, which Game::Apply tests
  // before calling. If two types shared a kOp, the later in the list would win.
  std::array<Handler, 256> table{};
  ((table[T::kOp] = &Handles<T>::Apply), ...);
  return table;
}

// Kinds without a row (the welcome, refusals, dice, pongs, content transfer, studio replies and
// anything unknown) change nothing.
constexpr auto kHandlers =
    TableOf<protocol::EnterWorld, protocol::ChangeMap, protocol::Spawn, protocol::Despawn,
            protocol::CharacterMove, protocol::Position, protocol::CharacterLook, protocol::CharacterSpeed,
            protocol::CharacterTag, protocol::CharacterAttrs, protocol::Effect, protocol::Damage,
            protocol::Projectile, protocol::Chat, protocol::Notice, protocol::Stats, protocol::Inventory,
            protocol::Skills, protocol::Spells, protocol::SpellDetails, protocol::Creatures, protocol::Ground,
            protocol::Tiles, protocol::Sign, protocol::Aim, protocol::State, protocol::Rain,
            protocol::Daylight, protocol::Sound, protocol::Music, protocol::Zone, protocol::Shop,
            protocol::ScriptMessage, protocol::Restarting, protocol::Bye, protocol::CharacterParticle,
            protocol::GroundParticle, protocol::Window, protocol::Watch, protocol::Deed, protocol::Ext,
            protocol::FarActors, protocol::FarMoves, protocol::FarGone, protocol::MapTiles>();

// Ticks the player waits to walk after the server corrects the position: 12 at 60 ticks a second
// is 200 ms.
constexpr int64_t kCorrectionHold = 12;

}  // namespace

GameContent GameContent::Of(const std::shared_ptr<const content::Shared>& shared,
                            std::shared_ptr<const texts::Texts> texts) {
  GameContent content;
  // Each pointer shares ownership of the whole Shared while pointing at one member, so holding a
  // single map keeps everything alive. The loop must bind by reference: the address of a copied
  // grid would dangle.
  for (const auto& [number, grid] : shared->Maps) content.Maps[number] = {shared, &grid};
  content.Anim = {shared, &shared->Animations};
  content.Particles = {shared, &shared->Particles};
  content.Effects = {shared, &shared->Effects};
  content.Texts = std::move(texts);
  return content;
}

// Members are initialised in the order the class declares them, Content first, so Particles and
// AlwaysInCombat read the filled member and not the moved-from parameter.
Game::Game(GameContent content)
    : Content(std::move(content)),
      Particles(Content.Particles, Content.Effects, Content.ParticleSeed),
      AlwaysInCombat(Content.AlwaysInCombat) {}

void Game::Apply(const protocol::Message& message) {
  if (const Handler handler = kHandlers[message.Opcode()]) handler(*this, message);
}

// Discards what the inventory, spells and skill values held. Until this runs the inventory and
// spell lists are empty, so every slot in a record is out of range and ignored.
void Game::Use(const protocol::Schema& schema) {
  Schema = schema;
  Inventory.assign(schema.Inventory, protocol::ItemSlot{});
  Spells.assign(schema.Spells, std::string());
  Skills.Values.assign(schema.Skills.size(), 0);
}

// The cadence is kept apart from the clock, so that entering the world can build a new clock
// without another pace message.
void Game::UsePace(const protocol::Pace& pace) {
  pace_ = rules::CadenceOf(ruleswire::IntervalsOf(pace));
  restartClock();
}

void Game::restartClock() {
  // Without a pace there is no clock and ActClock() stays null. With one, the old clock is
  // replaced along with the acts booked on it.
  if (pace_) clock_.emplace(*pace_, NowMillis());
}

const grid::Grid* Game::Grid() const {
  if (grid_) return &*grid_;
  const auto found = Content.Maps.find(MapID);
  return found == Content.Maps.end() || !found->second ? nullptr : found->second.get();
}

// Halves truncate and both edges count as in view: a width of 17 reaches 8 tiles either way.
// Without a grid the default shape's view decides.
bool Game::InView(Tile from, Tile to) const {
  const grid::ViewSize& view = Grid() ? Grid()->View() : grid::DefaultShape().View;
  return std::abs(to.X - from.X) <= view.Width / 2 && std::abs(to.Y - from.Y) <= view.Height / 2;
}

// Empties the same queue as TakeHeard, so whichever runs first gets the sounds; this one drops
// their places.
std::vector<uint16_t> Game::TakeSounds() {
  std::vector<uint16_t> ids;
  for (const Heard& heard : sounds_) ids.push_back(heard.ID);
  sounds_.clear();
  return ids;
}

std::vector<Heard> Game::TakeHeard() {
  std::vector<Heard> heard(sounds_.begin(), sounds_.end());
  sounds_.clear();
  return heard;
}

std::vector<ScriptNote> Game::TakeScriptNotes() { return std::exchange(scriptInbox_, {}); }

void Game::on(const protocol::EnterWorld& m) {
  self_ = m.ID;
  restartClock();
}

// Clearing the actors removes the player's own too while self_ stays, so Self() is null until a
// Spawn with that id arrives. The private grid goes even when the map number is unchanged, which
// undoes earlier tile edits.
void Game::on(const protocol::ChangeMap& m) {
  MapID = m.Map;
  ++gridGeneration_;
  MapName = m.Name;
  Music = m.Music;
  Actors.Clear();
  Far.Clear();
  Ground.clear();
  Particles.LeaveMap();
  grid_.reset();
  Sign.reset();
  Aim = 0;
  Creatures.clear();
  Shop.reset();
}

void Game::on(const protocol::Spawn& m) { spawn(m); }

void Game::spawn(const protocol::Spawn& m) {
  // A full map still takes the player's own character and new looks of those it holds.
  if (Actors.Size() >= kMaxActors && m.ID != self_ && !Actors.Find(m.ID)) return;
  // Built from scratch, so a Spawn for an id already present also drops its hits, speech bubble,
  // running effect and attributes.
  Actor actor{.Look = m.Look,
              .Mover = Mover(m.X, m.Y, FacingOf(m.Heading)),
              .ID = m.ID,
              .Name = m.Name,
              .Guild = m.Guild};
  // 1000 per mille is the map's full walking pace. The grid test is required, since walkPerTick
  // dereferences Grid().
  if (Grid()) actor.Mover.SetPerTick(walkPerTick(1000));
  Actors.Put(std::move(actor));
}

void Game::on(const protocol::Despawn& m) { Actors.Remove(m.ID); }

void Game::on(const protocol::CharacterMove& m) {
  if (Actor* actor = Actors.Find(m.ID)) {
    moveTo(*actor, m.X, m.Y);
    footstep(*actor);
  }
}

// Only a step of one tile along an axis is walked. From 10, 10 to 11, 10 the difference 1, 0
// matches East; to 13, 10, to a diagonal neighbour or to the same tile nothing matches and the
// mover is placed at once.
void Game::moveTo(Actor& actor, int64_t x, int64_t y) {
  const int64_t dx = x - actor.Mover.X;
  const int64_t dy = y - actor.Mover.Y;
  for (const auto heading :
       {world::Heading::North, world::Heading::East, world::Heading::South, world::Heading::West}) {
    const world::Point d = world::Delta(heading);
    if (d.X == dx && d.Y == dy) {
      actor.Mover.Walk(heading);
      return;
    }
  }
  actor.Mover.Place(x, y);
}

void Game::on(const protocol::Position& m) {
  Actor* self = Self();
  if (!self) return;
  self->Mover.Place(m.X, m.Y);
  self->Mover.Heading = FacingOf(m.Heading);
  Hold = kCorrectionHold;
}

void Game::on(const protocol::CharacterLook& m) {
  if (Actor* actor = Actors.Find(m.ID)) {
    actor->Mover.Heading = FacingOf(m.Heading);
    actor->Look = m.Look;
  }
}

// Callers must have checked that Grid() is not null.
int64_t Game::walkPerTick(int64_t permille) const {
  return PerTickOf(Grid()->WalkPace() * static_cast<double>(permille) / 1000.0);
}

void Game::on(const protocol::CharacterSpeed& m) {
  Actor* actor = Actors.Find(m.ID);
  if (actor && Grid()) actor->Mover.SetPerTick(walkPerTick(m.Permille));
}

void Game::on(const protocol::CharacterTag& m) {
  if (Actor* actor = Actors.Find(m.ID)) actor->Guild = m.Guild;
}

void Game::on(const protocol::CharacterAttrs& m) {
  if (Actor* actor = Actors.Find(m.ID)) actor->Attrs = m.Data;
}

void Game::on(const protocol::Effect& m) {
  if (Actor* actor = Actors.Find(m.ID)) effect(*actor, m.FX, m.Loops);
}

void Game::effect(Actor& actor, uint16_t fx, uint16_t loops) {
  actor.FX = fx;
  actor.FXTicks = 0;
  // Tick ends an effect when FXLeft stands at 1, and counting down from -1 moves away from that,
  // so the effect stays.
  if (loops >= protocol::kEffectForever) {
    actor.FXLeft = -1;
    return;
  }
  const content::Anim* anim = Content.Anim.get();
  const content::Graphic* graphic = nullptr;
  if (anim && fx > 0 && fx < anim->FXs.size()) {
    const auto found = anim->Graphics.find(anim->FXs[fx].Graphic);
    if (found != anim->Graphics.end()) graphic = &found->second;
  }
  if (!graphic) {
    // An effect without a known graphic gets 40 ticks a play and one play more than its loops: 2
    // loops give 120.
    actor.FXLeft = 40 * (int64_t{loops} + 1);
    return;
  }
  // An empty frame list or a speed below 1 counts as 1, so a pass is never zero or negative.
  const int64_t frames = std::max<int64_t>(static_cast<int64_t>(graphic->Frames.size()), 1);
  int64_t pass = 0;
  if (__builtin_mul_overflow(frames, std::max<int64_t>(graphic->Speed, 1), &pass)) {
    pass = std::numeric_limits<int64_t>::max();
  }
  const int64_t passes = (Grid() ? Grid()->WorldShape() : grid::DefaultShape()).EffectPlays(loops);
  // A speed from the game's files may be anything: an overlong effect stays up for good.
  int64_t ticks = 0;
  // Each product is checked before the next uses it, and the first overflow ends the chain.
  if (__builtin_mul_overflow(passes, pass, &ticks) ||
      __builtin_mul_overflow(ticks, kTicksPerSecond, &ticks) || __builtin_add_overflow(ticks, 17, &ticks)) {
    ticks = std::numeric_limits<int64_t>::max();
  }
  // With the 17 added above, the division rounds up: a pass of 6 gives 360 + 17 = 377, and 377 /
  // 18 is 20 ticks. A pass of 1 gives 77 / 18 = 4, where plain division would give 3.
  actor.FXLeft = ticks / 18;
}

void Game::on(const protocol::Damage& m) {
  Actor* actor = Actors.Find(m.ID);
  if (actor && actor->Hits.size() < kMaxHits) actor->Hits.push_back({m.Amount, m.Kind, 0});
}

void Game::on(const protocol::Projectile& m) {
  // Both ends must be present on arrival. The flight stores ids and not pointers, so an actor
  // leaving later leaves nothing dangling.
  if (Flights.size() < kMaxFlights && Actors.Find(m.From) && Actors.Find(m.To))
    Flights.push_back({m.From, m.To, m.Graphic, 0});
}

void Game::on(const protocol::Inventory& m) {
  for (const protocol::ItemSlot& slot : m.Slots) {
    if (slot.Slot < Inventory.size()) Inventory[slot.Slot] = slot;
  }
}

void Game::on(const protocol::Spells& m) {
  // A spell record replaces the whole list, so slots it doesn't name become empty; an inventory
  // record changes only the slots it names.
  Spells.assign(Spells.size(), std::string());
  for (const protocol::SpellEntry& entry : m.List) {
    if (entry.Slot < Spells.size()) Spells[entry.Slot] = entry.Name;
  }
}

void Game::on(const protocol::SpellDetails& m) {
  Console.Write(Tone::Info, "Nombre: " + m.Name);
  Console.Write(Tone::Info, "Descripcion: " + m.Description);
  Console.Write(Tone::Info,
                fmt::format("Skill requerido: {} de magia. Mana necesario: {}. Stamina necesaria: {}.",
                            m.MinSkill, m.Mana, m.Stamina));
}

void Game::on(const protocol::Ground& m) {
  for (const protocol::GroundItem& item : m.Items) {
    const Tile tile{item.X, item.Y};
    const auto lying = Ground.find(tile);
    // Checked per item, so a pile removed earlier in the same message makes room for a later one.
    if (lying == Ground.end() && Ground.size() >= kMaxGroundItems) continue;
    // Empty means that nothing lay here, which differs from an item whose particle is 0. The value
    // is copied out before the entry is overwritten or erased below.
    std::optional<int64_t> before;
    if (lying != Ground.end() && lying->second.Graphic != 0) before = lying->second.Particle;
    Particles.OnItem(tile, before, item.Graphic, item.Particle);
    if (item.Graphic != 0) {
      Ground[tile] = {item.Graphic, item.Campfire, item.Particle};
    } else if (lying != Ground.end()) {
      Ground.erase(lying);
    }
  }
}

void Game::on(const protocol::Tiles& m) { setBlocked(m); }

// The private grid always carries its own flipped set, even when the content's grid has none, so
// a flag set here never reaches the tiles it shares with the content.
void Game::setBlocked(const protocol::Tiles& m) {
  const auto found = Content.Maps.find(MapID);
  if (found == Content.Maps.end() || !found->second) return;
  // The cover is made once per stay on a map; later edits go into the same object and leave the
  // generation alone.
  if (!grid_) {
    grid_.emplace(found->second->Cover());
    ++gridGeneration_;
  }
  for (const protocol::TileState& tile : m.Tiles) grid_->SetBlocked(tile.X, tile.Y, tile.Blocked);
}

void Game::on(const protocol::Aim& m) {
  Aim = m.Kind;
  AskForTarget(m.Kind);
}

void Game::on(const protocol::Rain& m) {
  Raining = m.On;
  Particles.OnRain(m);
}

void Game::on(const protocol::CharacterParticle& m) {
  if (Actor* actor = Actors.Find(m.ID)) Particles.OnActor(actor->Emissions, m);
}

void Game::on(const protocol::Sound& m) {
  const bool ambient = (m.ID & protocol::kSoundAmbient) != 0;
  // Ambient sounds carry a rain flag that must agree with the weather now: rain ambience is
  // dropped while dry and dry ambience while raining. Other sounds skip this test.
  if (ambient && ((m.ID & protocol::kSoundRaining) != 0) != Raining) return;
  if (sounds_.size() >= kMaxSounds) return;
  sounds_.push_back({static_cast<uint16_t>(m.ID & protocol::kSoundNumber), {m.X, m.Y, ambient}, true});
}

void Game::on(const protocol::Zone& m) {
  MapName = m.Name;
  // A zone with music 0 keeps what is playing.
  if (m.Music != 0) Music = m.Music;
}

void Game::on(const protocol::Shop& m) {
  if (m.Kind == 0) {
    Shop.reset();
  } else {
    Shop = m;
  }
}

void Game::on(const protocol::ScriptMessage& m) {
  if (scriptInbox_.size() < kMaxScriptNotes) scriptInbox_.push_back({m.Channel, m.Data});
}

namespace {

// Distance in actors between the one being worked on and the one being fetched.
constexpr size_t kAhead = 8;
constexpr size_t kTickedBytes = 128;

// Brings the parts of an actor that a tick reads towards the processor, without waiting.
void prefetch([[maybe_unused]] const Actor* actor) {
#if defined(__GNUC__) || defined(__clang__)
  const auto* bytes = reinterpret_cast<const char*>(actor);
  // The fields read every tick fill an actor's first two cache lines.
  for (size_t at = 0; at < kTickedBytes; at += 64) __builtin_prefetch(bytes + at, 1);
#endif
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The alignment makes an actor start on a cache line, so 128 bytes are exactly two. Moving Mover
// further back in Actor fails the build here.
static_assert(alignof(Actor) == 64 && offsetof(Actor, Mover) + 4 * sizeof(int64_t) <= kTickedBytes,
              "an actor's tick would read beyond its first two cache lines");
#pragma GCC diagnostic pop

void Game::Tick() {
  countDown();
  // Age is tested before it grows: a flight reaches 20 on its twentieth tick and goes on the next.
  std::erase_if(Flights, [](const Flight& flight) { return flight.Age > 19; });
  for (Flight& flight : Flights) ++flight.Age;
  // Actors lie apart in memory and each is read only briefly: the first few are asked for at
  // once, then each one a few places ahead while an earlier one is worked on.
  const auto walkers = Actors.ByID();
  for (size_t i = 0; i < std::min(kAhead, walkers.size()); ++i) prefetch(walkers[i].second);
  for (size_t i = 0; i < walkers.size(); ++i) {
    if (i + kAhead < walkers.size()) prefetch(walkers[i + kAhead].second);
    Actor& actor = *walkers[i].second;
    std::erase_if(actor.Hits, [](const Hit& hit) { return hit.Age > 59; });
    for (Hit& hit : actor.Hits) ++hit.Age;
    actor.Mover.Tick();
    Particles.GiveOff(actor.Emissions, actor.ParticleAura, actor.Look);
    if ((actor.Look.Flags & protocol::kLookFaint) != 0)
      ++actor.Blinked;
    else if (actor.Blinked != 0)
      actor.Blinked = 0;
    if (actor.FX != 0) {
      ++actor.FXTicks;
      // The effect ends on the tick that takes FXLeft from 1 to 0, so 20 lasts exactly 20 ticks.
      if (actor.FXLeft-- == 1) actor.FX = 0;
    }
    // The first test stops the count at 0, so the text is cleared once and the counter never goes
    // negative.
    if (actor.BubbleLeft > 0 && actor.BubbleLeft-- == 1) actor.Bubble.clear();
  }
  Particles.StepGround(MapID, Sight());
  Particles.StepWeather();
}

std::optional<TileRect> Game::Sight() const {
  const Actor* self = Self();
  const grid::Grid* grid = Grid();
  if (!self || !grid) return std::nullopt;
  // Both sizes must be set; one alone falls back to the view. With 17 columns and the player at x
  // 15 the range is 15 - 8 - 8 = -1 to 31: it is not cut at the map's edge.
  const bool set = SightCols > 0 && SightRows > 0;
  const int64_t cols = set ? SightCols : grid->View().Width;
  const int64_t rows = set ? SightRows : grid->View().Height;
  constexpr int64_t kMargin = 8;
  const int64_t x = self->Mover.X, y = self->Mover.Y;
  return TileRect{{x - cols / 2 - kMargin, y - rows / 2 - kMargin},
                  {x + cols / 2 + kMargin, y + rows / 2 + kMargin}};
}

void Game::GroundParticles(std::vector<const GroundEmission*>& out) const {
  out.clear();
  const auto sight = Sight();
  if (!sight) return;
  for (const GroundEmission& e : Particles.Ground()) {
    // The pointers lead into the list Particles keeps, so they hold only until that list changes.
    if (sight->Holds(e.Tile)) out.push_back(&e);
  }
}

}  // namespace tarvik::clientcore
