/*
 * Compares the panel's text builders with exact Spanish strings, so a changed separator, space or
 * number format shows up as a failure. Most tests fill small minds, goals, picks or deals by field
 * name and leave the rest at defaults, which also exercises the parts that are left out. The tests
 * share nothing but the constant kGrounds, so they can run in any order.
 */
#include "ui/spectator/bots/mind.h"

#include <gtest/gtest.h>

namespace tarvik::bots {
namespace {

using namespace std::chrono_literals;
using botmind::Deal;
using botmind::Goal;
using botmind::Ground;
using botmind::Mind;
using botmind::Option;
using botmind::Pick;

// Grounds 8 and 9 share a name so that a pick has to add coordinates, and 10 has no name so that
// GoalText has nothing to put in. Place 99, used below, is absent on purpose.
const std::map<int64_t, Ground> kGrounds = {
    {7, Ground{.Place = 7, .Name = "Cueva", .Map = 12, .X = 40, .Y = 41}},
    {8, Ground{.Place = 8, .Name = "Bosque", .Map = 3, .X = 5, .Y = 6}},
    {9, Ground{.Place = 9, .Name = "Bosque", .Map = 4, .X = 70, .Y = 71}},
    {10, Ground{.Place = 10, .Name = "", .Map = 4}},
};

// Goes through the ways GoalText can leave a text alone: a kind that is not hunting, a nameless
// ground, an unknown place, and a text that names another map than the goal does. The case with
// map 120 shows that the name is looked up by Place, as ground 7 itself lies on map 12.
TEST(BotsMind, HuntingGoalsNameTheirGround) {
  struct Case {
    Goal goal;
    std::string text;
  };
  const Case cases[] = {
      {{.Kind = "hunt", .Text = "cazar en el mapa 12", .Map = 12, .Place = 7}, "cazar en Cueva"},
      {{.Kind = "party", .Text = "el mapa 12 y el mapa 12", .Map = 12, .Place = 7}, "Cueva y el mapa 12"},
      {{.Kind = "shop", .Text = "cazar en el mapa 12", .Map = 12, .Place = 7}, "cazar en el mapa 12"},
      {{.Kind = "hunt", .Text = "cazar en el mapa 12", .Map = 12, .Place = 10}, "cazar en el mapa 12"},
      {{.Kind = "hunt", .Text = "cazar en el mapa 12", .Map = 12, .Place = 99}, "cazar en el mapa 12"},
      {{.Kind = "hunt", .Text = "cazar en el mapa 120", .Map = 120, .Place = 7}, "cazar en Cueva"},
      {{.Kind = "hunt", .Text = "cazar en el mapa 5", .Map = 12, .Place = 7}, "cazar en el mapa 5"},
  };
  // EXPECT lets the remaining cases run after a failure, and the input text printed with it tells
  // which one broke.
  for (const Case& c : cases) EXPECT_EQ(GoalText(kGrounds, c.goal), c.text) << c.goal.Text;
}

// Covers the label fallback, the trade name inside a work reason and the joining of the
// destination. In the last case the coordinates (1, 2) are the goal's own, not the 40,41 of ground
// 7.
TEST(BotsMind, GoalDestinationAndReason) {
  struct Case {
    Goal goal;
    std::string text, dest, why;
  };
  const Case cases[] = {
      {{.Kind = "idle"}, "nada en particular", "", ""},
      {{.Kind = "bailar"}, "", "", ""},
      {{.Kind = "work", .Why = "es chop"}, "trabajar", "", "es leñador"},
      {{.Kind = "work", .Why = "es tejer"}, "trabajar", "", "es tejer"},
      {{.Kind = "shop", .Text = "a la tienda", .Map = 3, .X = 10, .Y = 11},
       "a la tienda",
       "mapa 3 (10, 11)",
       ""},
      {{.Kind = "hunt", .Map = 0, .Place = 7}, "cazar", "Cueva", ""},
      {{.Kind = "hunt", .Map = 12, .X = 1, .Y = 2, .Place = 7}, "cazar", "mapa 12 (1, 2) · Cueva", ""},
  };
  for (const Case& c : cases) {
    // Time zero will do, because these minds have no pick or deal whose age would be shown.
    const exchange::WatchMind w = MindState(kGrounds, 0s, Mind{.Goal = c.goal});
    EXPECT_EQ(w.Goal, c.text) << c.goal.Kind;
    EXPECT_EQ(w.Dest, c.dest) << c.goal.Kind;
    EXPECT_EQ(w.Why, c.why) << c.goal.Kind;
  }
}

TEST(BotsMind, AHuntersPickGivesItsReasonOnceUnderTheGoal) {
  Mind m{.Goal = {.Kind = "hunt", .Place = 7}};
  // At counts milliseconds, so this pick was made at 1:00 and is 30 seconds old at the playback
  // time of 90 s.
  m.Pick = Pick{.At = 60'000, .Chosen = 7, .Why = "best", .Options = {Option{.Place = 7, .Name = "Cueva"}}};
  const exchange::WatchMind w = MindState(kGrounds, 90s, m);
  EXPECT_EQ(w.Why, botmind::WhyText("best"));
  // The pick is optional and is dereferenced below, so the test has to stop here if it is missing.
  // The row count is asserted for the same reason before Rows[0] is read.
  ASSERT_TRUE(w.Pick);
  EXPECT_EQ(w.Pick->Why, "");
  EXPECT_EQ(w.Pick->Ago, "hace 0:30");
  ASSERT_EQ(w.Pick->Rows.size(), 1u);
  EXPECT_TRUE(w.Pick->Rows[0].Chosen);

  m.Goal.Why = "otra cosa";  // its own reason stays; the pick keeps its own
  // Playback goes back to 30 s, before the pick was made, to reach the clamp at zero.
  const exchange::WatchMind other = MindState(kGrounds, 30s, m);
  EXPECT_EQ(other.Why, "otra cosa");
  EXPECT_EQ(other.Pick->Why, botmind::WhyText("best"));
  EXPECT_EQ(other.Pick->Ago, "hace 0:00");  // a pick after the playback time
}

// Covers which options become rows, how they are named and how their numbers are written.
TEST(BotsMind, PickRows) {
  Pick p{.Chosen = 18, .Why = "clave-rara", .Weighs = "gold", .Short = 12500};
  // Ten nameless options with places 10 to 19, enough for the limit of six to cut some off.
  // Indexes 0 to 2 are replaced below.
  for (int64_t i = 0; i < 10; ++i) p.Options.push_back(Option{.Place = 10 + i});
  p.Options[0] = Option{.Place = 8,
                        .Name = "Bosque",
                        .ExpH = 12345,
                        .Learned = 1.25,
                        .Walk = 0.5,
                        .Worth = 0.876,
                        .Risk = 0.004,
                        .Hunters = 3,
                        .Berths = 4.5,
                        .Good = true};
  // The same name as option 0 makes both of them twins. Walk is left unset, which is what keeps
  // the factor columns empty further down.
  p.Options[1] = Option{.Place = 9, .Name = "Bosque", .Full = true};
  // Thirty characters go past the limit of 24; the expected name has 23 of them and the ellipsis
  // as the last.
  p.Options[2] = Option{.Place = 77, .Name = std::string(30, 'x')};
  // Index 8 lies past the first six, so the chosen zone can only appear as the appended seventh
  // row.
  p.Options[8].Place = 18;
  const exchange::WatchPick w = PickState(kGrounds, 0s, p);
  // A reason key without wording comes back unchanged.
  EXPECT_EQ(w.Why, "clave-rara");
  EXPECT_EQ(w.Weighs, "pesa también el oro: le faltan 12.500 para su equipo");
  ASSERT_EQ(w.Rows.size(), 7u);
  EXPECT_TRUE(w.Rows[6].Chosen);
  EXPECT_EQ(w.Rows[6].Name, "zona 18");
  EXPECT_EQ(w.Rows[0].Name, "Bosque 5,6");
  EXPECT_EQ(w.Rows[1].Name, "Bosque 70,71");
  EXPECT_EQ(w.Rows[2].Name, std::string(23, 'x') + "…");
  // Pins the number formats: 12345 gets a dot for thousands, decimals take a comma with one digit,
  // and shares become whole percents, 0.876 giving 88 % and 0.004 giving 0 %.
  const exchange::WatchPickRow want{.Name = "Bosque 5,6",
                                    .ExpH = "12.345",
                                    .Learned = "×1,2",
                                    .Walk = "÷0,5",
                                    .Worth = "88 %",
                                    .Risk = "0 %",
                                    .Crowd = "3/4,5",
                                    .Good = true};
  EXPECT_EQ(w.Rows[0], want);
  EXPECT_EQ(w.Rows[1].Learned, "");  // no walk factor: no learned, no walk
  EXPECT_EQ(w.Rows[1].Walk, "");
  EXPECT_TRUE(w.Rows[1].Full);

  // Cutting to three options also removes the chosen place 18, so no extra row may be added for
  // it.
  p.Options.resize(3);
  p.Weighs = "coin";
  EXPECT_EQ(PickState(kGrounds, 0s, p).Rows.size(), 3u);
  EXPECT_EQ(PickState(kGrounds, 0s, p).Weighs, "pesa el oro: le faltan provisiones");
}

// The wanted deals are filled by position: Pre, With, Post, Detail, Tone, Tag. Reordering those
// fields in the struct would change what each string is compared with.
TEST(BotsMind, DealsByKind) {
  struct Case {
    Deal deal;
    exchange::WatchDeal want;
  };
  // Playback stands at 60 s throughout, so Since 0 reads 1:00 and 30'000 reads 0:30. A Since of
  // 120'000 lies in the future and reads 0:00, while INT64_MIN checks that the age stops at the
  // largest span instead of wrapping. The wood deals without Gold check that the estimate is left
  // out.
  const Case cases[] = {
      {{.With = "Bo", .Owes = true, .Kind = "buy", .Gold = 1500, .Item = "hacha", .Since = 0},
       {"Le compra a", "Bo", "hacha por 1.500", "prometido de palabra, va a buscarla · desde hace 1:00",
        "promise", "trato"}},
      {{.With = "Bo", .Kind = "buy", .Gold = 2, .Item = "red", .Since = 0},
       {"", "Bo", "le compra red por 2", "prometido de palabra, viene a buscarla · desde hace 1:00",
        "promise", "trato"}},
      {{.With = "Cy", .Owes = true, .Kind = "gold", .Gold = 3000, .Boat = 2, .Since = 30'000},
       {"Le debe a", "Cy", "3.000 de oro", "de la 2ª barca vendida · desde hace 0:30", "owes", "debe"}},
      {{.With = "Cy", .Kind = "gold", .Gold = 3000, .Boat = 1, .Since = 30'000},
       {"", "Cy", "le debe 3.000 de oro", "de la 1ª barca vendida · desde hace 0:30", "owed", "le debe"}},
      {{.With = "Di",
        .Owes = true,
        .Kind = "wood",
        .Wood = 1200,
        .Gold = 450,
        .Boat = 3,
        .Share = 50,
        .Since = 0},
       {"Le debe a", "Di", "1.200 de leña prestada",
        "se paga con la 3ª barca que venda (la mitad es de los leñadores): unos 450 de oro · desde hace 1:00",
        "owes", "debe"}},
      {{.With = "Di", .Kind = "wood", .Wood = 10, .Boat = 1, .Share = 100, .Since = 0},
       {"", "Di", "le debe 10 de leña prestada",
        "se paga con la 1ª barca que venda (el 100 % es de los leñadores) · desde hace 1:00", "owed",
        "le debe"}},
      {{.With = "Ed", .Kind = "wood", .Share = 30, .Since = 0},
       {"", "Ed", "le debe 0 de leña prestada",
        "se paga con la 0ª barca que venda (30 % es de los leñadores) · desde hace 1:00", "owed", "le debe"}},
      {{.With = "Fa", .Owes = true, .Kind = "favor", .Since = 120'000},
       {"Le debe a", "Fa", "favor", " · desde hace 0:00", "owes", "debe"}},
      {{.With = "Fa", .Kind = "favor", .Since = INT64_MIN},
       {"", "Fa", "le debe favor", " · desde hace 2562047:47:16", "owed", "le debe"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DealState(60s, c.deal), c.want) << c.deal.Kind << " " << c.deal.Owes;
}

TEST(BotsMind, SheetLines) {
  Mind m{.Class = "mago",
         .Race = "elfo",
         .Talent = "pesca",
         .Trade = "mine",
         .Kills = 4,
         .People = 2,
         .Deaths = 1};
  // All three flags at once: "PK" must hide "nació PK", while "muerto" is still added.
  m.Criminal = m.Wicked = m.Dead = true;
  m.Spells = {"Dardo", "Curar"};
  m.Quest = "Lobos";
  m.Quests = 3;
  EXPECT_EQ(Sheet(m), (std::vector<std::string>{
                          "elfo mago · juega pesca · oficio: minero",
                          "Kills 4 · muertes 1 · mató 2 personas · PK · muerto",
                          "Barca: no",
                          "Hechizos: Dardo, Curar",
                          "Misión: Lobos · 3 hechas",
                      }));
  // Without a race the first line must not start with a space, and without a current quest the
  // count gets the plural heading.
  const Mind plain{.Class = "guerrero", .Wicked = true, .Boat = true, .Built = 2, .Wood = 1500, .Quests = 2};
  EXPECT_EQ(Sheet(plain), (std::vector<std::string>{
                              "guerrero",
                              "Kills 0 · muertes 0 · nació PK",
                              "Barca: sí · hizo 2, vendió 0 · madera entregada 1.500",
                              "Misiones: 2 hechas",
                          }));
  Mind account{.Wood = 1500, .Quest = "Osos"};
  // An account full of defaults is enough to take the delivered wood off the boat line: its
  // presence decides, not its amounts.
  account.Lumber = botmind::Lumber{};
  EXPECT_EQ(Sheet(account),
            (std::vector<std::string>{"", "Kills 0 · muertes 0", "Barca: no", "Misión: Osos"}));
}

TEST(BotsMind, WoodAccounts) {
  Mind chopper{.Trade = "chop"};
  // Each optional amount of a chopper is above zero here, so both lines come out at full length.
  chopper.Lumber = botmind::Lumber{
      .Carried = 1200, .Banked = 3, .Felled = 9000, .Lent = 800, .Paid = 40, .Partners = {"Bo", "Cy"}};
  const Wood w = WoodState(chopper);
  EXPECT_EQ(w.Lines, (std::vector<std::string>{"Leña encima 1.200 · en el banco 3 · taló 9.000",
                                               "Le prestó 800 a su carpintero · cobró 40 de oro"}));
  EXPECT_EQ(w.Partners, "Su carpintero");
  EXPECT_EQ(w.With, (std::vector<std::string>{"Bo", "Cy"}));

  Mind carver{.Trade = "carve"};
  // Carried wood is printed even at zero, while banked, felled and paid amounts vanish at zero.
  carver.Lumber = botmind::Lumber{.Taken = 50};
  const Wood c = WoodState(carver);
  EXPECT_EQ(c.Lines, (std::vector<std::string>{"Leña encima 0", "Le prestaron 50 sus leñadores"}));
  EXPECT_EQ(c.Partners, "");  // no partners listed: no label

  Mind none{.Deals = {Deal{.With = "Bo", .Kind = "gold"}}};
  const exchange::WatchMind m = MindState(kGrounds, 0s, none);
  EXPECT_TRUE(m.Wood.empty());
  EXPECT_EQ(m.Deals.size(), 1u);  // the deals still show without a wood account
}

TEST(BotsMind, ShareWords) {
  EXPECT_EQ(ShareWords(50), "la mitad es de los leñadores");
  EXPECT_EQ(ShareWords(100), "el 100 % es de los leñadores");
  // A value outside 0 to 100 is neither clamped nor refused, just written as it is.
  EXPECT_EQ(ShareWords(-5), "-5 % es de los leñadores");
  EXPECT_EQ(Ordinal(2), "2ª");
}

}  // namespace
}  // namespace tarvik::bots
