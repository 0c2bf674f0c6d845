// The client's picture of one play session: the player's character and everyone in view, the
// map, the ground, the player's numbers, the console and what waits to be played or handed on.
// It changes in two ways, both on the frame loop: Apply folds in one server message, and the
// player's acts change it locally and return the message to send. Nothing here touches the
// network. Every number from the wire is checked before it indexes anything.
//
// The game is made of parts that each keep one concern: the Console of text lines, the Actors on
// the map, the Particles running on actors, tiles and in the weather, the Dialog of the open
// server window, the Watch of a watched player and the extension values, and the Far actors;
// Apply hands each message to the part it concerns.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/clientcore/actors.h"
#include "game/clientcore/console.h"
#include "game/clientcore/dialog.h"
#include "game/clientcore/far.h"
#include "game/clientcore/particles.h"
#include "game/clientcore/tile.h"
#include "game/clientcore/watch.h"
#include "model/content/anim.h"
#include "model/content/shared.h"
#include "model/grid/grid.h"
#include "model/rules/cadence.h"
#include "model/texts/texts.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::clientcore {

// What an opened game gives the session, shared read-only with drawing.
struct GameContent {
  std::map<int64_t, std::shared_ptr<const grid::Grid>> Maps;  // by map number
  std::shared_ptr<const content::Anim> Anim;
  std::shared_ptr<const texts::Texts> Texts;  // may be absent
  std::shared_ptr<const ParticleSystems> Particles;
  std::shared_ptr<const MapEffectsByMap> Effects;  // particles placed on the maps
  bool AlwaysInCombat = false;                     // the key bindings have no combat-mode key
  uint64_t ParticleSeed = 1;                       // the same messages draw the same particles

  // The tables of an opened game's shared content, pointing into it without copying.
  static GameContent Of(const std::shared_ptr<const content::Shared>& shared,
                        std::shared_ptr<const texts::Texts> texts);
};

// An item lying on a tile.
struct Lying {
  uint32_t Graphic = 0;
  bool Campfire = false;
  uint16_t Particle = 0;
};

struct Flight {
  uint32_t From = 0;
  uint32_t To = 0;
  uint32_t Graphic = 0;
  int64_t Age = 0;
};

struct Spot {
  int64_t X = 0;
  int64_t Y = 0;
  bool Ambient = false;
};

struct Heard {
  uint16_t ID = 0;
  clientcore::Spot Spot;
  bool Placed = false;
};

struct ScriptNote {
  std::string Channel;
  protocol::Bytes Data;
};

// Player state bits as the server sends them.
inline constexpr uint16_t kDead = 0x001, kSailing = 0x002, kResting = 0x004, kParalyzed = 0x008,
                          kMeditating = 0x010, kBlind = 0x020, kStupid = 0x040, kPoisoned = 0x100,
                          kHidden = 0x200;

inline constexpr uint8_t kAimSpell = 100;  // the aim kind of a spell being aimed
inline constexpr size_t kMaxSounds = 32;
inline constexpr size_t kMaxScriptNotes = 256;
// Items lying on one map: more than a map's worth of piles, yet a server cannot fill the memory.
inline constexpr size_t kMaxGroundItems = 65536;
// Damage numbers over one character and projectiles in flight: each lives a second or less and
// is drawn every frame, so a server sending them by the thousand a tick would stall the frame.
inline constexpr size_t kMaxHits = 64;
inline constexpr size_t kMaxFlights = 256;
inline constexpr int64_t kTicksPerSecond = 60;

class Game {
 public:
  explicit Game(GameContent content);
  // Movers of the player hold a test on the actors, so a game stays where it was made.
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Folds one server message in; never fails, whatever its numbers.
  void Apply(const protocol::Message& message);

  // Sizes the inventory, spell list and skill values from the schema.
  void Use(const protocol::Schema& schema);
  // Builds the act cadence and clock from the server's pace.
  void UsePace(const protocol::Pace& pace);

