/*
 * Drives a set of windows with server messages applied to game, text presses of the form
 * kind:rest, and frames of key or text input. Results are read back as the JSON list from State(),
 * as the open or closed flags, and as the protocol messages gathered in sent. The key methods act
 * on the frame given last, so frame() has to come before PromptKeys, WindowKeys or DialogKeys.
 * Tests also change layout, prefs and interfaceRuns directly, and the set built over them is
 * expected to follow.
 */
#include "ui/windows/windows.h"

#include <gtest/gtest.h>

#include "ui/windows/test_set.h"

namespace tarvik::windows {
namespace {

using testing::At;
using testing::Int;
using testing::Str;

// GoogleTest builds a new fixture for each test, so no open window, draft or sent message carries
// over from one test to the next.
class Windows : public testing::SetTest {
 protected:
  // Keeps the order of the list, so one comparison checks both which windows are open and how they
  // stack.
  std::vector<std::string> kinds() {
    std::vector<std::string> out;
    const json::Value list = state();
    for (const json::Value& w : list.Items()) out.push_back(Str(w, "kind"));
    return out;
  }
  // Applies the server's skill message: the points still free and one byte for each skill. With
  // the defaults, skill 2 starts at 30.
  void skillPoints(uint16_t points, const std::vector<uint8_t>& values = {10, 20, 30}) {
    protocol::Skills skills{.Points = points};
    for (uint8_t v : values) skills.Values.push_back(v);
    game.Apply(protocol::Message(std::move(skills)));
  }
};

TEST_F(Windows, NothingOpenIsTheEmptyStringAndOneTipIsAListOfOne) {
  EXPECT_EQ(set().State(), "");
  EXPECT_FALSE(set().AnyOpen());
  set().ShowTip("Usá la tecla K para ver tus skills.");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"tip"}));
  EXPECT_TRUE(set().AnyOpen());
}

TEST_F(Windows, TheListStacksEveryOpenWindowInItsFixedOrder) {
  bool worldMap = true;
  auto c = context();
  // Captures the flag by reference, so clearing the local further down closes the map for the set
  // without building it again.
  c.WorldMapOpen = [&] { return worldMap; };
  c.WorldMapState = [] { return std::string(R"({"kind":"worldmap","map":3})"); };
  layout.WorldMap.emplace();
  layout.Sheets.push_back({.Name = "s"});
  // The callbacks go into a second set, so everything opened by the client itself has to go
  // through this one and not through set().
  Set all(std::move(c));
  game.Apply(protocol::Message(protocol::Sign{.Text = "Bienvenido", .Graphic = 1}));
  game.Apply(protocol::Message(protocol::Shop{.Kind = 1}));
  game.Apply(protocol::Message(protocol::Creatures{.Names = {"Lobo"}}));
  openWindow({.Kind = 7, .Title = "Hola"});
  all.OpenSkills();
  all.OpenOptions();
  all.OpenSheet("s");
  all.ShowTip("consejo");
  all.AskDrop(2, 5, "Manzana");
  auto parsed = json::Parse(all.State());
  ASSERT_TRUE(parsed);
  std::vector<std::string> got;
  for (const json::Value& w : parsed->Items()) got.push_back(Str(w, "kind"));
  // The creatures arrive before the skills are opened and yet stand after them, so the order comes
  // from the set and not from the time of opening.
  EXPECT_EQ(got, (std::vector<std::string>{"sign", "shop", "skills", "creatures", "dialog", "options",
                                           "sheet", "tip", "amount", "worldmap"}));
  // Only the map goes, which leaves nine of the ten windows.
  worldMap = false;
  parsed = json::Parse(all.State());
  EXPECT_EQ(parsed->Items().size(), 9u);
}

TEST_F(Windows, PressesWithoutAColonOrOfNoWindowKindAreRefused) {
  // Three ways to be refused: no colon at all ("options" and the empty text), nothing before the
  // colon (":x"), and a kind that no window has ("inventory:1", "ext:foo").
  for (const char* press : {"options", "inventory:1", "", ":x", "ext:foo"})
    EXPECT_FALSE(set().Press(press)) << press;
  // A true result says only that the kind is known. None of these windows is open and some of the
  // rests mean nothing, so each press is taken and has no effect, as the empty list of messages
  // confirms.
  for (const char* press : {"tip:x", "sign:", "skills:9", "creature:1", "prompt:ok", "worldmap:zoom",
                            "dialog:close", "options:item:1", "shop:take"})
    EXPECT_TRUE(set().Press(press)) << press;
  EXPECT_TRUE(sent.empty());
}

