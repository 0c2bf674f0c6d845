// The assistant's in-game tools in a real window: the play screen runs in this process over the
// stand-in with its editor on, so that a task of the test calls the tools as the assistant's
// bridge will. The game master opens the studio with "/studio"; a "pedir_seleccion" call shows
// the banner, a drag over the world marks an area and Enter confirms it; "donde_estoy" tells the
// place with what the server has near; "ir_a" takes the game master beside a creature.
#include <algorithm>
#include <future>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "tests/e2e/studio_fixture.h"
#include "ui/app/open_game.h"
#include "ui/enter/enter.h"
#include "ui/play/play_screen.h"
#include "ui/studio/mode.h"
#include "ui/studio/opening.h"

namespace tarvik::e2e {
namespace {

// What the frame loop shows, copied on the loop each tick for the test's own task.
struct Seen {
  bool ready = false, on = false, opening = false, picking = false, ended = false;
  play::WorldView view;
  int64_t map = 0, x = 0, y = 0;
  std::vector<studio::Tool> tools;
  std::vector<std::string> console;
  std::string notice, confirm;
  size_t drafted = 0, history = 0;
  std::multimap<std::string, gfx::Point> texts;  // the panel's texts at their middles, layout units
  studio::ByteCall editor;
};

// The play screen of the game process in this process, over the stand-in: signed in and entered
// as the enter screen would, with studio mode as its one mode, in a window of 800 x 600 layout
// units at a scale.
class StudioInProcess : public StudioInGame {
 protected:
  template <class F>
  bool seenUntil(F holds, std::chrono::seconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::scoped_lock hold(mutex_);
        if (holds(seen_)) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  Seen seen() {
    std::scoped_lock hold(mutex_);
    return seen_;
  }
  static bool has(const Seen& s, std::string_view line) {
    return std::ranges::find(s.console, line) != s.console.end();
  }
  // The middle of a tile in window pixels.
  gfx::Point tileAt(const Seen& s, int64_t x, int64_t y) const {
    const double lx = s.view.Screen.X0 + (double(x) * play::kTile - s.view.OriginX + 16) * s.view.Scale;
    const double ly = s.view.Screen.Y0 + (double(y) * play::kTile - s.view.OriginY + 16) * s.view.Scale;
    return {int(lx * scale_), int(ly * scale_)};
  }
  // A tool's run on a task of the test's own, as the assistant's bridge will call it.
  std::future<Result<std::string>> call(size_t tool, std::string input) {
    return std::async(std::launch::async,
                      [run = seen().tools.at(tool).Run, input = std::move(input)] { return run({}, input); });
  }
  // A click on the panel's topmost text of that label.
  void clickText(std::string_view text) {
    const Seen now = seen();
    auto [first, last] = now.texts.equal_range(std::string(text));
    ASSERT_NE(first, last) << "no " << text << " in the panel";
    auto top =
        std::min_element(first, last, [](const auto& a, const auto& b) { return a.second.Y < b.second.Y; });
    clickAt(top->second.X, top->second.Y, scale_);
  }
  // A file of the draft written as the assistant's mirror writes it, over the session's carrier.
  void write(std::string path, std::string content) {
    const studio::Request r{.Op = "write", .Path = std::move(path), .Content = std::move(content)};
    auto done = seen().editor({}, *json::Encode(r));
    ASSERT_TRUE(done) << done.error().Text();
    ASSERT_NE(done->find(R"("ok":true)"), std::string::npos) << *done;
  }
  void openStudioHere() {
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.ready; })) << said();
    clock::Settle(1000ms);
    display_->MoveTo(int(400 * scale_), int(300 * scale_));
    chat("/studio");
  }

