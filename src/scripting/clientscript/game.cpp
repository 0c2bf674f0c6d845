/*
 * Builds one runtime for a list of packages, runs their main scripts, then turns each frame's
 * Input into an Output. NewWith is the way in for the factories below; it has start wire the
 * shared Context to the runtime before a script runs. Frame brings the new view in, feeds commands
 * and interface input, steps the scripts, and hands over what they left in the Context's Output.
 * SwitchOff is final: afterwards Frame only gives the unanswered reply.
 */
#include "scripting/clientscript/game.h"

#include "foundation/clock/build_speed.h"
#include "foundation/files/embedded.h"
#include "foundation/files/memory_tree.h"
#include "foundation/text/quote.h"
#include "scripting/reactlua/packages.h"
#include "scripting/script/actions.h"
#include "scripting/script/method_sets.h"

TARVIK_EMBEDDED(InterfaceKit)

namespace tarvik::clientscript {

namespace {

// Seconds per step when the tick gives no usable distance: on the first frame, or when it stands
// still or goes back.
constexpr double kFrameStep = 1.0 / 60;

// The kit's engine runs inside the game's process and leaves garbage every frame (React's
// renders, each handler's records). At the engine's own pace its heap doubles before a
// collection ends, megabytes of the game's heap coming and going; this pace holds it within
// about a quarter of its live objects, marking more often.
constexpr int kKitCollectGoal = 110, kKitCollectStepMul = 800;

// The React-Lua packages, laid out as npm installed them: one tree shared by every engine.
const std::shared_ptr<const files::Tree>& sharedPackages() {
  static const std::shared_ptr<const files::Tree> packages = reactlua::Packages();
  return packages;
}

// Copies the bytes, so the tree does not depend on the package living on. A path the tree refuses
// fails the whole package, with an error naming owner and path.
Result<std::shared_ptr<const files::Tree>> packageTree(const exchange::Package& p) {
  auto tree = std::make_shared<files::MemoryTree>();
  for (const auto& [path, bytes] : p.Files) {
    TRY_VOID(tree->Add(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                 .transform_error(Wrap(fmt::format("{}: {}", p.Owner, text::Q(path)))));
  }
  return tree;
}

}  // namespace

Game::Game(const exchange::Store& store) : c_(store) {}

// Closes the runtime while the model and the Context its hooks reach still exist.
Game::~Game() { SwitchOff(); }

int64_t Game::Heap() { return rt_ ? rt_->Vm().Memory(true) : 0; }

int64_t Game::HeapObjects() { return rt_ ? rt_->Vm().Objects() : 0; }

int64_t Game::HostHeap() { return rt_ ? rt_->Vm().Held() : 0; }

Result<std::unique_ptr<Game>> Game::NewWith(const std::vector<exchange::Package>& packages,
                                            const exchange::Store& store,
                                            const std::optional<exchange::UI>& ui,
                                            const dmgui::TextMeasurer* measurer) {
  TRY(UIState state, NewUIState(ui));
  std::unique_ptr<Game> game(new Game(store));
  // Must be in place before start, which runs the main scripts.
  game->c_.Ui = std::move(state);
  TRY_VOID(game->start(packages, ui, measurer));
  return game;
}

Result<void> Game::start(const std::vector<exchange::Package>& packages,
                         const std::optional<exchange::UI>& ui, const dmgui::TextMeasurer* measurer) {
  const bool kit = ui && ui->Kit;
  rt_ = std::make_unique<script::Runtime>(
      model_, script::RuntimeOptions{.Clock = &clock_,
                                     .CollectGoal = kit ? kKitCollectGoal : 0,
                                     .CollectStepMul = kit ? kKitCollectStepMul : 0,
                                     .Measurer = measurer});
  // The method sets below dereference this as they register, so it is set first.
  c_.Rt = rt_.get();
  pkgs_ = packages;
  rt_->Steps = kStepBudget;
  rt_->Call = 3 * clock::kSecond * clock::kSlowdown;
  // The hooks capture this, which holds because a Game stays at one address behind its unique_ptr.
  rt_->Print = [this](std::string_view kind, std::string_view line) { c_.Log.Print(kind, line); };
  rt_->Mount("pkg", sharedPackages());
  for (const exchange::Package& p : packages) {
    if (auto added = c_.Grants.Add(p, kit); !added) {
      SwitchOff();
      return Fail(added.error());
    }
    auto tree = packageTree(p);
    if (!tree) {
      SwitchOff();
      return Fail(tree.error());
    }
    rt_->Mount(AliasOf(p.Owner), std::move(*tree));
    // One package with "ui" turns drawing on for the whole engine.
    gui_ = gui_ || p.Has("ui");
  }
  rt_->Guard = [this](luau::State& s, std::string_view kind, std::string_view what) {
    return c_.Grants.Guard(*rt_, s, kind, what);
  };
  DefineClasses(model_);
  // Needs the classes defined above, and must come before GameMethods, which connects to the
  // service's HideWorld at once.
  c_.Game.Service = model_.MustService("Orvane");
  c_.Game.Player = model_.LocalPlayer("");
  c_.Game.Inventory = model_.Make("Folder", "Inventory", c_.Game.Player);
  c_.Game.Spells = model_.Make("Folder", "Spells", c_.Game.Player);
  GameMethods(c_);
  MinimapMethods(c_);
  AudioMethods(c_);
  StoreMethods(c_);
  ScreenMethods(c_);
  // A second pass, so that every package is mounted and every host method registered before the
  // first main script runs, whatever the order of the list.
  for (const exchange::Package& p : packages) {
    // main.luau wins when both exist. An owner "a/b" with that file starts "@a.b/main.luau".
    const std::string main = p.Files.contains("main.luau") ? "main.luau" : "main.lua";
    // One failing main script ends the whole engine, including the packages already started.
    if (auto started = rt_->Start(fmt::format("@{}/{}", AliasOf(p.Owner), main)); !started) {
      SwitchOff();
      return Fail(started.error().Wrap(p.Owner));
    }
  }
  return {};
}

void Game::SwitchOff() {
  if (off_) return;
  // Set before Close, so a call that comes back here during closing returns at once. The runtime
  // object itself stays, which keeps c_.Rt valid.
  off_ = true;
  if (rt_) rt_->Close();
}

exchange::Output Game::take() {
  exchange::Output out = std::move(c_.Out);
  // A moved-from Output has no promised content, so a fresh one takes its place.
  c_.Out = {};
  c_.Log.Clear();
  return out;
}

exchange::Output Game::Frame(const exchange::Input& in) {
  if (off_) return exchange::Unanswered(in);
  // Each frame starts empty, also after a failure that unwound through it.
  struct Emptied {
    Game& g;
    // Runs after the return value is built, so a normal frame's output has already left through
    // take.
    ~Emptied() {
      g.c_.Out = {};
      g.c_.Log.Clear();
    }
  } emptied{*this};
  const clock::Nanos began = clock_.Now();
  const int64_t tick = in.View.Tick;
  // Ticks count sixtieths of a second: from 100 to 103 gives 3 / 60 = 0.05.
  const double dt = tick_ > 0 && tick_ < tick ? static_cast<double>(tick - tick_) / 60 : kFrameStep;
  tick_ = tick;
  exchange::Output& out = c_.Out;

  // Comes before commands and input, so that their handlers read this frame's view.
  Sync(c_, in);
  out.Claimed.assign(in.Events.size(), false);
  for (size_t i = 0; i < in.Events.size(); ++i) {
    const exchange::Event& e = in.Events[i];
    if (e.Kind != exchange::EventKind::Command) continue;
    // Rebuilds the typed line: name "who" gives "/who", with arguments "a b" it gives "/who a b".
    // Events of other kinds keep their false in Claimed.
    const std::string line = "/" + e.Name + (e.Args.empty() ? "" : " " + e.Args);
    out.Claimed[i] = rt_->ActionBindings().Command(line);
  }
  out.Taken.assign(in.GUI.size(), false);
  for (size_t i = 0; i < in.GUI.size(); ++i) out.Taken[i] = rt_->Gui().Feed(in.GUI[i]);
  rt_->Step(dt);

  const int64_t overruns = rt_->Overruns;
  rt_->Overruns = 0;
  // Adds up over the engine's life and is not reset by good frames: overruns of 1, 0 and 2 in
  // three frames reach the limit of 3.
  failures_ += overruns;
  if (overruns > 0 && failures_ >= kOverrunLimit) {
    // The report goes out whatever the log limit, and the writes the scripts made before the
    // switch are not lost with them.
    c_.Log.ReportAlways(
        fmt::format("los scripts se cortaron {} veces por no terminar: quedan apagados", failures_));
    out.Store = c_.Store.TakeChange();
    c_.Log.Flush();
    SwitchOff();
    // With the scripts off, no interface input counts as taken, even if Feed accepted it above.
    out.Taken.assign(in.GUI.size(), false);
    return take();
  }
  draw(in);
  for (std::string word : rt_->ActionBindings().Commands()) {
    // Drops one leading slash, so "/who" is listed as "who".
    if (word.starts_with('/')) word.erase(0, 1);
    out.Commands.push_back(std::move(word));
  }
  out.HideWorld = c_.Game.Service->ValueOf("HideWorld") == dm::Value(true);
  if (!c_.Ui.UI.Kit) out.CoreGuiOff = rt_->Core().Off();
  out.Store = c_.Store.TakeChange();
  // Comes after drawing, so that reports made there still go out with this frame.
  c_.Log.Flush();
  out.Spent = std::chrono::nanoseconds(clock_.Now() - began);
  return take();
}

void Game::draw(const exchange::Input& in) {
  const auto [visual, structure] = model_.Changes();
  const dm::Vector2 size{static_cast<double>(in.View.Screen.W), static_cast<double>(in.View.Screen.H)};
  // Without a visual change or a new screen size, GUISet is left alone and no layout is done.
  if (!visual && size == screen_) return;
  screen_ = size;
  c_.Out.GUISet = true;
  // Without "ui" the output still says the interface is set, but no layout fills it.
  if (!gui_) return;
  c_.Out.GUI = rt_->Gui().Layout(c_.Game.Player->FindFirstChild("PlayerGui"), size);
  // The layout may have moved things under a resting mouse, so hover is worked out again once a
  // mouse has been seen.
  if (rt_->Gui().Gui().Input().MouseSeen) rt_->Gui().Rehover();
}

Result<std::unique_ptr<exchange::Engine>> InProcess(const std::vector<exchange::Package>& packages,
                                                    const exchange::Store& store,
                                                    const std::optional<exchange::UI>& ui) {
  TRY(auto game, Game::NewWith(packages, store, ui));
  return std::unique_ptr<exchange::Engine>(std::move(game));
}

exchange::Starter InProcessMeasuring(const dmgui::TextMeasurer& measurer) {
  return [&measurer](const std::vector<exchange::Package>& packages, const exchange::Store& store,
                     const std::optional<exchange::UI>& ui) -> Result<std::unique_ptr<exchange::Engine>> {
    TRY(auto game, Game::NewWith(packages, store, ui, &measurer));
    return std::unique_ptr<exchange::Engine>(std::move(game));
  };
}

scriptpkg::Files ClientFiles() {
  scriptpkg::Files files;
  for (const files::EmbeddedFile& f : embedded::InterfaceKit().Files()) {
    // Takes "main.luau", but not "parts/list.luau" or "main.json".
    if (f.path.find('/') != std::string_view::npos || !f.path.ends_with(".luau")) continue;
    files.emplace(std::string(f.path), fields::Bytes(f.data.begin(), f.data.end()));
  }
  return files;
}

// Permissions::Add accepts this owner only in an engine whose settings have Kit set, as NewKit
// does.
exchange::Package KitPackage() {
  return {.Owner = std::string(kKitOwner),
          .Name = "Orvane",
          .Files = ClientFiles(),
          .Permissions = {std::begin(kPermissions), std::end(kPermissions)},
          .Required = false,
          .Kit = true};
}

Result<std::unique_ptr<Game>> NewKit(fields::Bytes layout, exchange::UI::SizeLookup sizeOf,
                                     std::string screen, const exchange::Package& package) {
  // Kit also selects the tighter collection pace in start. The engine begins with an empty store
  // and no measurer.
  exchange::UI ui{
      .Layout = std::move(layout), .Screen = std::move(screen), .SizeOf = std::move(sizeOf), .Kit = true};
  return Game::NewWith({package}, {}, ui);
}

Result<std::unique_ptr<Game>> NewCore(fields::Bytes layout, exchange::UI::SizeLookup sizeOf,
                                      std::string screen) {
  return NewKit(std::move(layout), std::move(sizeOf), std::move(screen), KitPackage());
}

}  // namespace tarvik::clientscript
