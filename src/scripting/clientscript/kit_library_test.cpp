/*
 * Checks the graphics library tab of the studio screen, from folders and filters through the grid
 * of graphics to one opened graphic and the notice for a missing library. A test builds a library
 * value, show encodes it as the studio's JSON state and hands it in as the panel's State, and the
 * test then reads the texts or collects presses, which begin with "studio:lib:". The kit keeps
 * nothing the tests rely on between states: changing the value and showing it again is how they
 * move from one view to the next.
 */
#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;
using Presses = std::vector<std::string>;

// The library is copied into the state, so a test can go on changing its own value and show it
// again. The side panel starts at 800 and is 380 wide, which ends exactly at the screen's right
// edge of 1180.
void show(KitScreen& kit, const exchange::StudioLibrary& library) {
  exchange::StudioState s{.Side = {800, 0, 380, 700}, .Tab = "biblioteca", .Library = library};
  kit.Next().View.Screen = {0, 0, 1180, 700};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(s).value()};
  kit.Settle();
}

// The parts that the folder, grid and open graphic tests have in common: search hint, mod and
// layer chips, crumbs and the count. Folders, items and an asset are left for the test to add.
exchange::StudioLibrary listing() {
  exchange::StudioLibrary l{.Search = {.Hint = "Buscar: «orilla», «árbol grande», «farol»…"}};
  l.Mods = {{.Key = "todos", .Label = "Todos los mods"}, {.Key = "ferrow", .Label = "Ferrow", .On = true}};
  l.Layers = {{.Key = "0", .Label = "Toda capa", .On = true}, {.Key = "1", .Label = "Suelo"}};
  l.Crumbs = {{.Key = "", .Label = "Biblioteca"}, {.Key = "terreno", .Label = "terreno"}};
  l.Count = 1234;
  return l;
}

