/*
 * Exercises the rules tab against canned studio answers. The fixture answers "options" requests
 * with topics alone or with three sample options, and the tests act through Press, the keyboard
 * focus or direct calls. They then compare the values shown locally with the requests that were
 * sent, which differ by design. Reads finish in the background, so the tests wait with until()
 * before they look at loaded data.
 */
#include "ui/studio/rules_tab.h"

#include <gtest/gtest.h>

#include "ui/studio/tab_testing.h"

namespace tarvik::studiomode {
namespace {

using studio::Request;

constexpr std::string_view kTopics = R"("topics":[{"key":"progreso","name":"Progreso","count":3,"changed":1},
                                                 {"key":"combate","name":"Combate","count":1}])";

// The samples cover the cases the tests need: a negative int with a range and a changed original,
// a float without a group, and a choice without an original whose value is a quoted literal.
constexpr std::string_view kProgress = R"("options":[
  {"file":"rules/progress.toml","key":"first_level_exp","found":true,"id":"rules/progress.toml|first_level_exp",
   "topic":"progreso","group":"Niveles","name":"Experiencia del nivel 1","kind":"int","value":"-30","original":"300",
   "min":-100,"max":5000},
  {"file":"rules/progress.toml","key":"sailing_factor","found":true,"id":"rules/progress.toml|sailing_factor",
   "topic":"progreso","name":"Factor de navegar","kind":"float","value":"1.5","original":"1.5"},
  {"file":"rules/combat.toml","key":"combat_mode","found":true,"id":"rules/combat.toml|combat_mode",
   "topic":"progreso","group":"Niveles","name":"Modo","kind":"choice","value":"\"soft\"",
   "choices":[{"value":"soft","label":"Suave"},{"value":"hard","label":"Duro"},{"value":"mixed","label":"Mixto"}]}],
  "total":3)";

class RulesTabTest : public testing::TabTest {
 protected:
  RulesTabTest() {
    answer = [](const Request& r) -> std::string {
      if (r.Op != "options") return R"({"ok":true})";
      // Neither topic nor search means the opening read, which gets topics and no options.
      if (r.Kind.empty() && r.Text.empty()) return "{\"ok\":true," + std::string(kTopics) + "}";
      return "{\"ok\":true," + std::string(kTopics) + "," + std::string(kProgress) + "}";
    };
  }
  void openTopic() {
    tab_.Press(studio_, "rules:topic:progreso");
    ASSERT_TRUE(until([&] { return tab_.Options().size() == 3; }));
    // Forgets the requests made so far, so later counts see only what the test itself causes.
    clear();
  }
  std::string value(size_t i) const { return tab_.Options().at(i).Value; }
  RulesTab tab_{studio_, panel_.Keyboard()};
};

TEST_F(RulesTabTest, StepsChoicesAndAResetGoAsTypedInOrder) {
  openTopic();
  // Starts at -30, within the range of -100 to 5000, so the step passes the check.
  tab_.Press(studio_, "opt:inc:rules/progress.toml|first_level_exp");  // −30 steps by 5
  EXPECT_EQ(value(0), "-25");
  tab_.Press(studio_, "opt:dec:rules/progress.toml|sailing_factor");
  EXPECT_EQ(value(1), "1.4");
  // None of these may send anything: 0 and 4 lie outside the three choices, x is no number, and
  // the mode has no original to reset to. Press still returns true, because the verb is the tab's
  // own.
  for (const char* ignored :
       {"opt:choose:0:rules/combat.toml|combat_mode", "opt:choose:4:rules/combat.toml|combat_mode",
        "opt:choose:x:rules/combat.toml|combat_mode", "opt:reset:rules/combat.toml|combat_mode"})
    EXPECT_TRUE(tab_.Press(studio_, ignored));
  tab_.Press(studio_, "opt:choose:3:rules/combat.toml|combat_mode");
  EXPECT_EQ(value(2), "\"mixed\"");
  tab_.Press(studio_, "opt:reset:rules/progress.toml|first_level_exp");
  EXPECT_EQ(value(0), "300");
  EXPECT_TRUE(tab_.Press(studio_, "opt:nothing:x"));
  EXPECT_FALSE(tab_.Press(studio_, "sub:npc"));
  // Four changes lead to one read, made when the last set has been answered.
  ASSERT_TRUE(until([&] { return sent("options").size() == 1; }));
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& r : sent())
    if (r.Op.starts_with("option_")) got.emplace_back(r.Op, r.Value);
  // The choice is sent as its bare value although the tab shows it quoted, and a reset carries
  // only the key, so its value is empty.
  EXPECT_EQ(
      got, (std::vector<std::pair<std::string, std::string>>{
               {"option_set", "-25"}, {"option_set", "1.4"}, {"option_set", "mixed"}, {"option_reset", ""}}));
}

