/*
 * Checks the creation form without a window or a server: presses go in as strings, and the fields,
 * the state and the message are compared with what is expected. Small schemas built by hand feed
 * it, one as the server would send it and one as the base's own, lined up by position. A fake
 * measure of six pixels a byte makes line breaks countable by hand. Several tests press one form
 * again and again, so an expected value there builds on the presses before it.
 */
#include "ui/creation/form.h"

#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "model/uilayout/layout.h"

namespace tarvik::creation {
namespace {

protocol::Schema wireSchema() {
  protocol::Schema s;
  s.Classes = {"Guerrero", "", "Mago"};  // the second cannot be chosen at creation
  s.Races = {"Humano", "Elfo", ""};
  s.Genders = {"Hombre", "Mujer"};
  s.Homes = {"Nix", "Ullathorpe"};
  s.Skills = {"Magia", "Robar"};
  s.SkillPoints = 10;
  return s;
}

// Lines up with wireSchema by position, not by name: place 2 is the mage in both. Only the mage
// has fixed attributes, and only the human has bodies and heads, one entry for each gender.
schema::Schema contentSchema() {
  schema::Schema s;
  s.Classes = {
      {.ID = "guerrero"}, {.ID = "ladron"}, {.ID = "mago", .Attributes = schema::Bonus{18, 17, 16, 15, 14}}};
  s.Races = {{.ID = "humano", .Bonus = {1, 0, -1, 0, 2}, .Heads = {{1, 5}, {70, 80}}, .Naked = {21, 22}},
             {.ID = "elfo"}};
  return s;
}

uilayout::Create classic() { return uilayout::BuiltinLayout().CreateScreen(); }

// Each character is 6 pixels wide, whatever the size.
double sixEach(std::string_view text, double) { return 6.0 * static_cast<double>(text.size()); }

std::string stateJson(const Form& form, std::span<const content::Directional> heads = {}) {
  auto text = json::Encode(form.State(heads, sixEach));
  EXPECT_TRUE(text) << text.error().Text();
  return text ? *text : "";
}

TEST(CreationState, KeepsItsKeyOrderAndTellsNullFromEmpty) {
  // With no base schema, message or help box, the state must tell what is absent from what is
  // empty: message is [] while help, dice and raceBonus are null.
  Form form(classic(), wireSchema(), nullptr);
  EXPECT_EQ(
      stateJson(form),
      R"({"details":false,"name":"_","selectors":[)"
      R"({"key":"Class","index":0,"text":"Guerrero","open":false,"listed":[{"index":0,"text":"Guerrero"},{"index":2,"text":"Mago"}],"pictures":[]},)"
      R"({"key":"Race","index":0,"text":"Humano","open":false,"listed":[{"index":0,"text":"Humano"},{"index":1,"text":"Elfo"}],"pictures":[]},)"
      R"({"key":"Gender","index":0,"text":"Hombre","open":false,"listed":[{"index":0,"text":"Hombre"},{"index":1,"text":"Mujer"}],"pictures":[]},)"
      R"({"key":"Home","index":0,"text":"Nix","open":false,"listed":[{"index":0,"text":"Nix"},{"index":1,"text":"Ullathorpe"}],"pictures":[]}],)"
      R"("fixed":false,"values":null,"bonus":null,"dice":null,"raceBonus":null,)"
      R"("skills":{"free":"Puntos de skill libres: 10","names":["Magia","Robar"],"points":[0,0]},)"
      R"("message":[],"help":null,"character":"","headGraphic":0})");
}

TEST(CreationState, FillsFromTheBaseSchemaAndTheLayout) {
  uilayout::Create layout = classic();
  // Hidden lists leave the state's selectors but keep their index: the hidden gender, set to 1
  // below, still picks the body and head.
  layout.Home.Hidden = true;
  layout.Gender.Hidden = true;
  layout.Race.Hidden = true;
  // First = 1 makes option 0 clase1.png; the second picture goes by name and has one for option 0
  // only.
  layout.Class.Pictures = {{.Path = "ui/clase%d.png", .First = 1, .X = 5, .Y = 6},
                           {.Path = "ui/%s.png", .Names = {"guerrero"}, .X = 7, .Y = 8}};
  layout.Attributes.Bonus = uilayout::RaceBonus{.Zero = "·"};
  layout.Preview = uilayout::Point{100, 100};
  layout.Head = uilayout::Point{200, 100};
  layout.Skills.Later = true;
  const schema::Schema content = contentSchema();
  Form form(layout, wireSchema(), &content);
  form.Dice =
      protocol::Dice{.Strength = 9, .Agility = 8, .Intelligence = 7, .Charisma = 6, .Constitution = 5};
  form.Gender.Index = 1;
  // 71 entries, so that 70, the second gender's first head, is the last valid index.
  const std::vector<content::Directional> heads(71, content::Directional{1, 2, 3, 4});
  {
    const auto s = form.State(heads, sixEach);
    ASSERT_TRUE(s.Selectors);
    ASSERT_EQ(s.Selectors->size(), 1u);
    const SelectorState& cls = s.Selectors->front();
    ASSERT_EQ(cls.Pictures.size(), 2u);
    EXPECT_EQ(cls.Pictures[0].Path, "ui/clase1.png");
    EXPECT_EQ(cls.Pictures[1].Path, "ui/guerrero.png");
    EXPECT_FALSE(s.Fixed);
    EXPECT_EQ(s.Dice, (std::vector<int64_t>{9, 8, 7, 6, 5}));
    EXPECT_EQ(s.RaceBonus, (std::vector<std::string>{"+1", "·", "-1", "·", "+2"}));
    EXPECT_FALSE(s.Skills) << "skills given later are not on this screen";
    EXPECT_EQ(s.Character, "22/70");  // the woman's naked body and first head
    EXPECT_EQ(s.HeadGraphic, 3) << "head 70 facing south";
  }
  // Changing the index is enough: Dice is still set but gives way to the fixed values. Zero
  // bonuses are "" here, while the race bonus above uses the layout's "·".
  form.Class.Index = 2;  // the mage's attributes are fixed: the dice are not shown
  const auto fixed = form.State(heads, sixEach);
  EXPECT_TRUE(fixed.Fixed);
  EXPECT_EQ(fixed.Values, (std::vector<int64_t>{18, 17, 16, 15, 14}));
  EXPECT_EQ(fixed.Bonus, (std::vector<std::string>{"+1", "", "-1", "", "+2"}));
  EXPECT_EQ(fixed.Dice, std::nullopt);
  EXPECT_EQ(fixed.Selectors->front().Pictures.size(), 1u) << "no name for option 2: no picture";

  form.Gender.Index = 5;  // outside the race's lists: no body, no head
  const auto none = form.State(heads, sixEach);
  EXPECT_EQ(none.Character, "");
  EXPECT_EQ(none.HeadGraphic, 0);

  Form allHidden(layout, wireSchema(), nullptr);
  allHidden.Class.Hidden = true;
  EXPECT_EQ(allHidden.State({}, sixEach).Selectors, std::nullopt);
}

TEST(CreationState, WrapsTheMessageAndSubstitutesBrokenText) {
  uilayout::Create layout = classic();
  // Ten characters: "No se pudo" fits exactly, and "conectar: tiempo" has to break.
  layout.MessageWidth = 10;
  protocol::Schema wire = wireSchema();
  wire.Classes[0] = "Gue\xffrrero";  // a server's bytes need not be UTF-8
  Form form(layout, wire, nullptr);
  form.Said = "No se pudo conectar: tiempo";
  form.Name.Value = "Ana";
  const auto s = form.State({}, sixEach);
  EXPECT_EQ(s.Message, (std::vector<std::string>{"No se pudo", "conectar:", "tiempo"}));
  EXPECT_EQ(s.Name, "Ana_");
  const std::string text = stateJson(form);
  EXPECT_NE(text.find(R"("text":"Gue\ufffdrrero")"), std::string::npos) << text;
}

TEST(CreationState, HelpLinesStopAtTheFirstThatDoesNotFit) {
  // Size 10: a line step of 13; the box is 60 wide (ten characters) and 30 tall.
  const uilayout::Area box{{0, 100, 60, 70}};  // corners in any order
  // "uno dos tres" is 12 characters and "tres cuatro" 11, both over ten, so "tres" stands alone.
  // At size 10 the bottoms are 83, 96 and 109 against a limit of 102.
  const std::string text = "uno dos tres cuatro cinco seis siete";
  EXPECT_EQ(HelpLines(text, box, 10, sixEach), (std::vector<std::string>{"uno dos", "tres"}));
  // Size 0 means 11 (a step of 15); the third line's bottom at 115 passes 100 + 2.
  EXPECT_EQ(HelpLines(text, box, 0, sixEach).size(), 2u);
  // A tiny or negative size still steps at least one pixel a line.
  EXPECT_EQ(HelpLines("a\nb\nc", uilayout::Area{{0, 0, 60, 1}}, 0.01, sixEach).size(), 3u);
  // 1.3 x -5 + 0.5 is -6, raised to 1; the bottoms 1, 2 and 3 all stay within 1 + 2.
  EXPECT_EQ(HelpLines("a\nb\nc", uilayout::Area{{0, 0, 60, 1}}, -5, sixEach).size(), 3u);

  uilayout::Create layout = classic();
  layout.Help = uilayout::HelpBox{.Area = box, .Size = 10};
  layout.Class.Notes = {"El guerrero pega fuerte", "", "El mago"};
  Form form(layout, wireSchema(), nullptr);
  // The note of class 0 breaks into "El", "guerrero", "pega" and "fuerte"; two steps of 13 fit the
  // box.
  form.FollowHelp({-5, -5});
  EXPECT_EQ(form.State({}, sixEach).Help, (std::vector<std::string>{"El", "guerrero"}));
}

TEST(CreationHelp, NoHintIsPickedOverADropDown) {
  uilayout::Create layout = classic();
  layout.Help = uilayout::HelpBox{.Area = {{0, 0, 300, 100}}};
  layout.Class.Notes = {"nota"};
  layout.Race.Combo = true;  // its box: (180, 172)-(390, 193)
  // The hint covers the drop-down as well, so only FollowHelp's check can keep it away there.
  layout.Hints = {{.Area = {{0, 0, 800, 600}}, .Text = "pista"}};
  Form form(layout, wireSchema(), nullptr);
  form.FollowHelp({200, 180});
  EXPECT_EQ(form.Help.Text, "nota") << "over the drop-down: the class's note stays";
  form.FollowHelp({20, 20});
  EXPECT_EQ(form.Help.Text, "pista");

  // The same hint would match at (20, 20), so the empty text comes from the missing box alone.
  uilayout::Create noBox = layout;
  noBox.Help.reset();
  Form without(noBox, wireSchema(), nullptr);
  without.FollowHelp({20, 20});
  EXPECT_EQ(without.Help.Text, "") << "no help box: no help is followed";
}

TEST(UnspentMessage, UsesTheBaseNoticeWithEveryPlaceholder) {
  texts::Texts texts;
  EXPECT_EQ(UnspentMessage(0, texts), "");
  EXPECT_EQ(UnspentMessage(-2, texts), "");
  EXPECT_EQ(UnspentMessage(3, texts), "Asigne los skillpoints del personaje.");
  // Two placeholders: replacing only the first would leave a "{a}" behind.
  texts.Notices["unspent_skills"].Text = "Te quedan {a} puntos: gastá los {a}.";
  EXPECT_EQ(UnspentMessage(3, texts), "Te quedan 3 puntos: gastá los 3.");
  texts.Notices["unspent_skills"].Text = "";
  EXPECT_EQ(UnspentMessage(3, texts), "Asigne los skillpoints del personaje.");
}

TEST(BonusText, SignsOnlyWhatIsNotZero) {
  EXPECT_EQ(BonusText(3), "+3");
  EXPECT_EQ(BonusText(-2), "-2");
  EXPECT_EQ(BonusText(0), "");
}

// The schema's list sizes for the press tests: 3 classes with one empty, combo races.
Form pressForm() {
  // Race becomes a drop-down and Home gets two click places, while Class keeps its arrows, so each
  // kind of list can be pressed.
  uilayout::Create layout = classic();
  layout.Race.Combo = true;
  layout.Home.Choices = {uilayout::Area{{0, 0, 10, 10}}, uilayout::Area{{10, 0, 20, 10}}};
  return Form(layout, wireSchema(), nullptr);
}

TEST(CreationPresses, MoveTheListsAndIgnoreWhatIsMalformed) {
  struct Case {
    std::string_view press;
    int64_t cls, race, home;
  };
  // The cases run in order on one form, so each starts from the indices the one before left. Class
  // goes 0, 2, 0, 2: it skips the empty place 1, wraps at the end, and wraps backwards on -1.
  const Case cases[] = {
      {"step:Class:1", 2, 0, 0},
      {"step:Class:1", 0, 0, 0},  // the empty option is skipped, and it wraps
      {"step:Class:-1", 2, 0, 0},
      {"step:Class:2", 2, 0, 0},  // only -1 and 1 step
      {"step:Race:1", 2, 0, 0},   // a drop-down has no arrows
      {"choose:Home:1", 2, 0, 1},
      {"choose:Home:2", 2, 0, 1},   // no third click place
      {"choose:Class:1", 2, 0, 1},  // no click places at all
      {"choose:Home:x", 2, 0, 1},
      {"choose:Home:-1", 2, 0, 1},
      {"choose:Home", 2, 0, 1},
      {"choose:Home:0:1", 2, 0, 1},
      {"step:Nobody:1", 2, 0, 1},
      {"dance", 2, 0, 1},
      {"", 2, 0, 1},
  };
  Form form = pressForm();
  for (const Case& c : cases) {
    EXPECT_EQ(form.Apply(c.press), Wants::Nothing);
    EXPECT_EQ(form.Class.Index, c.cls) << c.press;
    EXPECT_EQ(form.Race.Index, c.race) << c.press;
    EXPECT_EQ(form.Home.Index, c.home) << c.press;
  }
  // Place 0 is within Home's two click places, so only the hiding can stop this press.
  form.Home.Hidden = true;
  form.Apply("choose:Home:0");
  EXPECT_EQ(form.Home.Index, 1) << "a hidden list takes no press";
}

TEST(CreationPresses, AnOpenListTakesOnlyTheNextPressAndCloses) {
  Form form = pressForm();
  form.Apply("combo:Class");
  EXPECT_FALSE(form.Class.Open) << "not a drop-down";
  form.Apply("combo:Race");
  ASSERT_TRUE(form.Race.Open);
  form.Apply("step:Class:1");
  EXPECT_EQ(form.Class.Index, 0) << "the open list swallowed the press";
  EXPECT_FALSE(form.Race.Open);
  form.Apply("step:Class:1");
  EXPECT_EQ(form.Class.Index, 2);

  // The first pick sets Race to 1 and the rest must leave it there: an empty option, a place past
  // the end, and a press for another list. A refused press still closes the list.
  const struct {
    std::string_view press;
    int64_t race;
  } picks[] = {
      {"choose:Race:1", 1}, {"choose:Race:2", 1} /* empty */, {"choose:Race:7", 1}, {"choose:Class:0", 1}};
  for (const auto& pick : picks) {
    form.Apply("combo:Race");
    form.Apply(pick.press);
    EXPECT_EQ(form.Race.Index, pick.race) << pick.press;
    EXPECT_FALSE(form.Race.Open) << pick.press;
  }
  EXPECT_EQ(form.Class.Index, 2);
}

TEST(CreationPresses, SkillPointsStayWithinTheFreeOnesAndOneByte) {
  Form form = pressForm();
  form.Apply("skill:0:-1");
  EXPECT_EQ(form.Skills[0], 0) << "no point to take";
  // Twelve presses for ten points: the last two find none free.
  for (int i = 0; i < 12; ++i) form.Apply("skill:1:1");
  EXPECT_EQ(form.Skills, (std::vector<uint8_t>{0, 10}));
  EXPECT_EQ(form.Free(), 0);
  form.Apply("skill:1:-1");
  form.Apply("skill:0:1");
  EXPECT_EQ(form.Skills, (std::vector<uint8_t>{1, 9}));
  for (std::string_view bad : {"skill:2:1", "skill:-1:1", "skill:0:2", "skill:0", "skill:a:1"}) {
    // Taking a point first leaves one free, so a wrongly accepted press would show and not be
    // stopped for want of points.
    form.Apply("skill:0:-1");
    form.Apply(bad);
    EXPECT_EQ(form.Skills, (std::vector<uint8_t>{0, 9})) << bad;
    form.Apply("skill:0:1");
  }

  // Points are counted in 16 bits, a skill in a byte: the 256th point would wrap to 0.
  protocol::Schema wire = wireSchema();
  wire.SkillPoints = 300;
  Form many(classic(), wire, nullptr);
  // The first 255 presses count; the other 45 are refused by the byte limit, though points are
  // still free.
  for (int i = 0; i < 300; ++i) many.Apply("skill:0:1");
  EXPECT_EQ(many.Skills[0], 255);
  EXPECT_EQ(many.Free(), 45);
  EXPECT_EQ(many.Message().Skills, (protocol::Bytes{255, 0}));
}

TEST(CreationPresses, RollOnlyForRolledAttributes) {
  const schema::Schema content = contentSchema();
  Form form(classic(), wireSchema(), &content);
  EXPECT_EQ(form.Apply("roll"), Wants::Roll);
  EXPECT_EQ(form.Apply("roll:1"), Wants::Nothing);
  form.Class.Index = 2;  // fixed attributes
  EXPECT_EQ(form.Apply("roll"), Wants::Nothing);

  uilayout::Create noRoll = classic();
  // The chosen class would allow a roll, so the layout alone forbids it here.
  noRoll.NoRoll = true;
  Form fixedLayout(noRoll, wireSchema(), &content);
  EXPECT_EQ(fixedLayout.Apply("roll"), Wants::Nothing);
}

TEST(CreationPresses, TheUnspentLineCountsDownWhileItIsShown) {
  texts::Texts texts;
  texts.Notices["unspent_skills"].Text = "Faltan {a}";
  Form form = pressForm();
  for (int i = 0; i < 4; ++i) form.Apply("skill:0:1");
  // Both strings are set together, as Recount refreshes Said only while it equals Unspent.
  form.Said = form.Unspent = UnspentMessage(form.Free(), texts);
  EXPECT_EQ(form.Said, "Faltan 6");
  form.Apply("skill:1:1");
  form.Recount(texts);
  EXPECT_EQ(form.Said, "Faltan 5");
  for (int i = 0; i < 5; ++i) form.Apply("skill:1:1");
  form.Recount(texts);
  EXPECT_EQ(form.Said, "") << "all points given: the line goes";

  form.Said = "Creando...";
  // Frees one point, so a careless recount would have "Faltan 1" to put there.
  form.Apply("skill:1:-1");
  form.Recount(texts);
  EXPECT_EQ(form.Said, "Creando...") << "another message is left alone";
}

TEST(CreationForm, TheMessageNamesThePlacesAsChosen) {
  protocol::Schema wire = wireSchema();
  wire.Classes.assign(300, "c");  // places past 255 cannot be named in one byte
  Form form(classic(), wire, nullptr);
  EXPECT_EQ(form.Class.Options.size(), kMostOptions);
  form.Name.Value = "Ána";
  // The last place left after the cut from 300 to 256, and the largest a byte can name.
  form.Class.Index = 255;
  form.Home.Index = 1;
  form.Apply("skill:1:1");
  const protocol::CreateCharacter m = form.Message();
  EXPECT_EQ(m.Name, "Ána");
  EXPECT_EQ(m.Class, 255);
  EXPECT_EQ(m.Home, 1);
  EXPECT_EQ(m.Skills, (protocol::Bytes{0, 1}));
  EXPECT_EQ(form.Name.Max, 20);
}

}  // namespace
}  // namespace tarvik::creation
