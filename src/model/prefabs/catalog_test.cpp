/*
 * Tests the catalogue against small in-memory trees and against the files the program carries. The
 * helpers write prefab JSON, build a tree from pairs of name and text, and reduce a result list to
 * its ids so that order can be compared. The first test covers reading, search and the refusal
 * messages; the second pins the number of carried prefabs by kind and by folder.
 */
#include "model/prefabs/catalog.h"

#include <gtest/gtest.h>

#include "foundation/files/memory_tree.h"

namespace tarvik::prefabs {
namespace {

// The part's key is the tipo itself, so each text holds the one part Parse asks for. Only two part
// bodies exist here: a tipo other than "terreno" gets the stroke body.
std::string patch(std::string_view id, std::string_view folder, std::string_view name, std::string_view words,
                  std::string_view mods = "[]", std::string_view tipo = "terreno") {
  const std::string part = tipo == "terreno" ? R"({"terreno": ["agua"], "forma": "elipse", "tamano": [5, 4]})"
                                             : R"({"clase": "terreno", "terreno": ["camino"]})";
  return fmt::format(R"({{"id": "{}", "tipo": "{}", "nombre": "{}", "descripcion": "algo del lugar",
      "palabras": {}, "carpeta": "{}", "licencia": "CC0", "mods": {}, "{}": {}}})",
                     id, tipo, name, words, folder, mods, tipo, part);
}

files::MemoryTree tree(std::initializer_list<std::pair<std::string, std::string>> files) {
  files::MemoryTree t;
  for (const auto& [name, text] : files) EXPECT_TRUE(t.Add(name, text)) << name;
  return t;
}

std::vector<std::string> ids(const std::vector<std::shared_ptr<const Prefab>>& prefabs) {
  std::vector<std::string> out;
  for (const auto& p : prefabs) out.push_back(p->Id);
  return out;
}

TEST(Catalog, ReadsInNameOrderSkippingModsAndRefusesTheWholeSetOnOneBadFile) {
  // The broken "{" files sit under mods folders and the .txt holds no JSON, so parsing any of them
  // would refuse the whole set. The lago prefab carries "casas madera" as a keyword to compete
  // with a real name match.
  const auto good = tree({
      {"data/casas/casa-madera.json", patch("casa-madera", "casas", "Casa de madera", R"(["casa"])")},
      {"data/agua/lago.json",
       patch("lago", "agua", "Lago", R"(["agua", "casas madera"])", R"(["quessel-public"])")},
      {"data/agua/zz.txt", "no es json"},
      {"data/agua/mods/roto.json", "{"},
      {"data/mods/ferrow.json", "{"},
      {"data/calles/calle.json", patch("calle", "calles", "Calle", R"(["camino"])", "[]", "trazo")},
  });
  const auto catalog = Read(good, "data");
  ASSERT_TRUE(catalog) << catalog.error().Text();
  EXPECT_EQ(ids(catalog->All), (std::vector<std::string>{"lago", "calle", "casa-madera"}));
  using V = std::vector<std::string>;
  // The first search scores casa-madera 4 for two name hits and lago 2 for two hits in its
  // keywords; calle has no "casa" and drops out. A base of "ferrow" drops lago, the one prefab
  // here with a mods list.
  const struct {
    std::string words, kind, base;
    V want;
  } searches[] = {
      {"casas madera", "", "", V{"casa-madera", "lago"}},
      {"s", "", "", V{"lago", "calle", "casa-madera"}},
      {"", "trazo", "", V{"calle"}},
      {"", "otro", "", V{}},
      {"", "", " quessel-public@1.2 ", V{"lago", "calle", "casa-madera"}},
      {"", "", "ferrow", V{"calle", "casa-madera"}},
      {"LÁGO", "", "", V{"lago"}},
      {"lugar", "", "", V{"lago", "calle", "casa-madera"}},
      {"nada", "", "", V{}},
  };
  for (const auto& s : searches) EXPECT_EQ(ids(catalog->Search(s.words, s.kind, s.base)), s.want) << s.words;

  // One case for each refusal: a folder that disagrees with carpeta, an id used by two well-placed
  // files, and a prefab whose own check fails. The last message shows the full path, then the id
  // that Parse adds.
  const std::pair<files::MemoryTree, std::string> bad[] = {
      {tree({{"data/agua/lago.json", patch("lago", "calles", "Lago", R"(["x"])")}}),
       "prefabs: agua/lago.json debería estar en calles/lago.json"},
      {tree({{"data/agua/lago.json", patch("lago", "agua", "Lago", R"(["x"])")},
             {"data/calles/lago.json", patch("lago", "calles", "Lago", R"(["x"])")}}),
       "prefabs: el id lago está dos veces"},
      {tree({{"data/agua/lago.json", patch("lago", "agua", "Lago", "[]")}}),
       "prefabs: data/agua/lago.json: lago: lleva de 1 a 24 palabras para buscarlo"},
  };
  for (const auto& [t, message] : bad) EXPECT_EQ(Read(t, "data").error().Text(), message);
}

TEST(Catalog, TheCarriedFilesLoadOnceWithTheirKindsAndFolders) {
  const auto& catalog = Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  EXPECT_EQ(&Load(), &catalog);
  std::map<std::string, int> kinds, folders;
  for (const auto& p : catalog->All) ++kinds[p->Tipo], ++folders[p->Carpeta];
  // Both tallies add up to 56, so a prefab added to the carried files changes one number in each.
  EXPECT_EQ(kinds,
            (std::map<std::string, int>{{"estampa", 33}, {"trazo", 7}, {"relleno", 12}, {"terreno", 4}}));
  EXPECT_EQ(folders, (std::map<std::string, int>{{"agua", 4},
                                                 {"calles", 3},
                                                 {"campamento", 2},
                                                 {"casas", 5},
                                                 {"cementerio", 2},
                                                 {"cercos", 3},
                                                 {"edificios", 20},
                                                 {"naturaleza", 13},
                                                 {"pueblo", 4}}));
  EXPECT_EQ(ids(catalog->Search("casas madera", "", "")).front(), "casa-madera");
  EXPECT_EQ(catalog->ByID.at("casa-madera")->Stamp()->Variantes.size(), 1u);
  // Looks at main bodies only; a door on a variant does not add to the 28.
  int doors = 0;
  for (const auto& p : catalog->All)
    if (const auto* stamp = p->Stamp(); stamp && stamp->Puerta) ++doors;
  EXPECT_EQ(doors, 28);
}

}  // namespace
}  // namespace tarvik::prefabs
