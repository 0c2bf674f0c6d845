// Applies arbitrary server messages to a game over a small content, between ticks, the player's
// acts and the scripts' actions. After every step the script watcher builds the scripts' frame,
// and now and then, and at the end, the scene of the game is built and its console written. The
// input is a run of records: a length byte and that many bytes of message body; the byte 255 and
// one byte choosing an act; or the byte 254 and a script action (kind byte, slot, x, y and
// heading as 8 bytes each, a length byte and that many bytes of text). Whatever the numbers,
// nothing may crash, read out of bounds or grow without bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "game/clientcore/game.h"
#include "game/clientcore/script_watcher.h"
#include "game/clientcore/skill_draft.h"
#include "game/scene/build.h"
#include "game/stage/stage.h"
#include "ui/worldview/console.h"
#include "wire/protocol/codec.h"

namespace {

using namespace tarvik;

constexpr uint32_t kPlayer = 7;
constexpr uint8_t kActByte = 255;
constexpr uint8_t kScriptByte = 254;

// Reads the next `n` bytes of the input, as far as there are any; the rest reads as zero.
class Reader {
 public:
  Reader(std::span<const uint8_t> input, size_t& at) : input_(input), at_(at) {}
  uint8_t Byte() { return at_ < input_.size() ? input_[at_++] : 0; }
  int64_t Wide() {
    uint64_t bits = 0;
    const size_t n = std::min<size_t>(sizeof bits, input_.size() - at_);
    std::memcpy(&bits, input_.data() + at_, n);
    at_ += n;
    return static_cast<int64_t>(bits);
  }
  std::string Text(size_t length) {
    const size_t n = std::min(length, input_.size() - at_);
    std::string text(reinterpret_cast<const char*>(input_.data() + at_), n);
    at_ += n;
    return text;
  }