TEST_F(Windows, TheSignClosesOnAnyPressOfItsKind) {
  // The word of 60 letters is longer than a line of 50. It is split into 50 and 10, and the next
  // word joins the remainder instead of starting a third line.
  game.Apply(protocol::Message(protocol::Sign{.Text = std::string(60, 'a') + " fin"}));
  const json::Value sign = window("sign");
  ASSERT_EQ(At(sign, "lines").Items().size(), 2u);
  EXPECT_EQ(At(sign, "lines").Items()[1].Text(), std::string(10, 'a') + " fin");
  EXPECT_EQ(At(sign, "lines").Items()[0].Text(), std::string(50, 'a'));
  set().Press("sign:ok");
  EXPECT_FALSE(game.Sign);
}

TEST_F(Windows, TheTipCanBeHiddenForGoodOnlyWhileItIsShown) {
  set().Press("tip:never");
  // Without a tip on screen the press must leave the preference alone, or a stray press would turn
  // off tips the player never saw.
  EXPECT_FALSE(prefs.HideTips);
  set().ShowTip("uno");
  set().Press("tip:ok");
  EXPECT_FALSE(set().TipOpen());
  // An ordinary close is not a change of preferences, so nothing is saved.
  EXPECT_EQ(saves, 0);
  set().ShowTip("dos");
  set().Press("tip:never");
  EXPECT_TRUE(prefs.HideTips);
  EXPECT_FALSE(set().TipOpen());
}

TEST_F(Windows, ServerTextThatIsNotUtf8IsWrittenReplaced) {
  // Each text breaks UTF-8 differently: two bytes that can never occur in it, a lead byte with
  // nothing after it, and a continuation byte on its own.
  openWindow({.Kind = 7, .Title = "t\xff\xfe", .Lines = {"a\xc3"}, .Buttons = {"\x80"}});
  const std::string text = set().State();
  ASSERT_TRUE(json::Parse(text)) << text;
  const json::Value d = window("dialog");
  // One replacement character stands for each bad byte, not one for the whole run.
  EXPECT_EQ(Str(d, "title"), "t\ufffd\ufffd");
}

TEST_F(Windows, TheDropPromptAcceptsUpToTheLimit) {
  // An empty dropped means that no message may go out. Zero, letters and no text at all drop
  // nothing, a leading space does no harm, and 99 is cut to the limit of 20.
  const struct {
    std::string typed;
    std::optional<uint32_t> dropped;
  } cases[] = {{"0", std::nullopt}, {"dos", std::nullopt}, {"", std::nullopt}, {" 3", 3}, {"99", 20}};
  for (const auto& c : cases) {
    // Messages of the case before would make the check for silence fail.
    sent.clear();
    set().AskDrop(4, 20, "Manzana");
    // The prompt starts with the whole limit already typed; the underscore is the caret.
    EXPECT_EQ(Str(window("amount"), "amount"), "20_");
    EXPECT_EQ(Str(window("amount"), "title"), "¿Cuánto querés tirar?");
    // Two presses empty "20" and the third one meets an empty text. Without the clearing, the
    // typed text would be appended to the old digits.
    for (int i = 0; i < 3; ++i) {
      frame({gfx::Key::Backspace});
      set().PromptKeys();
    }
    frame({}, c.typed);
    set().PromptKeys();
    EXPECT_TRUE(set().Press("prompt:ok"));
    // The prompt closes on ok even when the text gives no amount to drop.
    EXPECT_FALSE(set().PromptOpen()) << c.typed;
    if (!c.dropped) {
      EXPECT_TRUE(sent.empty()) << c.typed;
    } else {
      ASSERT_TRUE(last<protocol::Drop>()) << c.typed;
      EXPECT_EQ(last<protocol::Drop>()->Slot, 4);
      EXPECT_EQ(last<protocol::Drop>()->Amount, *c.dropped);
    }
  }
}