  // Plays until the script has run and the game master has left with Escape; true when the frame
  // loop ended by itself.
  void play(double scale, const std::function<void()>& script) {
    scale_ = scale;
    auto loaded = base::Load(root() / "base");
    ASSERT_TRUE(loaded) << loaded.error().Text();
    auto stack = stack::Open(std::move(*loaded), {});
    ASSERT_TRUE(stack) << stack.error().Text();
    auto faces = font::LoadBuiltin();
    ASSERT_TRUE(faces);
    clock::SystemWall wall;
    files::StringWriter console;
    log::Logger log(wall, &console);

    std::unique_ptr<gfx::Window> window;
    app::ScreenFactories screens{.Play = [this](app::App& a, std::unique_ptr<clientcore::Link> link,
                                                std::unique_ptr<clientcore::Game> game,
                                                const std::string&) -> std::unique_ptr<app::Screen> {
      auto mode = std::make_unique<studiomode::StudioPlayMode>(
          studiomode::Setup{.Opener = [this](clientcore::Link& l, const tasks::StopToken& stop)
                                -> Result<std::shared_ptr<studiomode::StudioSession>> {
            TRY(studiomode::Opened opened, studiomode::OpenSession(l, monotonic_, stop));
            return opened.Session;
          }});
      studio_ = mode.get();
      play::PlayModes modes;
      modes.push_back(std::move(mode));
      auto made =
          std::make_unique<play::PlayScreen>(a, std::move(link), std::move(game), std::move(modes), 1);
      screen_ = made.get();
      return made;
    }};
    app::WindowControl control{.Size = [&window] { return window ? window->GetSize() : gfx::Size{}; },
                               .SetSize =
                                   [&window](int w, int h) {
                                     if (window) window->SetSize(w, h);
                                   }};
    const app::GameConfig config{.Dial =
                                     [this](const std::string& address, const std::string&) {
                                       return transport::Dial(address,
                                                              transport::PinFile{.Path = root() / "pins"});
                                     },
                                 .Text = faces->Text};
    auto opened = app::OpenGame(config, *stack, std::move(screens), std::move(control), log);
    ASSERT_TRUE(opened) << opened.error().Text();
    app::App& app = *opened->App;
    app.UsePrefsOf({});
    auto link = opened->Greet(server_->Address(), "");
    ASSERT_TRUE(link) << link.error().Text();
    ASSERT_TRUE((*link)->Authenticate(request("Ana").Ticket));
    auto game = enter::NewGame(app, (*link)->Welcome());
    ASSERT_TRUE((*link)->Enter(protocol::Login{.Name = "Ana"}, *game));
    app.Resume({}, {}, std::move(*link), std::move(game), "Ana");
    auto made =
        gfx::Window::Open({.Title = "Orvane Online", .Width = int(800 * scale), .Height = int(600 * scale)});
    ASSERT_TRUE(made) << made.error().Text();
    window = std::move(*made);
    window->SetPosition(0, 0);

    std::thread player([&] {
      script();
      // Leaving: a request still open takes the first Escape.
      display_->MoveTo(int(400 * scale), int(300 * scale));
      for (int i = 0; i < 3 && !seen().ended; ++i) {
        display_->Tap("Escape");
        clock::Settle(700ms);
      }
    });
    auto ran = app::Run(*window, app, {.Inject = [&](gfx::Input&) { sample(); }});
    {
      std::scoped_lock hold(mutex_);
      seen_.ended = true;
    }
    player.join();
    EXPECT_TRUE(ran) << ran.error().Text();
    app.Close();
    screen_ = nullptr;
    studio_ = nullptr;
    window.reset();
  }

  double scale_ = 1;
  clock::SystemMonotonic monotonic_;

