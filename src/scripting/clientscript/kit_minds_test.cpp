/*
 * Tests the spectator's layer over the map: the switches, the bot list, the mind panel, the zone
 * ranking with its target card, and the free camera. A small probe script draws that layer alone
 * from the panel's State, which show fills with an encoded watch state. Tests change one state
 * value step by step, show it again and check texts, positions and presses. Two of them count the
 * script's heap objects over many states to see that texts which keep changing are not kept, and
 * the last one calls the look helpers directly and reads what they print.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// The bots layer alone, drawn from the panel's state as the watch screen draws it.
constexpr std::string_view kProbe = R"(
local React = require("@pkg/@jsdotlua/react")
local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
local Minds = require("./Minds")
local Look = require("./StudioLook")
local HttpService = game:GetService("HttpService")
local panel = game:GetService("Orvane"):FindFirstChild("Panel")
local function Probe()
  local text, setText = React.useState("")
  React.useEffect(function()
    local c = panel.AttributeChanged:Connect(function(name)
      if name == "State" then setText(panel:GetAttribute("State")) end
    end)
    setText(panel:GetAttribute("State") or "")
    return function() c:Disconnect() end
  end, {})
  local ok, state = pcall(function() return HttpService:JSONDecode(text) end)
  return React.createElement("ScreenGui", { DisplayOrder = 50 }, {
    Layer = React.createElement(Minds, { state = if ok then state else nil }),
  })
end
ReactRoblox.createRoot(Instance.new("Folder")):render(
  ReactRoblox.createPortal(React.createElement(Probe), game:GetService("Players").LocalPlayer.PlayerGui))
_G.look = Look
)";

// The spectator's window of 1680 x 1000: a map view of 1300 x 850.
void show(KitScreen& kit, const exchange::WatchState& state) {
  // The screen is set again along with the panel, so each call gives the kit a complete input for
  // this layer.
  kit.Next().View.Screen = {0, 0, 1680, 1000};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(state).value()};
  kit.Settle();
}

// Neither Bots nor Free is set, and for such a state the layer draws no text at all; a test adds
// the part it is about.
exchange::WatchState viewOnly() {
  exchange::WatchState s;
  s.View = {0, 0, 1300, 850};
  return s;
}

// A window of 1002 centred in the 1300 wide view, with 149 left at each side. Rows are 17 high
// from y 130, and 37 of them end at 130 + 37 * 17 = 759, inside the window's foot at 44 + 742 =
// 786. Shown and Total are given apart from Rows, and the title reads "2 de 5" from them.
exchange::WatchList twoBots() {
  exchange::WatchList l{.Box = {149, 44, 1002, 742},
                        .RowsY = 130,
                        .RowH = 17,
                        .First = 0,
                        .Fit = 37,
                        .Shown = 2,
                        .Total = 5,
                        .Group = "mago"};
  // Sorted = 1 puts the "▲" behind the title; a column that leaves it out has a plain title.
  l.Columns = {{.Key = "name", .Title = "Nombre", .Width = 104, .Sorted = 1},
               {.Key = "level", .Title = "Nivel", .Width = 50}};
  l.Rows = {{.Name = "Ana", .Cells = {"Ana", "12"}, .Followed = true},
            {.Name = "Bo", .Cells = {"Bo", "3"}, .Dead = true}};
  return l;
}

TEST(KitMinds, SwitchesAndTheListWindow) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  s.Bots = exchange::WatchBots{.MindOn = true, .Zones = true, .Listed = true, .List = twoBots()};
  // Set but not on: this gives the switch for the free camera without its box.
  s.Free = exchange::WatchFree{.On = false};
  show(kit, s);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text :
       {"Bots (B)", "Ranking (R)", "Zonas (Z)", "Mente (I)", "Cámara libre (F)", "vacía", "con lugar",
        "llena", "BOTS  ·  2 de 5", "Nombre ▲", "Nivel", "Ana", "12", "Bo", "Grupo: mago",
        "filtrar: nombre, clase, oficio, objetivo", "1–2 de 2  ·  rueda o ↑ ↓: desplazar"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // The switches stand right to left from the view's top right corner.
  EXPECT_GT(kit.Where("Bots (B)")->X, kit.Where("Ranking (R)")->X);
  // Compares the positions of the texts, which is enough to tell the order without fixing the
  // buttons' widths.
  EXPECT_GT(kit.Where("Mente (I)")->X, kit.Where("Cámara libre (F)")->X);
  EXPECT_EQ(kit.ClickText("Bots (B)"), std::vector<std::string>{"bots:list"});
  EXPECT_EQ(kit.ClickText("Cámara libre (F)"), std::vector<std::string>{"free:toggle"});
  EXPECT_EQ(kit.ClickText("Nombre ▲"), std::vector<std::string>{"bots:sort:name"});
  // A row presses the bot's name, while a heading above presses the key of its column.
  EXPECT_EQ(kit.ClickText("Bo"), std::vector<std::string>{"bots:follow:Bo"});
  EXPECT_EQ(kit.ClickText("Grupo: mago"), std::vector<std::string>{"bots:group"});
  EXPECT_EQ(kit.ClickText("filtrar: nombre, clase, oficio, objetivo"),
            std::vector<std::string>{"bots:filter"});
  // The window's title has no action of its own, but the click still gives a press, "bots:hold",
  // instead of none.
  EXPECT_EQ(kit.ClickText("BOTS  ·  2 de 5"), std::vector<std::string>{"bots:hold"});
  // The wheel over the rows, also over a row itself, scrolls by three.
  const auto bo = *kit.Where("Bo");
  kit.Wheel(bo.X, bo.Y, 1);
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"bots:scroll:-3"});
  // Row 20 of the window, far below the two that are filled: the wheel has to work over the empty
  // part as well.
  kit.Wheel(600, 130 + 17 * 20, -1);
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"bots:scroll:3"});

  s.Bots->List->Rows.clear();
  s.Bots->List->Shown = 0;
  s.Bots->List->Filter = "zz";
  // With the focus the filter's text is drawn with a "_" behind it, in place of the hint.
  s.Bots->List->Focus = true;
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Ningún bot con ese filtro."));
  EXPECT_TRUE(kit.Shows("zz_"));
  EXPECT_TRUE(kit.Shows("0–0 de 0  ·  rueda o ↑ ↓: desplazar"));

  // A window narrower than its columns leaves out those past its right edge.
  s.Bots->List = twoBots();
  // The columns are 104, 50 and 70 wide. In the wide window the third one fits; in the one of 200
  // below, "Nivel" ends at 154 but "Clase" would end at 224 and is left out.
  s.Bots->List->Columns.push_back({.Key = "class", .Title = "Clase", .Width = 70});
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Clase"));
  // Just the box shrinks; the rows and columns stay the same, so what disappears is due to the
  // width alone.
  s.Bots->List->Box = {24, 44, 200, 300};
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Nivel"));
  EXPECT_FALSE(kit.Shows("Clase"));
}

// Fills each section of the mind panel once, then takes away room and content to see which
// sections go.
TEST(KitMinds, TheMindPanel) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  exchange::WatchMind m{.Goal = "cazar en Cueva", .Dest = "mapa 3 (1, 2) · Cueva", .Why = "la mejor"};
  // The texts come ready written; the panel adds the headings and marks, such as "» " before the
  // goal and "Destino: " before the destination.
  m.Sheet = {"elfo mago", "Kills 1 · muertes 0"};
  m.Wood = {"Leña encima 10"};
  m.Partners = "Su carpintero";
  m.With = {"Tomás"};
  // The deal is split around the name so that the name can be clicked by itself. The panel puts
  // the spaces in, hence "Le debe a " and " 3.000 de oro" below, and writes the tag in capitals.
  m.Deals = {{.Pre = "Le debe a",
              .With = "Cy",
              .Post = "3.000 de oro",
              .Detail = "de la 2ª barca vendida · desde hace 0:30",
              .Tone = "owes",
              .Tag = "debe"}};
  m.Pick = exchange::WatchPick{.Ago = "hace 1:00", .Weighs = "pesa el oro: le faltan provisiones"};
  // Chosen gives the "»", Full the "llena" and Good the "buena" that are looked for below. The
  // first row has both of the first two.
  m.Pick->Rows = {{.Name = "Cueva", .ExpH = "1.200", .Crowd = "4/4", .Full = true, .Chosen = true},
                  {.Name = "Bosque", .ExpH = "900", .Good = true}};
  s.Bots = exchange::WatchBots{.MindOn = true, .Mind = m};
  show(kit, s);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text : {"OBJETIVO",
                           "» cazar en Cueva",
                           "Destino: mapa 3 (1, 2) · Cueva",
                           "Por qué: la mejor",
                           "FICHA",
                           "elfo mago",
                           "MADERA",
                           "Leña encima 10",
                           "Su carpintero: ",
                           "Tomás",
                           "TRATOS DE PALABRA",
                           "Le debe a ",
                           "Cy",
                           " 3.000 de oro",
                           "DEBE",
                           "de la 2ª barca vendida · desde hace 0:30",
                           "ÚLTIMA ELECCIÓN DE ZONA DE ENTRENAMIENTO · HACE 1:00",
                           "pesa el oro: le faltan provisiones",
                           "zona",
                           "caz/lug",
                           "»",
                           "llena",
                           "buena",
                           "4/4"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // Names of other bots are links wherever they stand, here in the partners' line and then in a
  // deal; both press the same follow action.
  EXPECT_EQ(kit.ClickText("Tomás"), std::vector<std::string>{"bots:follow:Tomás"});
  EXPECT_EQ(kit.ClickText("Cy"), std::vector<std::string>{"bots:follow:Cy"});
  EXPECT_EQ(kit.ClickText("FICHA"), std::vector<std::string>{"bots:hold"});

  // A short view keeps the sections that fit and leaves out the rest.
  s.View = {0, 0, 1300, 300};
  show(kit, s);
  EXPECT_TRUE(kit.Shows("OBJETIVO"));
  EXPECT_TRUE(kit.Shows("FICHA"));
  EXPECT_FALSE(kit.Shows("TRATOS DE PALABRA"));
  EXPECT_FALSE(kit.Shows("ÚLTIMA ELECCIÓN DE ZONA DE ENTRENAMIENTO · HACE 1:00"));
  // Back to the full height, or the checks below could not tell a section without content from one
  // without room.
  s.View = {0, 0, 1300, 850};

  m.Wood.clear();
  m.Deals.clear();
  // The state holds a copy of the mind, so a change to m counts just after it has been assigned
  // again.
  s.Bots->Mind = m;
  show(kit, s);
  EXPECT_FALSE(kit.Shows("TRATOS DE PALABRA"));
  // Wood without deals still has the deals section, with a line that says nothing is pending.
  // Without both, as just before, the section is absent.
  m.Wood = {"Leña encima 0"};
  s.Bots->Mind = m;
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Nada pendiente con nadie."));
}

// Goes from the full ranking to an empty one, then to the card of a chosen zone with and without
// the free camera, and at last to a state with nothing to draw.
TEST(KitMinds, TheRankingPanelAndTheTargetCard) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  exchange::WatchRanking r{
      .Band = "11-15", .Prev = true, .Next = false, .Followed = true, .About = "Lo tasaron 4 bots"};
  // Place and Rank differ on purpose: 1 is the number shown and 5 the one that presses carry, as
  // in "bots:go:5". The second zone has no hunters, so it reads "nadie" and has no bot to follow.
  r.Rows = {{.Place = 5,
             .Rank = 1,
             .Name = "Cueva",
             .Where = "mapa 3 · 1,2",
             .ExpH = "12.000",
             .Risk = "13 %",
             .Crowd = "4/4",
             .Tone = 2,
             .Good = true,
             .Hunters = 2},
            {.Place = 6, .Rank = 2, .Name = "zona 6", .Risk = "0 %", .Crowd = "0/3", .Target = true}};
  s.Bots = exchange::WatchBots{.Ranked = true, .Ranking = r};
  show(kit, s);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text :
       {"RANKING DE ZONAS DE ENTRENAMIENTO", "Niveles 11-15", "el tramo del bot que seguís",
        "Lo tasaron 4 bots", "#", "zona", "dónde", "exp/h", "ahora", "criaturas", "Cueva", "12.000", "13 %",
        "BUENA", "Seguir", "nadie", "Ir"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // Prev is true, so this arrow asks for the band below; Next is false, and the other arrow gives
  // the same "bots:hold" as the window's plain parts.
  EXPECT_EQ(kit.ClickText("‹"), std::vector<std::string>{"bots:band:-1"});
  EXPECT_EQ(kit.ClickText("›"), std::vector<std::string>{"bots:hold"});  // no higher band: plain
  EXPECT_EQ(kit.ClickText("×"), std::vector<std::string>{"bots:rank"});
  EXPECT_EQ(kit.ClickText("Niveles 11-15"), std::vector<std::string>{"bots:hold"});
  EXPECT_EQ(kit.ClickText("Cueva"), std::vector<std::string>{"bots:go:5"});
  // The button inside the row has to win over the row, which would press "bots:go:5".
  EXPECT_EQ(kit.ClickText("Seguir"), std::vector<std::string>{"bots:hunt:5"});
  EXPECT_EQ(kit.ClickText("RANKING DE ZONAS DE ENTRENAMIENTO"), std::vector<std::string>{"bots:hold"});

  // The empty text stands in place of the whole table, so the column headings go with the rows.
  s.Bots->Ranking =
      exchange::WatchRanking{.Band = "1-5", .Empty = "Ningún bot de la partida tuvo niveles 1-5"};
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Ningún bot de la partida tuvo niveles 1-5"));
  EXPECT_FALSE(kit.Shows("criaturas"));

  // Without a window: the card, and the mind panel under it unless the free camera is on.
  s.Bots = exchange::WatchBots{.MindOn = true,
                               .Mind = exchange::WatchMind{.Goal = "pasear"},
                               .Target = exchange::WatchTarget{.Place = 5,
                                                               .Rank = 1,
                                                               .Name = "Cueva",
                                                               .Where = "mapa 3 · 1,2",
                                                               .Band = "11-15",
                                                               .ExpH = "12.000",
                                                               .Crowd = "4/4",
                                                               .Tone = 2,
                                                               .Hunters = 2}};
  show(kit, s);
  for (const char* text :
       {"ZONA DE ENTRENAMIENTO DEL RANKING · niveles 11-15", "#1  Cueva", "mapa 3 · 1,2  ·  12.000 exp/h",
        "ahora 4/4 cazadores/lugares", "Seguir a un bot de ahí (2)", "Volver al ranking (R)", "» pasear"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // Larger Y is further down, so this puts the mind panel under the card's last button.
  EXPECT_GT(kit.Where("» pasear")->Y, kit.Where("Volver al ranking (R)")->Y);
  EXPECT_EQ(kit.ClickText("Seguir a un bot de ahí (2)"), std::vector<std::string>{"bots:hunt:5"});
  EXPECT_EQ(kit.ClickText("Volver al ranking (R)"), std::vector<std::string>{"bots:rank"});
  // The same sign as on the ranking window, but here it drops the target instead of closing the
  // ranking.
  EXPECT_EQ(kit.ClickText("×"), std::vector<std::string>{"bots:untarget"});
  s.Free = exchange::WatchFree{.On = true};
  // Without hunters the follow button gives way to a sentence, and with rank 0 the name stands
  // alone, without the "#1" in front.
  s.Bots->Target->Hunters = 0;
  s.Bots->Target->Rank = 0;
  show(kit, s);
  EXPECT_FALSE(kit.Shows("» pasear"));
  EXPECT_TRUE(kit.Shows("Ningún bot caza ahí ahora."));
  EXPECT_TRUE(kit.Shows("Cueva"));
  // The free camera is still on: it hid the mind panel just while the card was there too.
  s.Bots->Target.reset();
  show(kit, s);
  EXPECT_TRUE(kit.Shows("» pasear"));  // no card: the panel at the top left

  // With both parts gone even the switches disappear, so the layer leaves no text on the screen.
  s.Bots.reset();
  s.Free.reset();
  show(kit, s);
  EXPECT_TRUE(kit.Texts().empty());
}

TEST(KitMinds, TheFreeCamerasBoxAndMapPicker) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  // Kept decides the last line of the box: with it the number of characters in sight, without it
  // the notice that nothing is recorded here.
  s.Free = exchange::WatchFree{
      .On = true, .Map = 3, .MapName = "Bosque", .X = 40, .Y = 7, .Seen = 4, .Kept = true};
  show(kit, s);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text :
       {"CÁMARA LIBRE", "Mapa 3 · Bosque   ·   x 40   y 7", "Cambiar mapa", "4 a la vista"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // The box stands at the view's foot left, 10 in and its top 44 + 88 above the bottom; the
  // caption 12 in and 8 down, a line of size 10 being 14 high.
  EXPECT_EQ(kit.Where("CÁMARA LIBRE")->X, 10 + 12 + 3);
  // 850 - 44 - 88 + 8 = 718 + 8 = 726 is the line's top, and 7 is half its height of 14: the
  // position is that of the text's middle.
  EXPECT_EQ(kit.Where("CÁMARA LIBRE")->Y, 850 - 44 - 88 + 8 + 7);
  EXPECT_EQ(kit.ClickText("Cambiar mapa"), std::vector<std::string>{"free:maps"});
  EXPECT_EQ(kit.ClickText("4 a la vista"), std::vector<std::string>{"free:hold"});
  // The map list opens just when the state brings Maps; being in free camera is not enough.
  EXPECT_FALSE(kit.Shows("MAPAS  ·  3"));

  s.Free->Kept = false;
  s.Free->MapName = std::string(200, 'x');  // cut to the box
  // Three rows of 20 from y 342 end at 402, inside the box's foot at 420. Total is 30 with two
  // rows given, and the heading shows the total.
  s.Free->Maps =
      exchange::WatchMaps{.Box = {10, 300, 300, 120}, .RowsY = 342, .RowH = 20, .Fit = 3, .Total = 30};
  // The second map has no name and is written as "Mapa 7", without the dot that joins number and
  // name.
  s.Free->Maps->Rows = {{.ID = 4, .Name = "Cueva", .Bots = 3, .Shown = true}, {.ID = 7, .Bots = 0}};
  show(kit, s);
  EXPECT_TRUE(kit.Shows("Ningún bot está cerca: la grabación no guarda lo que pasa acá"));
  EXPECT_FALSE(kit.Shows("4 a la vista"));
  for (const char* text : {"MAPAS  ·  30", "bots", "Mapa 4 · Cueva", "3", "Mapa 7"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  const std::vector<std::string> texts = kit.Texts();
  // The size is in bytes. The uncut line would hold the 200 letters and more, so under 200 with
  // "…" at the end means that it was shortened.
  EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& t) {
    return t.starts_with("Mapa 3 · xxx") && t.ends_with("…") && t.size() < 200;
  }));
  EXPECT_EQ(kit.ClickText("Mapa 7"), std::vector<std::string>{"free:map:7"});
  EXPECT_EQ(kit.ClickText("MAPAS  ·  30"), std::vector<std::string>{"free:hold"});
  const auto row = *kit.Where("Mapa 4 · Cueva");
  // Turned over a row that is filled; the wheel below is turned over one that is not, and both
  // scroll by three.
  kit.Wheel(row.X, row.Y + 5, 1);
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"free:scroll:-3"});
  kit.Wheel(200, 342 + 50, -1);  // the third row, empty
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"free:scroll:3"});

  // Maps is still set, but with the camera off its box is not drawn, and the switch is what
  // remains.
  s.Free->On = false;
  show(kit, s);
  EXPECT_FALSE(kit.Shows("CÁMARA LIBRE"));
  EXPECT_TRUE(kit.Shows("Cámara libre (F)"));
}

// The place line changes with every step of the camera: a sweep over new tiles must not leave a
// measured text behind for each of them.
TEST(KitMinds, TheFreeCamerasSweepKeepsNoTextOfEachPlace) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  s.Free =
      exchange::WatchFree{.On = true, .Map = 2, .MapName = "Bosque de Ferrow", .X = 1, .Y = 1, .Kept = true};
  // A first few steps: what the screen makes once for a box that changes is made.
  for (int64_t y = 1; y <= 20; ++y) {
    s.Free->Y = y;
    show(kit, s);
  }
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  // Counted after the first steps, so that what is made once does not weigh in the difference.
  const int64_t before = kit.HeapObjects();
  // 200 new places with y fixed at 20. One object kept for each would already add 200, well over
  // the limit of 50, which leaves room for small changes in between.
  for (int64_t x = 2; x <= 201; ++x) {
    s.Free->X = x;
    show(kit, s);
  }
  EXPECT_TRUE(kit.Shows("Mapa 2 · Bosque de Ferrow   ·   x 201   y 20"));
  EXPECT_LT(kit.HeapObjects() - before, 50) << "objects kept after 200 places";
}

// The same check for texts that change with the time: the deal's detail and the age of the last
// choice both take a new value each second.
TEST(KitMinds, TheMindPanelsClocksKeepNoTextOfEachSecond) {
  KitScreen kit(KitLayout(), "", std::string(kProbe));
  exchange::WatchState s = viewOnly();
  exchange::WatchMind m{.Goal = "cazar en Cueva"};
  m.Deals = {{.Pre = "Le debe a", .With = "Cy", .Post = "3.000 de oro", .Tone = "owes", .Tag = "debe"}};
  m.Pick = exchange::WatchPick{.Weighs = "pesa el oro"};
  // Writes a second as minutes and seconds, so 219 becomes "3:39". The state is built anew from m
  // each time, with both clocks changed together.
  const auto tick = [&](int second) {
    const std::string clock = fmt::format("{}:{:02}", second / 60, second % 60);
    m.Deals[0].Detail = "de la 2ª barca vendida · desde hace " + clock;
    m.Pick->Ago = "hace " + clock;
    s.Bots = exchange::WatchBots{.MindOn = true, .Mind = m};
    show(kit, s);
  };
  for (int second = 0; second < 20; ++second) tick(second);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  const int64_t before = kit.HeapObjects();
  // 200 more seconds with two new texts in each: keeping them would add at least 400 objects.
  for (int second = 20; second < 220; ++second) tick(second);
  EXPECT_TRUE(kit.Shows("ÚLTIMA ELECCIÓN DE ZONA DE ENTRENAMIENTO · HACE 3:39"));
  EXPECT_TRUE(kit.Shows("de la 2ª barca vendida · desde hace 3:39"));
  EXPECT_LT(kit.HeapObjects() - before, 50) << "objects kept after 200 seconds";
}

// The script runs after the probe in the same file, and its five printed lines are the results.
// Counting goes by characters, so accented letters must not be split into their bytes.
TEST(KitStudioLook, TextsCountCharactersAndCut) {
  KitScreen kit(KitLayout(), "", std::string(kProbe) + R"(
local Look = _G.look
print(Look.upper("más ñandú"), #Look.chars("LEÑ\255€"), Look.chars("a\255")[2] == "\255")
print(table.concat(Look.wrap("uno dos tres\n\ncuatro\n\n", 1000), "|"))
local w = Look.width("abcdef", 12)
print(Look.clip("abcdef", w), Look.clip("abcdefgh", w) == Look.clip("abcdefgh", w), #Look.wrap("palabralarguísima", w / 2) > 1)
print(table.concat(Look.bounded("a b c d e f g h", Look.width("a b", 12), 12, false, 2), "|"))
local before = Look.width("abc", 12)
for i = 1, 5000 do Look.width("t" .. i, 12) end  -- past the cache's limit
print(table.concat(Look.wrap("ab ñ", -5), "|"), Look.width("abc", 12) == before)
)");
  kit.Settle();
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  // Without this an error in the script that left fewer lines would make the reads below go past
  // the end of the log.
  ASSERT_GE(kit.Log.size(), 5u);
  // "LEÑ\255€" counts as 5: three letters, the stray byte as a character by itself, and the euro
  // sign.
  EXPECT_EQ(kit.Log[0], "print: MÁS ÑANDÚ 5 true");
  // An empty line between two paragraphs is kept, while those at the end are dropped.
  EXPECT_EQ(kit.Log[1], "print: uno dos tres||cuatro");
  // A text exactly as wide as the limit is not cut, cutting the same text twice gives equal
  // results, and a single word too wide for half that width is split over several lines.
  EXPECT_EQ(kit.Log[2], "print: abcdef true true");
  // At most two lines are allowed; the second ends in "…" because there was more text to come.
  EXPECT_EQ(kit.Log[3], "print: a b|c …");
  ASSERT_GE(kit.Log.size(), 5u);
  EXPECT_EQ(kit.Log[4], "print: a|b|ñ true");  // no room: one character a line
}

}  // namespace
}  // namespace tarvik::clientscript