TEST_F(Windows, AllNeedsTheLayoutsAmountWindow) {
  set().AskDrop(protocol::kGoldSlot, 500, "Oro");
  set().Press("prompt:all");
  // Without an amount window in the layout there is no such answer, so the prompt stays open until
  // it is cancelled.
  EXPECT_TRUE(set().PromptOpen());
  set().Press("prompt:cancel");
  EXPECT_FALSE(set().PromptOpen());

  layout.Amount = uilayout::AmountWindow{.Name = {.Text = "Tirar {item} {otro}"}};
  set().AskDrop(protocol::kGoldSlot, 500, "Oro");
  const json::Value a = window("amountBase");
  // The unknown placeholder {otro} becomes empty text, which leaves the space before it at the
  // end.
  EXPECT_EQ(Str(a, "name"), "Tirar Oro ");
  // The layout's window starts at 1, where the plain prompt starts at the limit. The press of all
  // therefore has to send the limit of 500 and not the typed amount.
  EXPECT_EQ(Str(a, "amount"), "1_");
  EXPECT_TRUE(At(a, "form").IsObject());
  set().Press("prompt:all");
  ASSERT_TRUE(last<protocol::Drop>());
  EXPECT_EQ(last<protocol::Drop>()->Slot, 255);
  EXPECT_EQ(last<protocol::Drop>()->Amount, 500u);
  EXPECT_FALSE(set().PromptOpen());
}

TEST_F(Windows, AnOpenPromptKeepsItsAmountWindowWhenANewLayoutComes) {
  layout.Amount = uilayout::AmountWindow{.Name = {.Text = "Tirar {item}"}};
  set().AskDrop(3, 10, "Pan");
  // Overwrites the section the prompt was opened with. A prompt that only referred to the layout
  // would lose its name text and its window kind here.
  layout = uilayout::BuiltinLayout();
  EXPECT_EQ(Str(window("amountBase"), "name"), "Tirar Pan");
  set().Press("prompt:all");
  ASSERT_TRUE(last<protocol::Drop>());
  EXPECT_EQ(last<protocol::Drop>()->Amount, 10u);
}

TEST_F(Windows, ThePromptTakesTheKeyboardFirstAndEscapeCancels) {
  set().AskDrop(1, 3, "x");
  frame({gfx::Key::Escape});
  // True means that the prompt took the frame, so that other windows leave these keys alone.
  EXPECT_TRUE(set().PromptKeys());
  EXPECT_FALSE(set().PromptOpen());
  EXPECT_TRUE(sent.empty());
  set().AskDrop(1, 3, "x");
  frame({gfx::Key::Return});
  set().PromptKeys();
  ASSERT_TRUE(last<protocol::Drop>());
  EXPECT_EQ(last<protocol::Drop>()->Amount, 3u);
  // The frame still holds Return, but with the prompt closed the key is no longer taken.
  EXPECT_FALSE(set().PromptKeys());
  set().AskDrop(300, 3, "x");  // no byte holds the place
  EXPECT_FALSE(set().PromptOpen());
}