 private:
  // On the frame loop.
  void sample() {
    Seen now;
    if (screen_ != nullptr && studio_ != nullptr) {
      const clientcore::Game& g = screen_->Game();
      now.ready = g.Ready();
      now.on = studio_->Session().On();
      now.opening = studio_->Session().Opening();
      now.notice = studio_->Session().Notice();
      now.picking = dynamic_cast<studiomode::Picker*>(studio_->SidePanel().Pointer.get()) != nullptr;
      now.view = screen_->View();
      if (const clientcore::Actor* self = g.Self()) now.x = self->Mover.X, now.y = self->Mover.Y;
      now.map = g.MapID;
      if (now.on) now.tools = studio_->Tools().List();
      for (const auto& line : g.Console.Lines()) now.console.push_back(line.Text);
      const studiomode::Studio& s = studio_->Session();
      now.confirm = s.Confirm();
      now.drafted = s.Drafted().size();
      now.history = s.History().size();
      if (const studiomode::StudioSession* session = s.Session()) now.editor = session->Call;
      for (const dmgui::Draw& d : studio_->SidePanel().Core().GUI())
        if (!d.Text.empty())
          now.texts.emplace(d.Text, gfx::Point{int(d.XAlign < 0   ? d.Pos.X + 8
                                                   : d.XAlign > 0 ? d.Pos.X + d.Size.X - 8
                                                                  : d.Pos.X + d.Size.X / 2),
                                               int(d.Pos.Y + d.Size.Y / 2)});
    }
    std::scoped_lock hold(mutex_);
    seen_ = std::move(now);
  }

  play::PlayScreen* screen_ = nullptr;
  studiomode::StudioPlayMode* studio_ = nullptr;
  std::mutex mutex_;
  Seen seen_;
};

class StudioTools : public StudioInProcess, public ::testing::WithParamInterface<double> {};

TEST_P(StudioTools, MarksAnAreaForAToolCallTellsThePlaceAndGoesToACreature) {
  const double scale = GetParam();
  const std::string tag = fmt::format("x{}", scale);
  if (display_->Screen().Width() < 1180 * scale || display_->Screen().Height() < 600 * scale)
    GTEST_SKIP() << "the display is too small for a window of that scale";
  serve({"ana"}, true);
  play(scale, [&] {
    openStudioHere();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.on && s.tools.size() == 3; })) << said();
    ASSERT_TRUE(waitFor("say", 1)) << said();
    clock::Settle(1500ms);

    // The assistant asks for an area, from a task of its own.
    auto marked = call(1, R"({"texto":"¿Dónde va el bosque nuevo? Marcá el claro al este del pueblo, )"
                          R"(lejos de las casas y del camino, así no tapa nada.","tipo":"area"})");
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.picking; }));
    clock::Settle(500ms);
    keepScreen("studio-marking-banner-" + tag);
    const Seen at = seen();
    const gfx::Point from = tileAt(at, at.x + 1, at.y - 1);
    const gfx::Point to = tileAt(at, at.x + 3, at.y + 1);
    display_->MoveTo(from.X, from.Y);
    display_->Button(1, true);
    display_->MoveTo((from.X + to.X) / 2, (from.Y + to.Y) / 2);
    display_->MoveTo(to.X, to.Y);
    clock::Settle(300ms);
    keepScreen("studio-marking-drag-" + tag);
    display_->Button(1, false);
    clock::Settle(300ms);
    keepScreen("studio-marking-marked-" + tag);
    display_->Tap("Return");
    ASSERT_EQ(marked.wait_for(clock::TestLimit(10s)), std::future_status::ready);
    const Result<std::string> area = marked.get();
    ASSERT_TRUE(area) << area.error().Text();
    EXPECT_EQ(*area, fmt::format(R"({{"mapa":{},"x1":{},"y1":{},"x2":{},"y2":{}}})", at.map, at.x + 1,
                                 at.y - 1, at.x + 3, at.y + 1));
    EXPECT_TRUE(seenUntil([](const Seen& s) { return !s.picking; }, 3s)) << "the banner is gone";
    EXPECT_TRUE(has(seen(), fmt::format("Marcaste el mapa {}, de ({}, {}) a ({}, {}).", at.map, at.x + 1,
                                        at.y - 1, at.x + 3, at.y + 1)));

    // Where the game master is, with what the server has near.
    auto asked = call(0, "{}");
    const Result<std::string> where = asked.get();
    ASSERT_TRUE(where) << where.error().Text();
    EXPECT_NE(where->find(fmt::format(R"("modo_estudio":true,"mapa":{},)", at.map)), std::string::npos)
        << *where;
    EXPECT_NE(where->find(R"("borrador":true,"pestana":"Diradi 1")"), std::string::npos) << *where;
    EXPECT_GE(count("around"), 1u);
    // Beside the first creature the server has near.
    const size_t creature = where->find(R"({"tipo":"criatura","num":)");
    ASSERT_NE(creature, std::string::npos) << "a creature near the start: " << *where;
    const int64_t num = std::stoll(where->substr(creature + 25));
    auto going = call(2, fmt::format(R"({{"criatura":{}}})", num));
    const Result<std::string> went = going.get();
    ASSERT_TRUE(went) << went.error().Text();
    const auto there = server_->Where(standin::kFirstPlayer);
    EXPECT_EQ(*went, fmt::format("Listo: el GM está en el mapa {} (Ferrow), x {}, y {}.", there.Map, there.X,
                                 there.Y));
    EXPECT_GE(count("goto"), 1u);
    clock::Settle(800ms);
    keepScreen("studio-tools-went-" + tag);
  });
}

