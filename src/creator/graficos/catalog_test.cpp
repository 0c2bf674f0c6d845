/*
 * Checks searches, lookups and counts on a small hand-made catalogue whose answers can be worked
 * out by eye, and loading on the embedded one. The helpers build that catalogue and reduce found
 * groups to their ids, so that the tests compare order as well as content.
 */
#include "creator/graficos/catalog.h"

#include <gtest/gtest.h>

namespace tarvik::graficos {
namespace {

// Groups stand by falling uses, as Counts needs for its Top. Two share "arbol", only h2 lists
// several layers, and h3 has a category outside the table.
Catalog small() {
  return {
      .Base = "prueba",
      .Groups = {
          {.ID = "h1", .Category = "pasto", .Name = "Pasto", .Layer = 1, .Graphics = {1, 2}, .Uses = 90},
          {.ID = "h9",
           .Category = "arbol",
           .Name = "Roble",
           .Note = "Copa redonda",
           .Layer = 3,
           .Graphics = {40},
           .Uses = 30},
          {.ID = "h2",
           .Category = "costa",
           .Name = "Orilla",
           .Layer = 1,
           .Layers = {1, 2},
           .Graphics = {7},
           .Uses = 20},
          {.ID = "h9.2", .Category = "arbol", .Name = "Pino", .Layer = 3, .Graphics = {41, 42}, .Uses = 10},
          {.ID = "h3", .Category = "nada-de-esto", .Layer = 2, .Graphics = {50}, .Uses = 5},
      }};
}

std::vector<std::string> ids(const std::vector<const Group*>& found) {
  std::vector<std::string> out;
  for (const Group* g : found) out.push_back(g->ID);
  return out;
}

TEST(Catalog, LoadsTheCarriedCatalogueOnceAndNamesTheOnlyOneThereIs) {
  EXPECT_EQ(Bases(), std::vector<std::string>{"ferrow"});
  auto first = Load("ferrow");
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_EQ((*first)->Base, "ferrow");
  EXPECT_FALSE((*first)->Groups.empty());
  // Compares the pointers, not the contents: the second call must give the very catalogue that the
  // first one stored.
  EXPECT_EQ(*Load("ferrow"), *first);
  // Load takes a bare id, so "ferrow@1" is refused like an unknown base; a reference has to go
  // through BaseID first.
  for (const std::string_view id : {"", "mirrak", "ferrow@1"}) {
    auto missing = Load(id);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().Text(),
              fmt::format("no hay catálogo de gráficos para la base \"{}\" (hay: ferrow)", id));
  }
}

TEST(Catalog, BaseIDKeepsTheIdOfAReference) {
  EXPECT_EQ(BaseID("  quessel-public@2.1.0 \n"), "quessel-public");
  EXPECT_EQ(BaseID(" ferrow "), "ferrow");
  EXPECT_EQ(BaseID("@3"), "");
}

TEST(Catalog, SearchFoldsFiltersAndKeepsCatalogueOrder) {
  const Catalog c = small();
  struct Row {
    Query q;
    std::vector<std::string> want;
  };
  // "montaña" is a real category without groups here and "no-existe" is none at all; both simply
  // find nothing. "copa  redónda" has a doubled space and a stray accent, and its words match the
  // note of h9. Text "h9" also finds "h9.2", being part of it. Layer 2 reaches h2 through its list
  // and h3 through its main layer.
  const Row rows[] = {
      {{.Category = "Árbol"}, {"h9", "h9.2"}},
      {{.Category = " ARBOL "}, {"h9", "h9.2"}},
      {{.Category = "montaña"}, {}},
      {{.Category = "no-existe"}, {}},
      {{.Text = "hierba"}, {"h1"}},  // the category's description
      {{.Text = "ORI"}, {"h2"}},
      {{.Text = "copa  redónda"}, {"h9"}},
      {{.Text = "h9"}, {"h9", "h9.2"}},
      {{.Layer = 2}, {"h2", "h3"}},
      {{.Layer = 1}, {"h1", "h2"}},
      {{.Layer = 0}, {"h1", "h9", "h2", "h9.2", "h3"}},
      {{.Layer = -4}, {"h1", "h9", "h2", "h9.2", "h3"}},
      {{.Category = "arbol", .Layer = 3, .Text = "pino"}, {"h9.2"}},
      {{.Limit = 2}, {"h1", "h9"}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ids(c.Search(r.q)), r.want) << r.q.Category << "|" << r.q.Text << "|" << r.q.Layer;
}

TEST(Catalog, LooksUpByIdAndGraphicAndCountsInTableOrder) {
  const Catalog c = small();
  ASSERT_NE(c.Group("h9.2"), nullptr);
  EXPECT_EQ(c.Group("h9.2")->Name, "Pino");
  EXPECT_EQ(c.Group("H9.2"), nullptr);
  // 42 is the second graphic of its group, so the whole list has to be looked through.
  ASSERT_NE(c.Of(42), nullptr);
  EXPECT_EQ(c.Of(42)->ID, "h9.2");
  EXPECT_EQ(c.Of(43), nullptr);
  const auto counts = c.Counts();
  ASSERT_EQ(counts.size(), 3u);  // the category outside the table is left out
  EXPECT_EQ(counts[0].Category, "pasto");
  // "costa" comes before "arbol" although it has 20 uses against 40: the table's order counts, not
  // the use.
  EXPECT_EQ(counts[1].Category, "costa");
  EXPECT_EQ(counts[2].Category, "arbol");
  EXPECT_EQ(counts[2].Groups, 2);
  // The 30 uses of h9 and the 10 of h9.2.
  EXPECT_EQ(counts[2].Uses, 40);
  EXPECT_EQ(counts[2].Top, "h9");
  EXPECT_EQ(counts[2].Layer, 3);
}

TEST(Catalog, CategoriesFoldingAndSides) {
  ASSERT_EQ(Categories().size(), 38u);
  EXPECT_EQ(Categories().front().Key, "pasto");
  EXPECT_EQ(Categories().back().Key, "sin-clasificar");
  EXPECT_EQ(What("luz"), "antorchas, faroles, fogatas");
  // Keys are matched as they stand; folding is left to the caller.
  EXPECT_EQ(What("Luz"), "");
  EXPECT_FALSE(IsCategory("Luz"));
  EXPECT_EQ(Fold("ÁRBOL Ñandú Pingüino ÉÍÓÚ à"), "arbol nandu pinguino eiou à");
  EXPECT_EQ(SideNames("NO"), "norte y oeste");
  EXPECT_EQ(SideNames("SE"), "sur y este");
  // The unknown letter leaves an empty word after the joining "y".
  EXPECT_EQ(SideNames("NX"), "norte y ");
}

}  // namespace
}  // namespace tarvik::graficos