TEST_F(Windows, AnAnswerThatAsksAgainKeepsTheNewQuestion) {
  auto c = context();
  // The callback has to exist before the set that it calls, so it reaches the set through a
  // pointer filled in after construction.
  Set* self = nullptr;
  c.Send = [&](protocol::Message m) {
    sent.push_back(std::move(m));
    // Asks again from inside the answer to the first question. The set must be done with the old
    // prompt before it sends; closing it afterwards would close the new one. The size check keeps
    // a later send from asking once more.
    if (sent.size() == 1) self->AskDrop(2, 9, "otra");
  };
  Set s(std::move(c));
  self = &s;
  s.AskDrop(1, 5, "una");
  EXPECT_TRUE(s.Press("prompt:ok"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(s.PromptOpen());
  auto parsed = json::Parse(s.State());
  EXPECT_EQ(Str(parsed->Items()[0], "amount"), "9_");
}

TEST_F(Windows, SkillsDraftPointsWithinTheFreeOnesAndSendThemOnOk) {
  skillPoints(2);
  set().OpenSkills();
  set().Press("skills:ok");
  // An ok without any drafted point closes the window and sends nothing.
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(set().SkillsOpen());

  set().OpenSkills();
  // The first two presses spend both points on skill 2 and the third finds none left. Skill 0 has
  // no drafted point to give back, and the others name no existing skill or a step of 2.
  for (const char* p : {"skills:2:1", "skills:2:1", "skills:2:1", "skills:0:-1", "skills:3:1", "skills:x:1",
                        "skills:1:2", "skills:-1:1"})
    set().Press(p);
  const json::Value skills = window("skills");
  EXPECT_EQ(Str(skills, "title"), "Skills   (puntos libres: 0)");
  const auto& rows = At(skills, "rows").Items();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Str(rows[2], "name"), "tala");
  EXPECT_EQ(Int(rows[2], "value"), 32);
  EXPECT_EQ(Int(rows[0], "value"), 10);
  set().Press("skills:ok");
  ASSERT_TRUE(last<protocol::AssignSkills>());
  // The message carries what is added to each skill, not the new values: 30 became 32, so 2 is
  // sent.
  EXPECT_EQ(last<protocol::AssignSkills>()->Add, (protocol::Bytes{0, 0, 2}));
}

TEST_F(Windows, ASkillStopsAt255WhateverTheSchemasMaximum) {
  protocol::Schema schema = game.Schema;
  // Above what a byte can hold, so the limit of 255 has to come from somewhere other than the
  // schema.
  schema.MaxSkill = 1000;
  game.Use(schema);
  skillPoints(500, {250, 0, 0});
  set().OpenSkills();
  // Only five of the twenty presses count, from 250 to 255, although plenty of points are free.
  for (int i = 0; i < 20; ++i) set().Press("skills:0:1");
  EXPECT_EQ(Int(At(window("skills"), "rows").Items()[0], "value"), 255);
  set().Press("skills:ok");
  EXPECT_EQ(last<protocol::AssignSkills>()->Add[0], 5);
}

TEST_F(Windows, TheLayoutsSkillsWindowAsksTheServerAndShowsItsAnswers) {
  uilayout::SkillsWindow section;
  section.Ask = "skills.info";
  section.FreeLabel = "Libres:";
  // Two places for three skills, and only the first gets a button area, so the presses below can
  // try a place without buttons and a skill without a place.
  section.Places.resize(2);
  section.Places[0].Minus = {{0, 0, 10, 10}};
  section.Answers = {{.Name = "clase"}, {.Name = "nada"}, {.Name = "icono", .Picture = "ic/%s.png"}};
  layout.Skills = section;
  skillPoints(3);
  // The answers arrive before the window opens and must still be shown in it.
  game.Apply(protocol::Message(protocol::Ext{.Name = "clase", .Payload = "Mago"}));
  game.Apply(protocol::Message(protocol::Ext{.Name = "icono", .Payload = "mago"}));
  set().OpenSkills();
  ASSERT_TRUE(last<protocol::ExtCall>());
  EXPECT_EQ(last<protocol::ExtCall>()->Name, "skills.info");
  set().Press("skills:1:1");  // a place of zeros has no buttons
  set().Press("skills:2:1");  // nor has a skill without a place
  set().Press("skills:0:1");
  const json::Value s = window("skillsBase");
  EXPECT_EQ(testing::Keys(s), (std::vector<std::string>{"kind", "rows", "buttons", "answers", "free"}));
  // Three points less the single press that counted.
  EXPECT_EQ(Str(s, "free"), "Libres: 2");
  EXPECT_TRUE(At(s, "buttons").IsNull());
  const auto& answers = At(s, "answers").Items();
  ASSERT_EQ(answers.size(), 2u);
  // The index is the position in the layout's own list. "nada" got no answer and is left out, so
  // the second entry shown keeps index 2.
  EXPECT_EQ(Int(answers[1], "index"), 2);
  EXPECT_EQ(Str(answers[1], "picture"), "ic/mago.png");
  EXPECT_EQ(Str(answers[0], "text"), "Mago");
}

TEST_F(Windows, EscapeClosesTheSkillsWindowBeforeTheCreatures) {
  game.Apply(protocol::Message(protocol::Creatures{.Names = {"Lobo", "Oso", "Araña"}}));
  set().OpenSkills();
  frame({gfx::Key::Escape});
  EXPECT_TRUE(set().WindowKeys());
  EXPECT_FALSE(set().SkillsOpen());
  // One Escape closes one window; the creatures wait for the next.
  EXPECT_EQ(game.Creatures.size(), 3u);
  quiet();
  EXPECT_TRUE(set().WindowKeys());  // the list still takes the frame
  EXPECT_EQ(game.Creatures.size(), 3u);
  frame({gfx::Key::Escape});
  set().WindowKeys();
  EXPECT_TRUE(game.Creatures.empty());
  EXPECT_FALSE(set().WindowKeys());
}

TEST_F(Windows, ACreaturePressTrainsByPlace) {
  game.Apply(protocol::Message(protocol::Creatures{.Names = {"Lobo", "Oso", "Araña"}}));
  EXPECT_EQ(Str(window("creatures"), "kind"), "creatures");
  set().Press("creature:3");
  set().Press("creature:uno");
  // Places count from zero, so 3 lies just past the three names, and "uno" is no number.
  EXPECT_TRUE(sent.empty());
  set().Press("creature:2");
  ASSERT_TRUE(last<protocol::Train>());
  EXPECT_EQ(last<protocol::Train>()->Index, 2);
  EXPECT_TRUE(game.Creatures.empty());
}

TEST_F(Windows, AServerWindowTakesTheKeysWhileWatchedEvenWithTheInterfaceOff) {
  openWindow({.Kind = 7, .Title = "Hola", .Buttons = {"Ok"}});
  set().ShowTip("consejo");
  // This frame serves all the calls below, so only the tip and the interface flag decide whether
  // Return reaches the dialog.
  frame({gfx::Key::Return});
  EXPECT_FALSE(set().DialogKeys());  // the tip comes first
  set().CloseTip();
  interfaceRuns = false;
  EXPECT_FALSE(set().DialogKeys());
  interfaceRuns = true;
  EXPECT_TRUE(set().DialogKeys());
  EXPECT_TRUE(last<protocol::WindowAction>());
}

}  // namespace
}  // namespace tarvik::windows