// The draft's life from the changes tab: a change undone, the draft discarded with two presses, a
// new change published into the base; then studio mode left, entered again, and the game ended.
TEST_F(StudioInProcess, UndoesDiscardsWithTwoPressesPublishesLeavesAndEntersAgain) {
  serve({"ana"}, true);
  play(1, [&] {
    openStudioHere();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.on && s.editor; })) << said();
    ASSERT_TRUE(waitFor("say", 1)) << said();
    write("text/nota.txt", "hola\n");
    write("text/otra.txt", "chau\n");
    clickText("Cambios");
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.drafted == 2 && s.history == 2; }))
        << seen().drafted << " drafted, " << seen().history
        << " in the history, tab shown: " << seen().texts.count("Sin publicar");
    clock::Settle(500ms);
    keepScreen("studio-changes-two");

    // The newest change, first in the history, is undone.
    clickText("deshacer");
    ASSERT_TRUE(waitFor("revert", 1)) << said();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.notice == "Deshecho." && s.drafted == 1; }));
    EXPECT_FALSE(files::LinkInfo(root() / "state" / "pending" / "text" / "otra.txt"));

    clickText("Descartar");
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.confirm == "discard"; }));
    EXPECT_EQ(count("discard"), 0u) << "the first press only arms it";
    keepScreen("studio-changes-armed");
    // The second press discards. The armed press lasts a few seconds of ticks: a press that a
    // late frame missed is made again, and where the armed one has run out by then, the button
    // is armed once more first.
    for (int i = 0; i < 3; ++i) {
      if (seen().texts.count("¿Seguro? Tocá de nuevo") == 0) {
        clickText("Descartar");
        ASSERT_TRUE(seenUntil([](const Seen& s) { return s.confirm == "discard"; }));
      }
      clickText("¿Seguro? Tocá de nuevo");
      if (waitFor("discard", 1, 3s)) break;
    }
    ASSERT_TRUE(waitFor("discard", 1)) << said();
    ASSERT_TRUE(seenUntil([](const Seen& s) {
      return s.notice == "Descartado: el borrador es el juego de nuevo." && s.drafted == 0;
    }));
    EXPECT_FALSE(files::LinkInfo(root() / "state" / "pending" / "text" / "nota.txt"));

    write("text/nota.txt", "publicado\n");
    clickText("Cambios");
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.drafted == 1; }));
    clock::Settle(300ms);
    clickText("Publicar para todos");
    ASSERT_TRUE(waitFor("publish", 1)) << said();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.notice.starts_with("Publicado: 1 archivo. "); }))
        << seen().notice;
    EXPECT_EQ(files::Read(root() / "base" / "text" / "nota.txt").value_or(""), "publicado\n");
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.drafted == 0; }));
    clock::Settle(300ms);
    keepScreen("studio-changes-published");

    const size_t hellos = count("hello");
    display_->MoveTo(400, 300);
    chat("/studio");
    ASSERT_TRUE(waitFor("exit", 1)) << said();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return !s.on && !s.opening; }));
    chat("/studio");
    ASSERT_TRUE(waitFor("hello", hellos + 1)) << said();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.on; }));
    EXPECT_EQ(count("hello"), hellos + 1) << "entering again asks no opener";
  });
  EXPECT_TRUE(seen().ended);
}