TEST(KitLibrary, FoldersChipsAndCrumbs) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioLibrary l = listing();
  l.Folders = {{.Path = "terreno/pasto", .Name = "pasto", .What = "Pasto y césped", .Count = 12},
               {.Path = "terreno/montanas", .Name = "montañas", .What = "Montañas", .Count = 3}};
  show(kit, l);
  for (const char* text :
       {"Buscar: «orilla», «árbol grande», «farol»…", "Todos los mods", "Ferrow", "Toda capa", "Biblioteca",
        "›", "1234 GRÁFICOS", "pasto", "Pasto y césped", "12", "montañas"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_EQ(kit.ClickText("Buscar: «orilla», «árbol grande», «farol»…"), Presses{"studio:lib:search"});
  // Chips press their key, not their label.
  EXPECT_EQ(kit.ClickText("Todos los mods"), Presses{"studio:lib:mod:todos"});
  EXPECT_EQ(kit.ClickText("Suelo"), Presses{"studio:lib:layer:1"});
  EXPECT_EQ(kit.ClickText("Biblioteca"), Presses{"studio:lib:folder:"});
  EXPECT_EQ(kit.ClickText("terreno"), Presses{});  // the last crumb is where we are
  // The whole folder entry can be clicked, here on its description, and the press carries the full
  // path and not the short name.
  EXPECT_EQ(kit.ClickText("Pasto y césped"), Presses{"studio:lib:folder:terreno/pasto"});

  // With no folders and no items the place of the listing is taken by a message. The steps below
  // go through its cases: still loading, a search that found nothing, and an error, whose own text
  // is shown as well.
  l.Folders.clear();
  l.Loading = true;
  show(kit, l);
  EXPECT_TRUE(kit.Shows("Buscando…"));
  l.Loading = false;
  l.Search.Text = "zzz";
  show(kit, l);
  EXPECT_TRUE(kit.Shows("Nada con esas palabras"));
  // Cleared so that the error is tested without a search, which has a message of its own.
  l.Search.Text.clear();
  l.Error = "no hay una carpeta \"x\"";
  show(kit, l);
  EXPECT_TRUE(kit.Shows("Nada para mostrar"));
  EXPECT_TRUE(kit.Shows("no hay una carpeta \"x\""));
}

TEST(KitLibrary, TheGridOfGraphics) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioLibrary l = listing();
  // The ids end in the two-digit index, so "Pasto 3" is a-000000000003. The first item alone has a
  // tag and the second alone is off.
  for (int i = 0; i < 12; ++i)
    l.Items.push_back({.ID = fmt::format("a-0000000000{:02}", i),
                       .Name = fmt::format("Pasto {}", i),
                       .Image = fmt::format("skarn://lib/a-0000000000{:02}", i),
                       .Tag = i == 0 ? "#101" : "",
                       .Off = i == 1});
  l.Total = 17;
  // Five items lie above the twelve given here: the range reads from 5 + 1 = 6 to 5 + 12 = 17, the
  // total, and the hint to scroll up appears.
  l.Top = 5;
  show(kit, l);
  for (const char* text : {"Pasto 0", "Pasto 11", "#101", "6–17 de 17", "▲ rueda para subir"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  // Five to a row.
  EXPECT_EQ(kit.Where("Pasto 5")->X, kit.Where("Pasto 0")->X);
  // The sixth item starts the second row: it is below the fifth and, as checked above, in the
  // first one's column.
  EXPECT_GT(kit.Where("Pasto 5")->Y, kit.Where("Pasto 4")->Y);
  EXPECT_EQ(kit.ClickText("Pasto 3"), Presses{"studio:lib:open:a-000000000003"});
  size_t pictures = 0;
  // Adds 1 for each library picture drawn. The item that is off must have its picture too, or the
  // sum would be 11.
  for (const dmgui::Draw& d : kit.Drawn()) pictures += d.Image.starts_with("skarn://lib/");
  EXPECT_EQ(pictures, 12u);
  const auto at = *kit.Where("Pasto 7");
  // 30 above the name, so the wheel is turned over the item and not over its text. One notch moves
  // by a whole row of five, and turning up gives the negative step.
  kit.Wheel(at.X, at.Y - 30, 1);
  EXPECT_EQ(kit.Frame().Presses, Presses{"studio:lib:scroll:-5"});
  kit.Wheel(at.X, at.Y - 30, -1);
  EXPECT_EQ(kit.Frame().Presses, Presses{"studio:lib:scroll:5"});
}

TEST(KitLibrary, AnOpenGraphic) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioLibrary l = listing();
  exchange::StudioAsset a{.ID = "a-000000000201",
                          .Name = "Roble",
                          .Description = "Un roble grande.",
                          .Image = "skarn://lib/a-000000000201",
                          .Facts = {{"Carpeta", "naturaleza/arboles"}, {"Tamaño", "2×3 tiles · 64×96 px"}},
                          .Mods = {{.Key = "7", .Label = "Ferrow", .On = true}},
                          .License = "CC BY-NC 4.0",
                          .Licensed = "Sin fines comerciales. De Ana.",
                          .Variants = {{.ID = "a-000000000202", .Image = "skarn://lib/a-000000000202"}},
                          .Paint = "Pintar con esto"};
  l.Asset = a;
  // The opened graphic takes the place of the listing, so the chips set by listing are not drawn.
  show(kit, l);
  for (const char* text :
       {"← Volver", "a-000000000201", "Roble", "Un roble grande.", "CC BY-NC 4.0", "Carpeta",
        "naturaleza/arboles", "MODS QUE LO TIENEN", "Ferrow #7", "LICENCIA", "Sin fines comerciales. De Ana.",
        "VARIANTES", "Pintar con esto", "Pedile a Diradi 1"})
    EXPECT_TRUE(kit.Shows(text)) << text;
  EXPECT_FALSE(kit.Shows("Todos los mods"));
  EXPECT_EQ(kit.ClickText("← Volver"), Presses{"studio:lib:back"});
  EXPECT_EQ(kit.ClickText("Pintar con esto"), Presses{"studio:lib:paint"});
  EXPECT_EQ(kit.ClickText("Pedile a Diradi 1"), Presses{"studio:lib:ask"});
  const auto facts = *kit.Where("Carpeta");
  // Here a notch moves by one row of details instead of five items.
  kit.Wheel(facts.X, facts.Y, 1);
  EXPECT_EQ(kit.Frame().Presses, Presses{"studio:lib:scroll:-1"});

  // Scrolled past the facts and the first mod row: the mods' heading goes with its row.
  l.Asset->Scroll = 3;
  l.Asset->Paint.clear();
  // The reason stands where the paint button was; the ask button stays in both cases.
  l.Asset->NoPaint = "Este juego no lo tiene como gráfico de mapa.";
  show(kit, l);
  EXPECT_FALSE(kit.Shows("Carpeta"));
  EXPECT_FALSE(kit.Shows("MODS QUE LO TIENEN"));
  EXPECT_TRUE(kit.Shows("LICENCIA"));
  EXPECT_TRUE(kit.Shows("Este juego no lo tiene como gráfico de mapa."));
  EXPECT_FALSE(kit.Shows("Pintar con esto"));
  EXPECT_EQ(kit.ClickText("Pedile a Diradi 1"), Presses{"studio:lib:ask"});
}

TEST(KitLibrary, NoLibrary) {
  KitScreen kit(KitLayout(), "studio");
  // A missing library shows a notice with the given hint on how to get one, and that must raise no
  // reports.
  show(kit, {.Missing = true, .Where = "Armala con «make biblioteca»."});
  EXPECT_TRUE(kit.Shows("No hay biblioteca en esta computadora"));
  EXPECT_TRUE(kit.Shows("Armala con «make biblioteca»."));
  EXPECT_TRUE(kit.Reports.empty());
}

}  // namespace
}  // namespace tarvik::clientscript
