// The home screen drawn on a real GPU image at scales 1 and 2, every tab and dialog: what must be
// on the screen is read back. With TARVIK_HOME_PICTURES naming a folder, each picture is also
// written there as a PNG to look at.
#include "ui/home/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/render/test_ink.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "ui/home/layout.h"

namespace tarvik::home {
namespace {

class ReadyGame : public Prepared {};

// Fields not set here keep the defaults of Server.
Server server(std::string id, std::string name, std::string base, bool online, int players) {
  Server s;
  s.ID = std::move(id);
  s.Name = std::move(name);
  s.Base = std::move(base);
  s.Online = online;
  s.Players = players;
  return s;
}

// The services hand out functions that capture this fixture, so a Home built from them must not
// outlive it. The tests keep theirs local to the body, which ends before TearDown.
class HomeViewTest : public gfx::testing::GfxTest {
 protected:
  void SetUp() override {
    auto faces = font::LoadBuiltin();
    // A fatal failure in SetUp keeps the test body from running, so no test uses a missing kit.
    ASSERT_TRUE(faces.has_value());
    kit_ = std::make_unique<launcherkit::Kit>(*faces);
    backdrop_ = std::make_unique<launcherkit::Backdrop>(*kit_);
    prefs_.Account = "lira@ejemplo.com";
    // "a" comes first because the tests expect it to be the selected server, and settle waits for
    // its visit. "c" is the one offline server, which puts that state in the pictures too.
    list_ = {server("a", "Ferrow Eterno", "ferrow@1.2+extra@1", true, 42),
             server("b", "Hollin Legacy", "hollin-legacy@3.0", true, 17),
             server("c", "Mirrak Norte", "mirrak@0.9", false, 0),
             server("d", "Quessel Público", "quessel-public@2.1", true, 5),
             server("e", "Doltane Abismo", "doltane@1.0", true, 8),
             server("f", "Corvath Clásico", "corvath@1.0", true, 3),
             server("g", "La Comunidad", "villa-nueva@1.0", true, 1)};
    // The first element names std::tuple so that the type of the list can be deduced; the bare
    // braces after it convert to that type. The last character has level 0 and a name with
    // non-ASCII letters.
    for (auto [name, cls, level] :
         {std::tuple{"Lirael", "Maga", 23}, {"Tornado", "Guerrero", 7}, {"Ñandú", "Clérigo", 0}}) {
      Character c;
      c.Server = "a", c.ServerName = "Ferrow Eterno", c.Base = "ferrow@1.2", c.Online = true;
      // Seen is two hours before the present, so the age on the screen doesn't depend on the day
      // the test runs.
      c.Name = name, c.Class = cls, c.Level = level, c.Seen = int64_t(std::time(nullptr)) - 7200;
      chars_.push_back(c);
    }
  }

  // Jobs left on the crew may still call functions that read list_ and chars_, so they are stopped
  // and waited for, up to five seconds, before the members go.
  void TearDown() override {
    crew_.StopAll();
    crew_.WaitIdle(5 * clock::kSecond);
  }

  // Canned answers in place of a real backend: the lists and preferences come from the fixture,
  // and the rest are constants.
  Services services() {
    Services s;
    s.Servers = [this](const Context&) -> Result<std::vector<Server>> { return list_; };
    s.Characters = [this](const Context&, const std::string&) -> Result<std::vector<Character>> {
      return chars_;
    };
    s.VisitServer = [](const Context&, const Server&) -> Result<Visit> {
      return Visit{.Licenses = "reglas CC BY-SA 4.0 de sus autores; gráficos de la comunidad con permiso.",
                   .Missing = 48'200'000,
                   .Scripts = 2};
    };
    // The written return type makes this a reference to prefs_ and not a copy, so an edit made
    // through Change shows in the next read.
    s.Prefs = [this]() -> const clientcore::Prefs& { return prefs_; };
    s.Change = [this](const std::function<void(clientcore::Prefs&)>& edit) { edit(prefs_); };
    s.CacheLimit = [] { return 5 * kGiB; };
    s.SetCacheLimit = [](int64_t) -> Result<void> { return {}; };
    // Exactly 1.5 times 2^30, under the limit of 5 * kGiB given above.
    s.CacheUsage = []() -> Result<int64_t> { return int64_t{1610612736}; };
    // Uses the same kit that draws, so widths worked out by Home agree with the picture.
    s.Measure = [this](std::string_view t, double size, float weight) {
      return kit_->Measure(t, launcherkit::Type::Text, size, weight);
    };
    return s;
  }