// A server without studio, and one that never answers the greeting, are told in the console;
// a connection dropped in the middle of a request ends the game, and with it the request.
TEST_F(StudioInProcess, TheServersFailuresGiveTheirTexts) {
  serve({"ana"}, false);
  play(1, [&] {
    openStudioHere();
    EXPECT_TRUE(seenUntil([](const Seen& s) {
      return s.ready && !s.opening &&
             has(s,
                 "Studio: este servidor no te deja usar Studio: hace falta ser GM y que el servidor tenga "
                 "Studio prendido (--studio)");
    })) << said();
    EXPECT_FALSE(seen().on);
  });
  serve({"ana"}, true);
  server_->Studio().Silent = true;
  play(1, [&] {
    openStudioHere();
    EXPECT_TRUE(seenUntil([](const Seen& s) {
      return !s.opening && has(s, "Studio: el servidor no contestó: puede ser de una versión sin Studio");
    })) << said();
    EXPECT_FALSE(seen().on);
    keepScreen("studio-silent-server");
  });
  serve({"ana"}, true);
  play(1, [&] {
    openStudioHere();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.on && s.tools.size() == 3; })) << said();
    server_->Studio().Hangup = true;
    const auto before = std::chrono::steady_clock::now();
    auto going = call(2, R"({"mapa":1,"x":40,"y":40})");
    ASSERT_EQ(going.wait_for(clock::TestLimit(10s)), std::future_status::ready)
        << "the request ends with the game";
    EXPECT_FALSE(going.get());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_TRUE(seenUntil([](const Seen& s) { return s.ended; }, 5s)) << "the game ends with its connection";
  });
}

// Ending the game with steps in flight (a publish the server never answers), a tool waiting on
// the frame loop, one waiting for its request and a marking under way ends every task at once.
TEST_F(StudioInProcess, EndingTheGameEndsEveryTask) {
  serve({"ana"}, true);
  std::vector<std::future<Result<std::string>>> calls;
  play(1, [&] {
    openStudioHere();
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.on && s.tools.size() == 3; })) << said();
    ASSERT_TRUE(waitFor("say", 1)) << said();
    calls.push_back(call(1, R"({"texto":"¿Dónde?"})"));
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.picking; }));
    server_->Studio().Silent = true;
    calls.push_back(call(2, R"({"mapa":1,"x":40,"y":40})"));
    ASSERT_TRUE(waitFor("goto", 1)) << said();
    display_->Tap("Escape");  // the marking ends as not answered
    ASSERT_EQ(calls[0].wait_for(clock::TestLimit(5s)), std::future_status::ready);
    EXPECT_EQ(*calls[0].get(), "cancelado");
    EXPECT_TRUE(has(seen(), "No marcaste nada."));
    calls.push_back(call(1, R"({"texto":"¿Y acá?"})"));
    ASSERT_TRUE(seenUntil([](const Seen& s) { return s.picking; }));
    for (int i = 0; i < 40; ++i) calls.push_back(call(0, "{}"));
  });
  const auto ended = std::chrono::steady_clock::now();
  for (size_t i = 1; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].wait_for(clock::TestLimit(5s)), std::future_status::ready) << "call " << i;
    (void)calls[i].get();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - ended, 3s);
}

INSTANTIATE_TEST_SUITE_P(Scales, StudioTools, ::testing::Values(1.0, 1.5, 2.0));

}  // namespace
}  // namespace tarvik::e2e
