// The studio's Juego and Reglas tabs in the game process against the stand-in's editor: a game
// master searches a creature, steps a number both ways, flips a switch, picks a choice, follows
// a reference with its IR button and opens a file; then changes an int, a float typed with a
// comma and a choice among the rules, and puts one back. The requests the stand-in saw are
// checked in order, and the base holds the changes.
#include <fmt/format.h>

#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

class StudioTabs : public StudioInGame {
 protected:
  std::vector<studio::Request> sent(std::string_view op) const {
    std::vector<studio::Request> out;
    for (const studio::Request& r : requests())
      if (r.Op == op) out.push_back(r);
    return out;
  }
  // The last request of the op; a failure, not a read past the end, when there is none (a click
  // that was never heard has already failed the case).
  studio::Request last(std::string_view op) const {
    std::vector<studio::Request> all = sent(op);
    if (all.empty()) {
      ADD_FAILURE() << "no " << op << " request";
      return {};
    }
    return all.back();
  }
  void shot(std::string_view name, double scale) { keepScreen(fmt::format("studio-{}-x{}", name, scale)); }
  // A wheel turn at a point: X's buttons 4 (forwards) and 5.
  void wheelAt(double x, double y, double scale, bool down, int notches) {
    display_->MoveTo(int(x * scale), int(y * scale));
    clock::Settle(100ms);
    for (int i = 0; i < notches; ++i) {
      display_->Click(down ? 5 : 4);
      clock::Settle(60ms);
    }
    clock::Settle(300ms);
  }

  // Clicks until the stand-in has seen one more request of the op.
  void press(double x, double y, double scale, std::string_view op) {
    const size_t before = count(op);
    ASSERT_TRUE(heard([&] { clickAt(x, y, scale); }, [&] { return waitFor(op, before + 1, 4s); }))
        << op << " at " << x << ", " << y << "\n"
        << said();
    clock::Settle(700ms);
  }

