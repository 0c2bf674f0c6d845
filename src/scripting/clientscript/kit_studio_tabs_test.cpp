/*
 * Drives the kit's studio screen through its game and rules tabs and checks the texts it draws and
 * the presses it answers with. The helpers game and rules wrap a tab's record in a StudioState;
 * show encodes that state as JSON into the panel of the next input and lets the screen settle. The
 * tests then click texts or turn the wheel and look for the expected press. They only compare the
 * presses: a new scroll or topic is set in the test's own record and shown again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// The panel at the right of a game view of 800 by 600, as the play screen places it.
void show(KitScreen& kit, exchange::StudioState state) {
  // The state comes by value, so setting Side leaves the caller's record alone. Side starts at x
  // 800, where the game view ends, and its width of 380 fills the rest of the 1180 wide screen, so
  // these sizes have to change together.
  state.Side = {800, 0, 380, 600};
  kit.Next().View.Screen = {0, 0, 1180, 600};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(state).value()};
  kit.Settle();
}

// Matches the whole press string and passes over other presses in the list, so a check with it
// does not prove that a click presses nothing else.
bool has(const std::vector<std::string>& presses, std::string_view press) {
  return std::ranges::find(presses, press) != presses.end();
}

// Overwrites Subs with the same three sub tabs. The record is taken by value and moved into the
// state, so a test keeps its own copy and can alter it for a second show.
exchange::StudioState game(exchange::StudioGame g) {
  exchange::StudioState s{.Tab = "juego"};
  g.Subs = {{"npc", "Criaturas"}, {"item", "Objetos"}, {"file", "Archivos"}};
  s.Game = std::move(g);
  return s;
}

TEST(KitStudioGame, TheListItsRowsAndItsWheel) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioGame g{.Sub = "npc", .Top = 20, .Total = 500};
  g.Search = {.Text = "lo", .Hint = "Buscar por nombre o número…"};
  // Rows is a window on a longer list: Top = 20 entries lie before it, so the first row is number
  // 21, and the loop adds 40 rows of the 500 in Total.
  for (int64_t n = 21; n <= 60; ++n)
    g.Rows.push_back(
        {.Num = n, .Name = "Lobo " + std::to_string(n), .Summary = "nivel 3", .Image = "skarn://char/1/0"});
  show(kit, game(g));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text : {"Criaturas", "Objetos", "Archivos", "Lobo 21", "#21", "▲ rueda para subir"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_TRUE(has(kit.ClickText("Lobo 21"), "studio:open:npc:21"));
  EXPECT_TRUE(has(kit.ClickText("Objetos"), "studio:sub:item"));
  EXPECT_TRUE(has(kit.ClickText("lo"), "studio:search"));
  const auto at = kit.Where("Lobo 22");
  ASSERT_TRUE(at);
  kit.Wheel(at->X, at->Y, 1);
  EXPECT_TRUE(has(kit.Frame().Presses, "studio:list:-3"));
  // Only whole rows are drawn above the foot counter, which names the last one drawn.
  const auto texts = kit.Texts();
  // Only the start of the counter, Top + 1 = 21, and its end are fixed here, since the last row
  // drawn depends on how many fit.
  const auto counter = std::ranges::find_if(texts, [](const std::string& t) { return t.starts_with("21–"); });
  ASSERT_NE(counter, texts.end());
  EXPECT_TRUE(counter->ends_with(" de 500"));
}

TEST(KitStudioGame, AnEntryWithItsControlsAndAFile) {
  KitScreen kit(KitLayout(), "studio");
  // Picking names the field whose choices are open, which is why Quieto and the bulleted Deambula
  // can both be expected below.
  exchange::StudioOpen e{.Kind = "npc", .Name = "Lobo", .Num = 7, .GoTo = "npc:7", .Picking = "movement"};
  // Value is text ready for display: 1.500 is expected unchanged, and a choice holds the label
  // Deambula, not the key random. The bool is drawn from On instead, as Sí.
  e.Editable = {{.Key = "loot.gold", .Label = "Oro que suelta", .Kind = "int", .Value = "1.500"},
                {.Key = "respawns", .Label = "Reaparece", .Kind = "bool", .On = true},
                {.Key = "movement",
                 .Label = "Cómo se mueve",
                 .Kind = "choice",
                 .Value = "Deambula",
                 .Choices = {{"static", "Quieto"}, {"random", "Deambula"}}},
                {.Key = "name",
                 .Label = "Nombre",
                 .Doc = "Cómo lo ven los jugadores.",
                 .Kind = "text",
                 .Value = "Lobo"}};
  // GoTo gives a reference an IR button that presses studio:goto, while Open makes its text press
  // studio:open. Group is drawn as a heading in capitals.
  e.Refs = {{.Group = "Aparece en", .Text = "Bosque (10, 12)", .GoTo = "at:2:10:12"},
            {.Group = "Suelta", .Text = "Piel", .Open = "item:40"}};
  exchange::StudioGame g{.Sub = "npc"};
  g.Entry = e;
  show(kit, game(g));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text : {"← Volver", "#7", "1.500", "Sí", "Quieto", "• Deambula", "▼ más abajo"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_TRUE(has(kit.ClickText("+"), "studio:inc:loot.gold"));
  EXPECT_TRUE(has(kit.ClickText("−"), "studio:dec:loot.gold"));
  EXPECT_TRUE(has(kit.ClickText("Sí"), "studio:toggle:respawns"));
  EXPECT_TRUE(has(kit.ClickText("Quieto"), "studio:choose:movement:static"));
  EXPECT_TRUE(has(kit.ClickText("Lobo"), "studio:edit:name"));
  EXPECT_TRUE(has(kit.ClickText("← Volver"), "studio:back"));
  // Scrolled past the fields and the open choices: the references with their headings.
  g.Entry->Scroll = 6;
  // The same screen gets the record again with Scroll = 6: the first field has left the view, and
  // the marker now tells of more above.
  show(kit, game(g));
  for (const char* text : {"▲ más arriba", "APARECE EN", "SUELTA"}) EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_FALSE(kit.Shows("Oro que suelta"));
  EXPECT_TRUE(has(kit.ClickText("Piel"), "studio:open:item:40"));
  EXPECT_TRUE(has(kit.ClickText("IR"), "studio:goto:at:2:10:12")) << "the reference's, drawn last";

  exchange::StudioGame f{.Sub = "file"};
  // Top counts lines from zero and the counter from one, so Top = 0 is shown as línea 1 de 3.
  f.File = exchange::StudioFile{
      .Path = "server/data.json", .Lines = {"{", "    \"npcs\": {}", "}"}, .Top = 0, .Total = 3};
  show(kit, game(f));
  for (const char* text : {"server/data.json", "línea 1 de 3", "Pedile a Diradi 1 que lo cambie"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_TRUE(has(kit.ClickText("Pedile a Diradi 1 que lo cambie"), "studio:ask"));
}

exchange::StudioState rules(exchange::StudioRules r) {
  exchange::StudioState s{.Tab = "reglas"};
  r.Search.Hint = "Buscar una regla: oro, experiencia, maná…";
  s.Rules = std::move(r);
  return s;
}

TEST(KitStudioRules, TopicsThenATopicsOptions) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioRules r;
  // With no Topic set the tab lists the topics. The two counts cover both word forms: 4 opciones
  // and 1 opción.
  r.Topics = {
      {.Key = "progreso", .Name = "Progreso", .Doc = "Niveles y experiencia.", .Count = 4, .Changed = 1},
      {.Key = "comercio", .Name = "Comercio", .Count = 1}};
  show(kit, rules(r));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text : {"TEMAS", "Progreso", "4 opciones", "1 cambiada", "1 opción"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_TRUE(has(kit.ClickText("Comercio"), "studio:rules:topic:comercio"));
  const auto at = kit.Where("Progreso");
  kit.Wheel(at->X, at->Y, -1);
  EXPECT_TRUE(has(kit.Frame().Presses, "studio:rules:scroll:2"));

  // Setting Topic turns the same tab from the list of topics to the options of one. A notch down
  // presses 2 over the topics and 1 over the options.
  r.Topic = "progreso", r.Name = "Progreso", r.Total = 4;
  // Each option tries another part of the drawing: a value changed from its Original that needs a
  // restart, a plain one, a choice with its list open, and an advanced one whose line break and
  // following space are drawn as one space.
  r.Options = {
      {.ID = "p|a",
       .Name = "Experiencia del nivel 1",
       .Group = "Niveles",
       .Kind = "int",
       .Value = "300",
       .Original = "250",
       .Restart = true},
      {.ID = "p|b", .Name = "Factor", .Group = "Niveles", .Kind = "float", .Value = "1,5"},
      {.ID = "c|m",
       .Name = "Meditar",
       .Group = "General",
       .Kind = "choice",
       .Value = "Lo despierta",
       .Choices = {{"wakes", "Lo despierta"}, {"ignored", "No lo despierta"}},
       .Picking = true},
      {.ID = "p|c", .Name = "Curva", .Group = "General", .Kind = "advanced", .Value = "[{factor =\n 1.4}]"}};
  show(kit, rules(r));
  for (const char* text : {"← Temas", "NIVELES", "GENERAL", "300", "Original: 250", "AL REINICIAR", "1,5",
                           "• Lo despierta", "[{factor = 1.4}]", "Pedile a Diradi 1", "1–4 de 4"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  // This choice is pressed by its place in Choices counted from one, not by its key as in the game
  // tab: No lo despierta is second, hence the 2 ahead of the option's ID.
  EXPECT_TRUE(has(kit.ClickText("No lo despierta"), "studio:opt:choose:2:c|m"));
  EXPECT_TRUE(has(kit.ClickText("Volver al original"), "studio:opt:reset:p|a"));
  EXPECT_TRUE(has(kit.ClickText("300"), "studio:opt:edit:p|a"));
  EXPECT_TRUE(has(kit.ClickText("Pedile a Diradi 1"), "studio:opt:ask:p|c"));
  const auto option = kit.Where("Factor");
  kit.Wheel(option->X, option->Y, -1);
  EXPECT_TRUE(has(kit.Frame().Presses, "studio:rules:scroll:1"));
}

}  // namespace
}  // namespace tarvik::clientscript