namespace tarvik::windows {
namespace {

// Presses come from a base's own interface scripts: any text at all.
TEST_F(Windows, MalformedPressesNeverBreakTheOpenWindows) {
  // Gives the sheet an input with an empty option, one without options, and a button that puts
  // both into its action, so that presses have real indices to hit and to miss.
  layout.Sheets.push_back({.Name = "s",
                           .Inputs = {{.Name = "a", .Options = {"", "x"}}, {.Name = "b"}},
                           .Buttons = {{.Action = "line:{a}{b}"}}});
  layout.Windows.push_back(
      {.Rows = {.Area = {{0, 0, 100, 100}}, .RowHeight = 10}, .FieldBoxes = {{.Digits = true}}});
  openWindow(
      {.Kind = 3, .Title = "x", .Rows = {{.Key = 1, .Text = "r"}}, .Inputs = {{.Max = 4}}, .Buttons = {"b"}});
  game.Apply(protocol::Message(protocol::Shop{.Kind = 2, .Slots = {{.Slot = 255, .Name = "s"}}}));
  game.Apply(protocol::Message(protocol::Creatures{.Names = {"c"}}));
  // Mixes the ends of the 64-bit range, numbers beyond it, indices on both sides of the valid
  // ones, missing parts and bytes that are not UTF-8.
  const std::vector<std::string> rests = {"",
                                          ":",
                                          "::::",
                                          "9223372036854775807",
                                          "-9223372036854775808",
                                          "99999999999999999999999",
                                          "row:9223372036854775807",
                                          "scroll:-9223372036854775808",
                                          "step:0:1",
                                          "step:-1:-1",
                                          "button:0",
                                          "combo:0",
                                          "choose:0:1",
                                          "choose:0:99999999999999999999",
                                          "field:1",
                                          "goods:9223372036854775807",
                                          "line:15",
                                          "slider:0:thumb",
                                          "item:0",
                                          "0:1",
                                          "toggle:4",
                                          "\xff\xfe",
                                          "close"};
  for (const char* kind :
       {"dialog", "sheet", "shop", "skills", "options", "creature", "prompt", "tip", "sign"}) {
    set().OpenSheet("s");
    set().OpenSkills();
    set().OpenOptions();
    // The sheet, skills and options are opened anew for each kind, while the server's windows stay
    // as earlier presses left them.
    for (const std::string& rest : rests) {
      set().Press(std::string(kind) + ":" + rest);
      // Reading the state after every press shows at once an index that was stored unchecked.
      // Empty text is fine: it means that nothing is open.
      const std::string text = set().State();
      EXPECT_TRUE(text.empty() || json::Parse(text).has_value()) << kind << ":" << rest;
    }
  }
}

}  // namespace
}  // namespace tarvik::windows