  void juego(double scale) {
    clickAt(883, 73, scale);  // "Juego"
    ASSERT_TRUE(waitFor("list", 1, 5s));
    clock::Settle(800ms);
    shot("juego", scale);
    clickAt(990, 150, scale);  // the search box
    display_->Type("lobo");
    ASSERT_TRUE(waitFor("list", 2, 5s));
    clock::Settle(800ms);
    EXPECT_EQ(last("list").Text, "lobo");
    press(990, 192, scale, "entry");  // its only row
    EXPECT_EQ(last("entry").Kind, "npc");
    EXPECT_EQ(last("entry").Num, 2);
    shot("entry", scale);
    press(1155, 240, scale, "entry_set");  // "Vida máxima" +: 40 goes up by 5
    press(1089, 240, scale, "entry_set");  // and − brings it back from 45
    wheelAt(990, 400, scale, true, 4);     // eight rows down: "Ataca a los jugadores" first
    press(1149, 254, scale, "entry_set");  // its switch
    wheelAt(990, 400, scale, true, 5);     // ten more: "Cómo se mueve"
    clickAt(1096, 254, scale);             // its select opens
    shot("entry-choices", scale);
    press(990, 324, scale, "entry_set");  // the second choice
    const std::vector<studio::Request> sets = sent("entry_set");
    ASSERT_EQ(sets.size(), 4u);
    std::vector<std::pair<std::string, std::string>> got;
    for (const studio::Request& r : sets) got.emplace_back(r.Key, r.Value);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"combat.hp.max", "45"},
                                                                     {"combat.hp.max", "40"},
                                                                     {"combat.hostile", "false"},
                                                                     {"movement", "\"random\""}}));
    const std::string data = files::Read(root() / "base" / "server" / "data.json").value_or("");
    const size_t wolf = data.find("\"Lobo gris\"");
    ASSERT_NE(wolf, std::string::npos);
    EXPECT_NE(data.find("\"random\"", wolf), std::string::npos) << "the base holds the change";

    wheelAt(990, 400, scale, true, 20);  // to the end: the last place it appears
    shot("entry-end", scale);
    press(1149, 254, scale, "goto");
    EXPECT_GT(last("goto").Map, 0);
    clock::Settle(800ms);
    shot("went", scale);
    dismissNotice(scale);  // "Fuiste al mapa …"

    press(1131, 114, scale, "files");  // "Archivos"
    shot("files", scale);
    clickAt(990, 147, scale);  // "client" opens: its folder "lib", then "main.lua"
    shot("folder", scale);
    press(990, 195, scale, "read");
    EXPECT_EQ(last("read").Path, "client/main.lua");
    shot("file", scale);
  }

  void reglas(double scale) {
    press(1058, 73, scale, "options");  // "Reglas"
    press(990, 190, scale, "options");  // "Progreso"
    shot("progreso", scale);
    clickAt(1121, 404, scale);  // the value of "Factor de navegación"
    display_->Tap("BackSpace");
    display_->Type("2");
    display_->Tap("comma");
    display_->Type("25");
    display_->Tap("Return");
    ASSERT_TRUE(waitFor("option_set", 1, 5s)) << said();
    EXPECT_EQ(last("option_set").Value, "2,25") << "sent as typed";
    clock::Settle(1000ms);
    shot("progreso-float", scale);
    press(1155, 250, scale, "option_set");  // "Experiencia del primer nivel" +: 300 by 10
    shot("progreso-int", scale);
    press(846, 149, scale, "options");  // "← Temas"
    press(990, 246, scale, "options");  // "Combate"
    clickAt(1096, 302, scale);          // the select of "Golpe al que medita"
    shot("combate-choices", scale);
    press(990, 382, scale, "option_set");  // its second choice, under the two lines of its doc
    press(846, 149, scale, "options");
    press(990, 190, scale, "options");
    press(1111, 293, scale, "option_reset");  // "Volver al original" of the first
    shot("progreso-reset", scale);
    std::vector<std::pair<std::string, std::string>> got;
    for (const studio::Request& r : requests())
      if (r.Op.starts_with("option_")) got.emplace_back(r.Op + " " + r.Key, r.Value);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"option_set rules/progress.toml|sailing_factor", "2,25"},
                       {"option_set rules/progress.toml|first_level_exp", "310"},
                       {"option_set rules/combat.toml|meditating_attack", "ignored"},
                       {"option_reset rules/progress.toml|first_level_exp", ""}}));
    const std::string progress = files::Read(root() / "base" / "rules" / "progress.toml").value_or("");
    EXPECT_NE(progress.find("sailing_factor = 2.25"), std::string::npos) << progress;
    EXPECT_NE(progress.find("first_level_exp = 300"), std::string::npos) << progress;
    const std::string combat = files::Read(root() / "base" / "rules" / "combat.toml").value_or("");
    EXPECT_NE(combat.find("meditating_attack = \"ignored\""), std::string::npos) << combat;
  }

  // A notice's green bar at the top of the body, then its close button.
  void dismissNotice(double scale) {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(8s);
    while (std::chrono::steady_clock::now() < until) {
      const image::Picture screen = display_->Screen();
      const uint8_t* px = screen.Row(int(110 * scale)).data() + 4 * size_t(815 * scale);
      if (px[1] > px[0] + 40) {
        clickAt(1156, 111, scale);
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "no notice";
  }

  void run(double scale) {
    // The window widened for the panel must fit the display (the studio group's is 2400 by 1280).
    const image::Picture screen = display_->Screen();
    if (screen.Width() < int(1180 * scale) || screen.Height() < int(620 * scale))
      GTEST_SKIP() << "the display is too small for scale " << scale;
    openStudio(scale);
    if (HasFatalFailure()) return;
    dismissNotice(scale);
    juego(scale);
    if (HasFatalFailure()) return;
    reglas(scale);
  }
};

TEST_F(StudioTabs, AtScale1) { run(1); }
TEST_F(StudioTabs, AtScale1_5) { run(1.5); }
TEST_F(StudioTabs, AtScale2) { run(2); }

}  // namespace
}  // namespace tarvik::e2e