TEST_F(RulesTabTest, AFloatTypedWithACommaIsSentAsTypedAndABadOneNotAtAll) {
  openTopic();
  tab_.Press(studio_, "opt:edit:rules/progress.toml|sailing_factor");
  Focus& box = panel_.Keyboard();
  EXPECT_EQ(box.Box(), "option");
  EXPECT_EQ(box.Typed(), "1,5");
  // EndEdit trims the blanks, so "2,25" is sent and the literal shown is 2.25.
  box.SetTyped(studio_, " 2,25 ");
  box.PressEnter(studio_);
  EXPECT_EQ(value(1), "2.25");
  tab_.StartEdit("rules/progress.toml|first_level_exp");
  // Above the maximum of 5000, so the check refuses it: the old value stays and no second set goes
  // out.
  box.SetTyped(studio_, "9000");
  box.PressEnter(studio_);
  EXPECT_FALSE(tab_.Problem().empty()) << "out of its range";
  EXPECT_EQ(value(0), "-30");
  const auto sets = sent("option_set");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Value, "2,25");
  EXPECT_EQ(sets[0].Key, "rules/progress.toml|sailing_factor");
}

TEST_F(RulesTabTest, AClickElsewhereLeavesTheEditAndAnotherTabCommitsIt) {
  openTopic();
  tab_.StartEdit("rules/progress.toml|first_level_exp");
  Focus& box = panel_.Keyboard();
  box.SetTyped(studio_, "12");
  box.ClickedAway(studio_);
  EXPECT_FALSE(box.Has());
  // Losing the keyboard doesn't end the edit, so the option is still marked as being edited.
  EXPECT_TRUE(tab_.State().Options.at(0).Editing);
  // Starting the same option again must not reload its value, or the typed 12 would turn back into
  // -30.
  tab_.StartEdit("rules/progress.toml|first_level_exp");
  EXPECT_EQ(box.Typed(), "12") << "what was typed stays";
  box.ClickedAway(studio_);
  panel_.AddTab(std::make_unique<RulesTab>(studio_, box));  // only so that the panel shows a tab
  studio_.Tab = "reglas";
  tab_.Leave(studio_);
  EXPECT_EQ(value(0), "12");
  EXPECT_EQ(sent("option_set").size(), 1u);
}

TEST_F(RulesTabTest, TopicsSearchAndScroll) {
  tab_.Open(studio_);
  ASSERT_TRUE(until([&] { return !tab_.Loading(); }));
  exchange::StudioRules r = tab_.State();
  EXPECT_EQ(r.Topics.size(), 2u);
  EXPECT_TRUE(r.Options.empty());
  // Two topics allow rows 0 and 1, so a scroll by 2 stops at 1.
  tab_.Press(studio_, "rules:scroll:2");
  EXPECT_EQ(tab_.State().Top, 1) << "held to the topics";
  openTopic();
  EXPECT_EQ(tab_.Looking(), "las reglas de «Progreso»");
  r = tab_.State();
  EXPECT_EQ(r.Name, "Progreso");
  EXPECT_EQ(r.Options[0].Value, "-30");
  EXPECT_EQ(r.Options[0].Original, "300");
  // The float has no group of its own and gets the general one.
  EXPECT_EQ(r.Options[1].Group, "General");
  EXPECT_TRUE(r.Options[1].Original.empty()) << "the same as the base's";
  EXPECT_EQ(r.Options[2].Value, "Suave");
  tab_.Search(studio_, "modo");
  ASSERT_TRUE(until([&] { return !tab_.Loading(); }));
  EXPECT_EQ(tab_.State().Options[0].Group, "Progreso · Niveles");
  EXPECT_TRUE(tab_.Looking().empty());
  // The topic was never left, so clearing the search brings its description back.
  tab_.Search(studio_, "");
  EXPECT_EQ(tab_.Looking(), "las reglas de «Progreso»");
  tab_.AskAbout("rules/combat.toml|combat_mode");
  EXPECT_EQ(tab_.Looking(), "la regla «Modo» (rules/combat.toml, combat_mode)");
  EXPECT_TRUE(panel_.Keyboard().Asking());
}

TEST_F(RulesTabTest, AnEarlierSearchAnsweredLateIsIgnored) {
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  // Both answers wait on the same flag, so neither search can finish before the other has been
  // asked. They may then arrive in either order. The lambda refers to the test's locals, which
  // must last until both answers are done.
  answer = [&](const Request& r) -> std::string {
    if (r.Text == "o") {
      std::unique_lock hold(m);
      cv.wait(hold, [&] { return go; });
      return R"({"ok":true,"options":[],"total":0})";
    }
    if (r.Text == "or") {
      std::unique_lock hold(m);
      cv.wait(hold, [&] { return go; });
    }
    return "{\"ok\":true," + std::string(kProgress) + "}";
  };
  tab_.Search(studio_, "o");
  tab_.Search(studio_, "or");
  {
    // The inner block lets go of the mutex before the notify, so the woken answers can take it at
    // once.
    std::scoped_lock hold(m);
    go = true;
  }
  cv.notify_all();
  ASSERT_TRUE(until([&] { return !tab_.Loading(); }));
  settle();
  // The answer to "o" holds no options, so a count of 3 shows that it didn't overwrite the answer
  // to "or".
  EXPECT_EQ(tab_.Options().size(), 3u);
}

}  // namespace
}  // namespace tarvik::studiomode