  // The current map's grid: the private copy once the server changed a tile, else the
  // content's; null when the content has no such map.
  const grid::Grid* Grid() const;
  // Changes whenever Grid() starts returning another grid object (a map change, the game's own
  // copy made on the first edit), and never for edits inside the same object.
  uint64_t GridGeneration() const { return gridGeneration_; }
  bool Is(uint16_t bits) const { return (State & bits) != 0; }
  const Actor* Self() const { return Actors.Find(self_); }
  Actor* Self() { return Actors.Find(self_); }
  uint32_t SelfID() const { return self_; }
  bool InView(Tile from, Tile to) const;
  bool Ready() const { return Grid() != nullptr && Self() != nullptr; }
  std::vector<uint16_t> TakeSounds();
  std::vector<Heard> TakeHeard();
  std::vector<ScriptNote> TakeScriptNotes();
  size_t SoundsWaiting() const { return sounds_.size(); }
  size_t ScriptNotesWaiting() const { return scriptInbox_.size(); }
  // The act clock's time: elapsed ticks in milliseconds, truncated.
  int64_t NowMillis() const { return Elapsed * 1000 / kTicksPerSecond; }
  const rules::Clock* ActClock() const { return clock_ ? &*clock_ : nullptr; }

  // Writes a notice to the console and over its speaker.
  void WriteNotice(const protocol::Notice& notice);
  // Ticks a bubble of the text stays, from the world shape's speech timings.
  int64_t BubbleTicks(std::string_view text, bool spell) const;
  // Writes the prompt for the kind of target the server asked for.
  void AskForTarget(uint8_t kind);

  // The player's acts: each changes the local picture where the outcome is predictable and
  // returns the message to send, or none.
  std::optional<protocol::Message> Walk(world::Heading heading);
  std::optional<protocol::Message> Attack();
  std::optional<protocol::Message> UseSelected(bool click);
  std::optional<protocol::Message> EquipSelected();
  // A click on a tile in view: the answer to a pending aim, else a plain Click. An aimed act
  // that the act clock refuses sends nothing and keeps the aim.
  std::optional<protocol::Message> ClickTile(Tile tile);
  protocol::CombatMode ToggleCombat();
  // How much of a slot can be dropped; slot 255 is the gold.
  int64_t Droppable(int64_t slot) const;
  // One tick of the clock and of the player's own mover only.
  void Advance();
  // Drawing opacity of an actor, 0 to 1; the player's own hidden character keeps the world
  // shape's least opacity.
  double Opacity(const Actor& actor) const;

  // One tick of the frame loop: holds count down, movers advance, short-lived things age,
  // particles move.
  void Tick();

  // Trading with the open shop or bank.
  const protocol::ShopSlot* ShopEntry(int64_t slot) const;
  // Buys from a merchant or withdraws from a bank.
  std::optional<protocol::Message> Take(int64_t slot, int64_t amount) const;
  // Sells or deposits the selected inventory slot.
  std::optional<protocol::Message> Give(int64_t amount) const;

  // Spells: the chosen one is `Spell` when it names a non-empty slot.
  bool SpellChosen() const;
  std::string SpellName(int64_t slot) const;
  void AimChosenSpell();
  std::optional<protocol::Message> AskSpellInfo() const;
  std::optional<protocol::Message> MoveChosenSpell(bool up);
  // While stupid, the heading drawn from `random` (0 to 3); else the heading asked for.
  world::Heading Stagger(world::Heading heading, int64_t random) const;

  // The act clock, asked and booked at the current time.
  bool Due(rules::Act act) const;
  // Books the act when it falls due within 250 ms, at the later of now and its due time.
  void Spend(rules::Act act);

  // Server windows.
  std::optional<protocol::Message> Press(int64_t button) const;
  std::optional<protocol::Message> Dismiss();

  bool Watching() const { return Watch.Watching(); }
  const std::vector<uint32_t>& FarOrder() const { return Far.Order(); }
  // Whether a campfire lies within 8 tiles across and 6 up or down of the player.
  bool Campfire() const;

  // Where ground particles live and move: around the player, 8 tiles beyond the sight size
  // (SightCols by SightRows, or the view); none without a player on a known map.
  std::optional<TileRect> Sight() const;
  // The ground emitters in sight, in list order, into a list the caller keeps.
  void GroundParticles(std::vector<const GroundEmission*>& out) const;
  const particles::Emitter* Weather() const { return Particles.Weather(); }

  GameContent Content;
  clientcore::Console Console;
  clientcore::Actors Actors;
  clientcore::Particles Particles;
  clientcore::Dialog Dialog;
  clientcore::Watch Watch;
  FarActors Far;