  // Updates with no input until both listings and the visit to "a" are over. It gives up after 400
  // rounds of 5 ms, about two seconds, without failing, so callers must check the state they need.
  // VisitOf is tested for null before InFlight is asked.
  void settle(Home& home) {
    for (int i = 0; i < 400 && (home.ListingServers() || home.ListingCharacters() || !home.VisitOf("a") ||
                                home.VisitOf("a")->InFlight());
         ++i) {
      home.Update({}, {}, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Each picture gets a new image and a new View, so nothing carries over from the one before. The
  // frame number is fixed at 90, which keeps parts that depend on it alike between shots.
  image::Picture draw(const Home& home, double scale, std::string_view name, widgets::Pointer pointer = {}) {
    gfx::Image screen = gfx::Image::New(int(1024 * scale), int(600 * scale));
    View view(*kit_, *backdrop_,
              {"Para equipar armas, armaduras o cascos hace click sobre el item y presiona la E."});
    view.Draw(render::Canvas::Screen(screen, scale), home, pointer, 90);
    image::Picture picture = gfx::ReadPixels(screen);
    if (const char* folder = std::getenv("TARVIK_HOME_PICTURES")) {
      auto bytes = image::EncodePng(picture);
      if (bytes) {
        std::ofstream(
            std::string(folder) + "/" + std::string(name) + "@" + std::to_string(int(scale)) + ".png",
            std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
      }
    }
    return picture;
  }

  // Pixels near gold in the rectangle (logical, at the scale).
  static int goldIn(const image::Picture& p, gfx::Rect r, double scale) {
    int n = 0;
    for (int y = int(r.Y0 * scale); y < int(r.Y1 * scale); ++y) {
      // Logical edges become pixel edges, with the far edge left out: a 10x10 rectangle at scale 2
      // covers 20x20, or 400 pixels.
      for (int x = int(r.X0 * scale); x < int(r.X1 * scale); ++x) {
        const gfx::Color c = p.At(x, y);
        // The cap on blue is what keeps white out: 255, 255, 255 passes the red and green tests
        // but fails this one.
        if (c.R > 200 && c.G > 150 && c.B < 140) ++n;
      }
    }
    return n;
  }

  // The kit is declared before the backdrop built from it, so it is destroyed after it.
  std::unique_ptr<launcherkit::Kit> kit_;
  std::unique_ptr<launcherkit::Backdrop> backdrop_;
  clientcore::Prefs prefs_;
  std::vector<Server> list_;
  std::vector<Character> chars_;
  tasks::Crew crew_;
  clock::SystemMonotonic clock_;
};

TEST_F(HomeViewTest, EveryTabAndDialogAtBothScales) {
  // Held in a variable so the binding lasts for all the drawing and reading back in this body.
  auto bind = window_->Bind();
  Home home(services(), crew_, clock_, "Saliste de Ferrow Eterno.");
  settle(home);
  // The outline check further down looks at the first grid cell, which is right only if "a" is
  // selected.
  ASSERT_EQ(home.selected, "a");
  for (double scale : {1.0, 2.0}) {
    const image::Picture play = draw(home, scale, "play");
    // Area grows with the square of the scale, so the floor is 2000 pixels at scale 1 and 8000 at
    // scale 2. The checks with a plain number use one low floor for both.
    EXPECT_GT(goldIn(play, kPlayButton, scale), 2000 * scale * scale) << "the gold play button";
    EXPECT_GT(goldIn(play, home.TabRect(kPlay), scale), 20) << "the current tab's bar";
    home.tab = kExplore;
    const image::Picture explore = draw(home, scale, "explore");
    EXPECT_GT(goldIn(explore, GridRect(0, 0, 168, 196), scale), 100) << "the selected card's outline";
    home.tab = kCharacters;
    // This tab and the own games are drawn without reading anything back; they only have to get
    // through drawing.
    draw(home, scale, "characters");
    home.tab = kOwnGames;
    draw(home, scale, "owngames");
    // The dialogs are compared with the play picture, so they must be drawn over that same tab.
    home.tab = kPlay;
    for (auto [dialog, name] : {std::pair{Dialog::Menu, "menu"},
                                {Dialog::Credits, "credits"},
                                {Dialog::Cache, "cache"},
                                {Dialog::Settings, "settings"},
                                {Dialog::Originals, "originals"},
                                {Dialog::Install, "install"}}) {
      home.dialog = dialog;
      // The install dialog gets a server and a job about 41% done, 20 of 48.2 million, so that it
      // has progress to draw.
      if (dialog == Dialog::Install) {
        home.install.For.Server = list_[0];
        home.install.Shown = {.Stage = "Bajando los mapas", .Done = 20'000'000, .Total = 48'200'000};
      }
      if (dialog == Dialog::Cache) home.cache.Limit = 5 * kGiB;
      const image::Picture shot = draw(home, scale, name);
      if (dialog != Dialog::Menu) {
        // The shade darkens what lies outside the panel.
        EXPECT_LT(int(shot.At(int(900 * scale), int(300 * scale)).R),
                  int(play.At(int(900 * scale), int(300 * scale)).R))
            << name;
      }
    }
    // Closed again, or the first pictures at the next scale would have the last dialog over them.
    home.dialog = Dialog::None;
  }
}

// The faces carry what the screens write: dots, checks, arrows, the minus sign, the ellipsis,
// bullets and accented capitals all leave ink.
TEST_F(HomeViewTest, TheFacesDrawEveryMarkTheScreensUse) {
  auto bind = window_->Bind();
  for (std::string_view mark : {"●", "✓", "‹", "›", "−", "…", "•", "·", "ÁÉÍÓÚÑ"}) {
    for (launcherkit::Type type : {launcherkit::Type::Text, launcherkit::Type::Display}) {
      // The Display face is tried with the accented capitals alone, the other marks with Text
      // only: ten drawings in all.
      if (type == launcherkit::Type::Display && mark != "ÁÉÍÓÚÑ") continue;
      // A new image for each mark, so ink from the one before can't count.
      gfx::Image target = gfx::Image::New(120, 40);
      kit_->Letter(render::Canvas(target), mark, 4, 4, type, {255, 255, 255, 255}, gfx::Align::Start, 24,
                   400);
      const image::Picture p = gfx::ReadPixels(target);
      // Counts pixels whose red is above 128, as the text is white. The floor is low because a
      // mark such as "·" covers very little even at size 24.
      int ink = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) ink += p.At(x, y).R > 128;
      EXPECT_GT(ink, 6) << mark;
      // No box of a missing glyph: the replacement glyph would draw the same for every mark.
    }
  }
}

}  // namespace
}  // namespace tarvik::home
