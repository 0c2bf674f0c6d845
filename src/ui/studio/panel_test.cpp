/*
 * Tests the panel's logic without a window or a kit engine. A bare game and studio are bound with
 * no session, actions go in as the strings the kit would press, and the results are read from the
 * studio, the focus or the state built for the kit. The keyboard tests call the focus directly
 * with typing enabled, because the fixture's studio is never switched on. The clock and the view
 * key are plain functions and are tested without the fixture.
 */
#include "ui/studio/panel.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "ui/studio/marking.h"

namespace tarvik::studiomode {
namespace {

// The member order matters: the panel hooks itself into the studio, so it is built after it and
// destroyed first, while the studio can still have its hooks cleared.
class PanelTest : public ::testing::Test {
 protected:
  PanelTest() { studio_.Bind(game_, nullptr); }
  // One frame of input with the given keys and text. A new tracker each time makes every key a
  // fresh press, not one held since the last call.
  gfx::Input typed(const std::string& text, std::initializer_list<gfx::Key> pressed = {}) {
    gfx::InputTracker tracker;
    for (const gfx::Key k : pressed) tracker.KeyDown(k);
    tracker.Text(text);
    return tracker.Tick();
  }

  clientcore::Game game_{clientcore::GameContent{}};
  Studio studio_{studiomode::Setup{}};
  Panel panel_{studio_};
};

TEST_F(PanelTest, WithoutAnAssistantTheBoxSaysSoWhateverTheStatus) {
  const auto state = panel_.State({800, 0, 380, 600}, "F9", false);
  EXPECT_EQ(state.Side, (exchange::Box{800, 0, 380, 600}));
  EXPECT_EQ(state.Input.Hint, "Este cliente no tiene agente");
  EXPECT_TRUE(state.Auth.empty());
  EXPECT_FALSE(state.Input.Secret);
  // The studio is off and the World slot is empty, so the view cannot be "mundo".
  EXPECT_EQ(state.View, "skarn");
  EXPECT_EQ(state.Tab, "agente");
  EXPECT_TRUE(state.License.empty());
  EXPECT_TRUE(state.Paid.empty());
  // No tab was added, so no Fill runs and the tabs' own parts stay unset.
  EXPECT_FALSE(state.Game || state.Rules || state.Library || state.Prefabs || state.Bots);
}

// The rows share one studio, so each starts from the scroll the last one left: 0 + 2 = 2, then 2 -
// 5 stops at 0, "x" changes nothing, 5000 stops at 1200, and 1200 - 2 = 1198. The last row is the
// lowest 64-bit number, which must stop at 0 without overflowing. The fourth has no "studio:",
// which Press accepts too.
TEST_F(PanelTest, PressesScrollWithinBoundsAndFocusTheBox) {
  for (const auto& [press, want] :
       std::initializer_list<std::pair<const char*, int64_t>>{{"studio:scroll:2", 2},
                                                              {"studio:scroll:-5", 0},
                                                              {"studio:scroll:x", 0},
                                                              {"scroll:5000", 1200},
                                                              {"studio:scroll:-2", 1198},
                                                              {"studio:scroll:-9223372036854775808", 0}}) {
    panel_.Press(press);
    EXPECT_EQ(studio_.Scroll(), want) << press;
  }
  panel_.Press("studio:suggest:Que los lobos den el doble de oro");
  EXPECT_TRUE(panel_.Keyboard().Asking());
  EXPECT_EQ(panel_.Keyboard().Input(), "Que los lobos den el doble de oro");
  panel_.Press("studio:tab:cambios");
  EXPECT_EQ(studio_.Tab, "cambios");
  // Changing tabs drops the focus that the suggestion gave.
  EXPECT_FALSE(panel_.Keyboard().Has());
  // Focuses takes the press whole, prefix included, as Frame passes it.
  EXPECT_TRUE(Focuses("studio:focus"));
  EXPECT_TRUE(Focuses("studio:opt:edit:reglas|x"));
  EXPECT_FALSE(Focuses("studio:tab:juego"));
  // The notice goes with its close button.
  studio_.Say("algo", true);
  panel_.Press("studio:dismiss");
  EXPECT_TRUE(studio_.Notice().empty());
  EXPECT_FALSE(studio_.NoticeBad());
}

// The newest message is from "sistema", so Last has to skip it and "pregunta" to reach the agent's
// "última". The unknown tab shows the conversation like "agente" does.
TEST_F(PanelTest, TheConversationGoesOnlyWithTheTabThatListsIt) {
  studio_.Tell("agente", "primera");
  studio_.Tell("tu", "pregunta");
  studio_.Tell("agente", "última");
  studio_.Tell("sistema", "aviso");
  for (const auto& [tab, messages] : std::initializer_list<std::pair<const char*, size_t>>{
           {"agente", 4}, {"juego", 0}, {"cambios", 0}, {"desconocida", 4}}) {
    studio_.Tab = tab;
    const auto state = panel_.State({800, 0, 380, 600}, "F9", false);
    EXPECT_EQ(state.Messages.size(), messages) << tab;
    EXPECT_EQ(state.Last, "última") << tab;
  }
}

// A tool that only counts its ends.
struct Counted final : PointerTool {
  // Holds a reference to the test's counter, so the count can still be read after the tool is
  // gone.
  explicit Counted(int& ends) : ends(ends) {}
  void End(Studio&) override { ++ends; }
  int& ends;
};

// Both Pickers have the same prompt and differ only in how they reply: through Done for the
// library, through the Answer queue for the assistant. Only the second counts as asking, so only
// it is ended.
TEST_F(PanelTest, TheMarkingsCancelEndsOnlyTheAssistantsMarking) {
  AnswerQueue answer = std::make_shared<tasks::Channel<Selection>>(1);
  int ends = 0, painted = 0;
  const auto painting = [&](Studio&, const Selection&) { ++painted; };
  struct Row {
    const char* what;
    // A function rather than a tool, since the rows of an initializer list are const and a
    // unique_ptr cannot be moved out of them.
    std::function<std::unique_ptr<PointerTool>()> tool;
    bool ended;
  };
  for (const Row& row : std::initializer_list<Row>{
           {"another tool", [&] { return std::make_unique<Counted>(ends); }, false},
           {"the library's marking",
            [&] { return std::make_unique<Picker>(Picker::Request{.Prompt = "¿Dónde?", .Done = painting}); },
            false},
           {"the assistant's marking",
            [&] { return std::make_unique<Picker>(Picker::Request{.Prompt = "¿Dónde?", .Answer = answer}); },
            true}}) {
    panel_.Pointer = row.tool();
    panel_.Press("studio:select:cancel");
    EXPECT_EQ(panel_.Pointer == nullptr, row.ended) << row.what;
    // Destroys a tool that was left in the slot without calling End, so `ends` would count only an
    // End that the press caused.
    panel_.Pointer.reset();
  }
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(painted, 0);
  // Does not wait, so a cancel that sent no answer fails the test instead of hanging it.
  const auto got = answer->TryReceive();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->Cancelled);
}

TEST_F(PanelTest, TypingCountsCharactersAndEnterEmptiesTheBox) {
  EXPECT_FALSE(panel_.TypeIn(typed("a")));  // studio mode is off
  panel_.Press("studio:focus");
  Focus& box = panel_.Keyboard();
  // The control character is dropped and the letters around it stay. The escape ends at "01"
  // because z is not a hex digit.
  EXPECT_TRUE(box.TypeIn(studio_, true, typed("añ\x01z")));
  EXPECT_EQ(box.Input(), "añz");
  box.Input() = std::string(1999, 'x');
  // Only one of the two letters fits: 1999 + 1 = 2000 characters, though 2001 bytes. A limit
  // counted in bytes would fail here.
  box.TypeIn(studio_, true, typed("éé"));
  EXPECT_EQ(text::CountCodePoints(box.Input()), 2000u);
  EXPECT_TRUE(box.Input().ends_with("é"));
  // Backspace removes both bytes of the "é"; removing one would leave broken UTF-8.
  box.TypeIn(studio_, true, typed("", {gfx::Key::Backspace}));
  EXPECT_EQ(text::CountCodePoints(box.Input()), 1999u);
  EXPECT_TRUE(text::IsValidUtf8(box.Input()));

  // Enter with nothing typed sends nothing and empties the box.
  box.Input() = "   ";
  box.TypeIn(studio_, true, typed("", {gfx::Key::Return}));
  EXPECT_TRUE(box.Input().empty());
  EXPECT_TRUE(studio_.Notice().empty());
  // With text but no assistant: the notice says so.
  box.Input() = "hola";
  box.TypeIn(studio_, true, typed("", {gfx::Key::KeypadEnter}));
  EXPECT_EQ(studio_.Notice(), "Este cliente no tiene agente.");
  // Escape closes the box; typing is no longer taken.
  box.TypeIn(studio_, true, typed("", {gfx::Key::Escape}));
  EXPECT_FALSE(box.Has());
  EXPECT_FALSE(box.TypeIn(studio_, true, typed("b")));
}

TEST_F(PanelTest, APasteArrivesAsOneLineOrNotAtAll) {
  Focus& box = panel_.Keyboard();
  box.Give("");
  box.Input() = "ya:";
  // Each run of line breaks, tabs and spaces becomes a single space, the one at the end included.
  box.Paste(studio_, "uno\r\n\tdos  \n\ntres\n");
  EXPECT_EQ(box.Input(), "ya:uno dos tres ");
  box.Input() = std::string(1990, 'x');
  box.Paste(studio_, "0123456789");  // exactly 2000
  EXPECT_EQ(box.Input().size(), 2000u);
  box.Input() = std::string(1990, 'x');
  // A paste that does not fit is refused whole, unlike typing, which keeps the characters that
  // still fit.
  box.Paste(studio_, std::string(1 << 20, 'y'));  // far past the box: nothing changes
  EXPECT_EQ(box.Input(), std::string(1990, 'x'));
}

TEST(LocalClock, ShowsHoursAndMinutesInTheZone) {
  EXPECT_EQ(LocalClock("2026-12-29T15:04:05Z", 0), "15:04");
  // Three hours back from 01:30 crosses midnight, so the hour must wrap to 22.
  EXPECT_EQ(LocalClock("2026-12-29T01:30:00Z", -3 * 3600), "22:30");
  EXPECT_EQ(LocalClock("ayer", 0), "ayer");
}

}  // namespace
}  // namespace tarvik::studiomode

namespace tarvik::studiomode {
namespace {

// Each case binds more of the candidates, so the answer moves along F9, F10, F8, F12, F3. F4 is
// not a candidate and changes nothing.
TEST(ViewKey, IsTheFirstFreeOfItsCandidates) {
  const auto keysOf = [](std::string_view text) {
    return keys::KeyMap::Build(uilayout::BuiltinLayout(),
                               uilayout::ParseKeys("[actions]\n" + std::string(text)).value())
        .value();
  };
  EXPECT_EQ(ViewKey(keysOf("fps = [\"F4\"]\n")), "F9");
  EXPECT_EQ(ViewKey(keysOf("fps = [\"F9\"]\nsound = [\"F10\"]\n")), "F8");
  // Both keys of "options" count as used, which leaves only F3.
  EXPECT_EQ(ViewKey(keysOf("fps = [\"F9\"]\nsound = [\"F10\"]\noptions = [\"F8\", \"F12\"]\n")), "F3");
  EXPECT_EQ(
      ViewKey(keysOf("fps = [\"F9\"]\nsound = [\"F10\"]\noptions = [\"F8\", \"F12\"]\nmusic = [\"F3\"]\n")),
      "F9");
}

}  // namespace
}  // namespace tarvik::studiomode