 private:
  std::span<const uint8_t> input_;
  size_t& at_;
};

// A script action of any kind and any numbers, as an engine from elsewhere may send.
exchange::Action ScriptActionFrom(Reader& in) {
  exchange::Action action;
  action.Kind = static_cast<exchange::ActionKind>(in.Byte());
  action.Slot = in.Wide();
  action.X = in.Wide();
  action.Y = in.Wide();
  action.Heading = in.Wide();
  action.Text = in.Text(in.Byte());
  return action;
}

std::shared_ptr<const content::Shared> SmallShared() {
  auto shared = std::make_shared<content::Shared>();
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->Steps.push_back({.Sheets = {{1, 3}}, .Sounds = {30, 31}});
  shape->Effects.LoopsRepeat = true;
  shape->Self.HiddenAlpha = 40;
  grid::Grid one = grid::Grid::Sized(40, 30);
  one.SetShape(shape);
  for (int64_t x = 1; x <= 40; ++x) one.Set(x, 1, grid::Tile{.Layers = {2}, .Blocked = true});
  one.Set(12, 12, grid::Tile{.Layers = {3}, .Sides = 0x5});
  grid::Grid two = grid::Grid::Sized(0, 0);  // a classic 100 by 100
  two.SetShape(shape);

  shared->WorldShape = shape;
  shared->Maps[1] = std::move(one);
  shared->Maps[2] = std::move(two);

  content::Anim* anim = &shared->Animations;
  anim->Graphics[1] = content::Graphic{.Sheet = 1, .W = 32, .H = 32};
  anim->Graphics[2] = content::Graphic{.Sheet = 2, .W = 32, .H = 32};
  anim->Graphics[3] = content::Graphic{.Frames = {1, 2}, .Speed = 3};
  anim->FXs = {{}, {.Graphic = 3}, {.Graphic = 99}};

  clientcore::ParticleSystems* systems = &shared->Particles;
  particles::ParticleSystem rain;
  rain.Particles = 8;
  rain.Graphics = {1, 2};
  rain.X1 = -200;
  rain.X2 = 200;
  rain.VY1 = 4;
  rain.VY2 = 9;
  rain.Life = {5, 20};
  rain.Friction = 1;
  rain.Gravity = true;
  rain.GravityStrength = 2;
  rain.LifeCounter = 30;
  (*systems)[1] = rain;
  rain.LifeCounter = 0;
  rain.Spin = true;
  rain.SpinHigh = 40;
  (*systems)[2] = rain;
  shared->Effects[1].Particles = {{10, 10, 1}, {10, 10, 2}, {39, 29, 2}, {0, 0, 1}};
  return shared;
}

std::shared_ptr<const texts::Texts> SmallTexts() {
  auto texts = std::make_shared<texts::Texts>();
  texts->Notices["hit"] = {.Tone = "fight", .Text = "{n} te pega {a} en {b}", .One = "{n} te roza"};
  texts->Notices["hola"] = {.Tone = "nope", .Text = "hola", .Once = true};
  texts->Wounds = {"leve", "grave"};
  texts->Body["head"] = {.Mine = "la cabeza", .Theirs = "su cabeza"};
  return texts;
}

void Enter(clientcore::Game& game) {
  protocol::Schema schema;
  schema.Skills = {"magia", "pesca"};
  schema.MaxSkill = 100;
  schema.Inventory = 20;
  schema.Spells = 6;
  game.Use(schema);
  game.UsePace(protocol::Pace{.Attack = 700, .Spell = 900, .Arrow = 500, .CombatClock = 2000});
  game.Apply(protocol::EnterWorld{.ID = kPlayer});
  game.Apply(protocol::ChangeMap{.Map = 1, .Name = "plaza"});
  game.Apply(protocol::Spawn{.ID = kPlayer, .Name = "yo", .X = 10, .Y = 10, .Heading = 3});
}

// One of the player's acts, chosen by a byte.
void Act(clientcore::Game& game, clientcore::AutoCast& cast, clientcore::SkillDraft& draft, uint8_t choice) {
  const auto heading = static_cast<world::Heading>(choice % 4 + 1);
  const clientcore::Tile tile{choice % 23, choice / 11};
  switch (choice % 12) {
    case 0:
      (void)game.Walk(game.Stagger(heading, choice));
      break;
    case 1:
      (void)game.Attack();
      break;
    case 2:
      (void)game.ClickTile(tile);
      break;
    case 3:
      game.Selected = choice % 25;
      (void)game.UseSelected(choice & 1);
      break;
    case 4:
      (void)game.Take(choice % 7, choice);
      (void)game.Give(choice);
      break;
    case 5:
      game.Spell = choice % 8;
      game.AimChosenSpell();
      (void)game.MoveChosenSpell(choice & 1);
      break;
    case 6:
      (void)game.Press(choice % 4);
      break;
    case 7:
      (void)game.Dismiss();
      break;
    case 8:
      cast.Toggle(game, game.Elapsed);
      break;
    case 9:
      draft.Change(game, choice % 3, choice % 7 - 3);
      (void)draft.Command();
      break;
    case 10:
      if (auto* open = game.Dialog.Open()) open->Step(choice % 3, choice - 128);
      break;
    default:
      game.SightCols = choice % 40;
      game.SightRows = choice % 30;
      break;
  }
}

// The frame's scene of the game, drawn at the sight size the acts chose, as a zoomed-out view
// draws it.
void Draw(stage::Stage& stage, const clientcore::Game& game, const content::Shared& shared,
          scene::Scene& out) {
  scene::View view = stage.Scene(game, shared, {.Tick = game.Elapsed, .Lead = 0.5});
  view.Cols = game.SightCols;
  view.Rows = game.SightRows;
  scene::Build(view, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<const content::Shared> shared = SmallShared();
  static const clientcore::GameContent content = clientcore::GameContent::Of(shared, SmallTexts());
  clientcore::Game game(content);
  Enter(game);
  clientcore::AutoCast cast;
  clientcore::SkillDraft draft;
  stage::Stage stage;
  worldview::ConsoleView console;
  const uilayout::Console consoleLayout{
      .X = 8, .Y = 10, .Lines = 6, .LineHeight = 14, .Width = 40, .ChatY = 100};
  scene::Scene scene;
  clientcore::ScriptWatcher watcher;
  const exchange::Rect screen{0, 0, 800, 600};
  const exchange::Rect area{0, 0, 544, 416};
  size_t steps = 0;
  const std::span<const uint8_t> input(data, size);
  for (size_t at = 0; at < input.size();) {
    const uint8_t length = input[at++];
    if (length == kActByte) {
      if (at < input.size()) Act(game, cast, draft, input[at++]);
    } else if (length == kScriptByte) {
      Reader reader(input, at);
      (void)clientcore::ScriptAction(game, ScriptActionFrom(reader));
    } else {
      const size_t n = std::min<size_t>(length, input.size() - at);
      if (auto message = protocol::Decode(input.subspan(at, n))) game.Apply(*message);
      at += n;
    }
    (void)cast.Step(game, game.Elapsed, {10, 10});
    game.Tick();
    (void)watcher.Frame(game, game.Elapsed, screen, area, {});
    // Building is slow under the sanitizers: every 16th step is enough to see each state's kind.
    if (++steps % 16 == 0) {
      Draw(stage, game, *shared, scene);
      // The console's lines come from the server: its record is written whatever their bytes.
      console.Scroll({.WheelY = static_cast<double>(steps % 3) - 1, .Over = true}, consoleLayout);
      (void)console.State(game.Console, consoleLayout, 544, std::nullopt);
    }
    (void)game.TakeHeard();
    (void)game.Campfire();
  }
  Draw(stage, game, *shared, scene);
  return 0;
}