  protocol::Schema Schema;
  int64_t MapID = 0;
  std::string MapName;
  int64_t Music = 0;
  protocol::Stats Stats;
  std::vector<protocol::ItemSlot> Inventory;
  std::map<Tile, Lying> Ground;
  std::vector<Flight> Flights;
  uint16_t State = 0;
  bool Raining = false;
  uint8_t Darkness = 0;
  std::optional<protocol::Sign> Sign;
  uint8_t Aim = 0;
  int64_t Selected = 0;
  bool CombatMode = false;
  bool AlwaysInCombat = false;
  protocol::Skills Skills;
  std::vector<std::string> Creatures;
  std::vector<std::string> Spells;
  int64_t Spell = 0;
  std::optional<protocol::Shop> Shop;
  bool Over = false;
  std::optional<protocol::Restarting> Restarting;
  int64_t Elapsed = 0;  // ticks since the game began
  int64_t Hold = 0;     // ticks before the next walk
  int64_t TurnHold = 0;
  // The sight size in tiles for ground particles; 0 takes the view's (zoomed-out views set it).
  int64_t SightCols = 0;
  int64_t SightRows = 0;

 private:
  template <class T>
  friend struct Handles;

  void on(const protocol::EnterWorld& m);
  void on(const protocol::ChangeMap& m);
  void on(const protocol::Spawn& m);
  void on(const protocol::Despawn& m);
  void on(const protocol::CharacterMove& m);
  void on(const protocol::Position& m);
  void on(const protocol::CharacterLook& m);
  void on(const protocol::CharacterSpeed& m);
  void on(const protocol::CharacterTag& m);
  void on(const protocol::CharacterAttrs& m);
  void on(const protocol::Effect& m);
  void on(const protocol::Damage& m);
  void on(const protocol::Projectile& m);
  void on(const protocol::Chat& m);
  void on(const protocol::Notice& m) { WriteNotice(m); }
  void on(const protocol::Stats& m) { Stats = m; }
  void on(const protocol::Inventory& m);
  void on(const protocol::Skills& m) { Skills = m; }
  void on(const protocol::Spells& m);
  void on(const protocol::SpellDetails& m);
  void on(const protocol::Creatures& m) { Creatures = m.Names; }
  void on(const protocol::Ground& m);
  void on(const protocol::Tiles& m);
  void on(const protocol::Sign& m) { Sign = m; }
  void on(const protocol::Aim& m);
  void on(const protocol::State& m) { State = m.Flags; }
  void on(const protocol::Rain& m);
  void on(const protocol::Daylight& m) { Darkness = m.Darkness; }
  void on(const protocol::Sound& m);
  void on(const protocol::Music& m) { Music = m.ID; }
  void on(const protocol::Zone& m);
  void on(const protocol::Shop& m);
  void on(const protocol::ScriptMessage& m);
  void on(const protocol::Restarting& m) { Restarting = m; }
  void on(const protocol::Bye&) { Over = true; }
  void on(const protocol::CharacterParticle& m);
  void on(const protocol::GroundParticle& m) { Particles.OnGround(m); }
  void on(const protocol::Window& m) { Dialog.Show(m); }
  void on(const protocol::Watch& m);
  void on(const protocol::Deed& m) { Watch.Add(m); }
  void on(const protocol::Ext& m);
  void on(const protocol::FarActors& m) { Far.Apply(m); }
  void on(const protocol::FarMoves& m) { Far.Apply(m); }
  void on(const protocol::FarGone& m) { Far.Apply(m); }
  void on(const protocol::MapTiles& m);

  void spawn(const protocol::Spawn& m);
  void moveTo(Actor& actor, int64_t x, int64_t y);
  void effect(Actor& actor, uint16_t fx, uint16_t loops);
  void setBlocked(const protocol::Tiles& m);
  int64_t walkPerTick(int64_t permille) const;
  void restartClock();
  void countDown();
  std::optional<protocol::Message> targeted(uint8_t aim, Tile tile);
  void footstep(Actor& actor);
  std::array<int64_t, 2> stepSounds(int64_t x, int64_t y) const;
  bool nearSelf(int64_t x, int64_t y, int64_t across, int64_t upDown) const;

  uint32_t self_ = 0;
  std::string lastOnce_;            // the last once-only notice shown
  std::optional<grid::Grid> grid_;  // the current map with the server's changes
  uint64_t gridGeneration_ = 0;
  std::deque<Heard> sounds_;
  std::vector<ScriptNote> scriptInbox_;
  std::optional<rules::Cadence> pace_;
  std::optional<rules::Clock> clock_;
};

}  // namespace tarvik::clientcore
