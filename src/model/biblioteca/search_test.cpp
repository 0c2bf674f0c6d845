/*
 * Checks the word functions directly, then library searches over a small content folder written to
 * disk. The fixture writes the root, folder indexes and search list, while writeIds adds the id
 * table separately, so a test can search before leads can be fetched. Results are compared as the
 * lead's name and score, which shows both the ranking and the member chosen. The last test changes
 * files under an open library to see what it reads again.
 */
#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "model/biblioteca/library.h"
#include "model/biblioteca/words.h"

namespace tarvik::biblioteca {
namespace {

// Words keeps arbol and arboles apart, since it removes duplicates but no plurals; "Más" and "MAS"
// both fold to the stop word mas, and 7, x and y are too short.
TEST(Words, FoldSplitDropAndSingular) {
  EXPECT_EQ(Fold("Árbol GRANDE de Otoño, ÇÃ"), "arbol grande de otono, ca");
  EXPECT_EQ(Words({"Más árboles, y MAS casas", "arbol a1 7 x-y"}),
            (std::vector<std::string>{"a1", "arbol", "arboles", "casas"}));
  EXPECT_TRUE(Words({"de la ... a ¡y!"}).empty());
  // Each pair reaches a different branch: puentes loses "es"; crees ends in "ees" and loses only
  // the s; ases, at four bytes, is too short for the "es" rule; mes, at three, stays whole.
  const std::pair<std::string_view, std::string_view> singulars[] = {{"arboles", "arbol"}, {"casas", "casa"},
                                                                     {"puentes", "puent"}, {"crees", "cree"},
                                                                     {"mes", "mes"},       {"ases", "ase"}};
  for (const auto& [word, want] : singulars) EXPECT_EQ(Singular(word), want) << word;
}

// Tests must call writeIds themselves before they expect any lead.
class SearchTest : public files::TestFolder {
 protected:
  // Groups g-...1 to g-...6 in two folders; each group's first member is a-...<group><n>.
  void SetUp() override {
    Root root{.Version = 1};
    // The order matters: writeIds stores positions in this list, 0 for edificios, 1 for puentes
    // and 2 for pasto.
    for (const char* ruta : {"construcciones/edificios", "construcciones/puentes", "terreno/pasto"})
      root.Carpetas.push_back({.Ruta = ruta, .Fichas = 2});
    put("biblioteca.json", json::Encode(root).value());
    const struct {
      const char* g;
      const char* folder;
      const char* name;
      std::vector<std::string> words;
      int64_t uses, layer;
    } groups[] = {
        {"g-000000000001", "construcciones/edificios", "Casas de piedra", {"casa", "piedra"}, 5, 3},
        {"g-000000000002", "construcciones/edificios", "Taberna", {"casas", "posada"}, 9, 3},
        {"g-000000000003", "construcciones/puentes", "Puente de madera", {"puente", "madera"}, 1, 1},
        {"g-000000000004", "terreno/pasto", "Pasto alto", {"hierba"}, 7, 1},
        {"g-000000000005", "terreno/pasto", "Pasto corto", {"hierba"}, 7, 1},
        {"g-000000000006", "terreno/pasto", "Flores", {"flor"}, 20, 2},
    };
    std::vector<Hit> hits;
    std::map<std::string, Index> folders;
    std::vector<std::pair<std::string, uint8_t>> ids;
    for (size_t i = 0; i < std::size(groups); ++i) {
      const auto& g = groups[i];
      // The group number comes before the member number, so group 3 gets a-000000000031 and
      // a-000000000032.
      const std::string first = fmt::format("a-0000000000{}1", i + 1),
                        second = fmt::format("a-0000000000{}2", i + 1);
      hits.push_back({.G = g.g,
                      .C = g.folder,
                      .N = g.name,
                      .P = g.words,
                      .U = g.uses,
                      .L = g.layer,
                      .M = {"ferrow", "mirrak"},
                      .F = first,
                      .V = 2});
      Index& index = folders[g.folder];
      index.Carpeta = g.folder;
      index.Grupos.push_back({.Id = g.g, .Nombre = g.name, .Carpeta = g.folder, .Miembros = {first, second}});
      // The first member has only ferrow and the second only mirrak, though the entry lists both,
      // so a search for mirrak has to move the lead to the second.
      index.Fichas.push_back({.Id = first, .Nombre = g.name, .Carpeta = g.folder, .Mods = {{"ferrow", {}}}});
      index.Fichas.push_back({.Id = second,
                              .Nombre = std::string(g.name) + " 2",
                              .Carpeta = g.folder,
                              .Mods = {{"mirrak", {}}}});
    }
    for (const auto& [folder, index] : folders) put(folder + "/indice.json", json::Encode(index).value());
    put("buscar.json", json::Encode(hits).value());
  }
  // Uses the lead's own name, not the group's, so a trailing " 2" shows that the second member was
  // chosen.
  std::vector<std::string> groupsOf(const Found& found) {
    std::vector<std::string> out;
    for (const auto& r : found.Results) out.push_back(r.Ficha.Nombre + ":" + std::to_string(r.Score));
    return out;
  }
};

// The id table every search of the fixture needs for its leads.
void writeIds(files::TestFolder& folder, const files::Path& root);

TEST_F(SearchTest, ScoresRanksAndFilters) {
  writeIds(*this, root());
  auto library = Library::Open(root()).value();
  using V = std::vector<std::string>;
  // "de la y ! 7" leaves no words, so uses alone rank 20, 9, 7. Both hierba groups score 3 with 7
  // uses, and the lower id wins. "pasto" is in no keyword list and scores 1 + 1 from the name;
  // "flo" scores 2 as a prefix and 1 for the name. "casas madera" finds nothing because no single
  // group has both words.
  const std::pair<Query, V> cases[] = {
      // casas: 3 on casa (same singular) + 1 for the name; Taberna 3 on casas, no name hit.
      {{.Texto = "casas"}, V{"Casas de piedra:4", "Taberna:3"}},
      // puentes: 2 on the prefix puent, + 1 for the name's puent.
      {{.Texto = "Puentes"}, V{"Puente de madera:3"}},
      {{.Texto = "casas madera"}, V{}},
      {{.Texto = "de la y ! 7", .Limite = 3}, V{"Flores:0", "Taberna:0", "Pasto alto:0"}},
      {{.Texto = "", .Carpeta = "/terreno/", .Capa = 1}, V{"Pasto alto:0", "Pasto corto:0"}},
      {{.Texto = "hierba", .Limite = 1}, V{"Pasto alto:3"}},
      {{.Texto = "pasto", .Mod = "mirrak"}, V{"Pasto alto 2:2", "Pasto corto 2:2"}},
      {{.Texto = "pasto", .Mod = "otro"}, V{}},
      {{.Texto = "flo", .Capa = -1}, V{"Flores:3"}},
  };
  for (const auto& [query, want] : cases) {
    const Found found = library->Find(query);
    EXPECT_FALSE(found.Err) << query.Texto << ": " << found.Err->Text();
    EXPECT_EQ(groupsOf(found), want) << query.Texto;
  }
  // An unknown folder is an error, unlike a known one without matches, which gives an empty
  // result.
  EXPECT_EQ(library->Find({.Carpeta = "terreno/pastos"}).Err->Text(),
            "no hay una carpeta \"terreno/pastos\"");
  // A parent folder that the root does not list itself is accepted and covers the folders below
  // it. The zeros mean any layer and the default limit.
  const auto [records, err] = library->Search("casa", "construcciones", "", 0, 0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Id, "a-000000000011");
}

// The steps depend on their order: one library first lacks the search list, then the id table,
// then has both.
TEST_F(SearchTest, SearchListRetriedAfterAFailedReadAndLeadFailuresStopTheSearch) {
  const std::string list = files::Read(root() / "buscar.json").value();
  ASSERT_TRUE(files::Remove(root() / "buscar.json"));
  auto library = Library::Open(root()).value();
  // The failed load is not remembered, so the same library finds the list once the file is back.
  EXPECT_TRUE(library->Find({}).Err->Is(kNotFound));
  EXPECT_TRUE(library->Group("g-000000000001").error().Is(kNotFound));
  put("buscar.json", list);
  // No id table yet: the first lead cannot be fetched, and nothing comes before it.
  const Found blind = library->Find({.Texto = "casa"});
  EXPECT_TRUE(blind.Results.empty());
  ASSERT_TRUE(blind.Err);
  // The open library picks up the new id table without being opened again.
  writeIds(*this, root());
  const Found found = library->Find({.Texto = "casa"});
  EXPECT_EQ(found.Results.size(), 2u);
  EXPECT_EQ(library->Group("g-000000000003").value().Nombre, "Puente de madera");
  EXPECT_EQ(library->Group("g-000000000009").error().Text(), "no hay un grupo \"g-000000000009\"");
  put("buscar.json", "[]");  // once loaded, never read again
  EXPECT_EQ(library->Find({.Texto = "casa"}).Results.size(), 2u);
  put("buscar.json", "null");  // null reads as an empty list
  // A second library is needed to see the changed file, as the first keeps its loaded list.
  auto fresh = Library::Open(root()).value();
  const Found none = fresh->Find({});
  EXPECT_FALSE(none.Err);
  EXPECT_TRUE(none.Results.empty());
  // Broken JSON is reported with the file's name in front.
  put("buscar.json", "{");
  EXPECT_TRUE(Library::Open(root()).value()->Find({}).Err->Text().starts_with("biblioteca: buscar.json: "));
}

// Writes an 8-byte mark, a 4-byte count and twelve 8-byte records, 108 bytes in all.
void writeIds(files::TestFolder&, const files::Path& root) {
  std::vector<std::array<uint8_t, 8>> records;
  for (int group = 1; group <= 6; ++group)
    for (int n = 1; n <= 2; ++n) {
      const auto key = *KeyOf(fmt::format("a-0000000000{}{}", group, n));
      std::array<uint8_t, 8> record{};
      std::copy(key.begin(), key.end(), record.begin());
      // Set after the key is copied, so the last byte holds the folder position: groups 1 and 2
      // give 0, group 3 gives 1, the rest 2.
      record[7] = uint8_t(group <= 2 ? 0 : group == 3 ? 1 : 2);
      records.push_back(record);
    }
  // Compares whole records byte by byte, so the key decides the order before the folder byte.
  std::sort(records.begin(), records.end());
  std::string bytes = "BIBIDS1\n";
  // The count's low byte comes first and the three zero bytes follow; this form holds at most 255
  // records.
  bytes += char(records.size());
  bytes += std::string(3, '\0');
  for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), 8);
  ASSERT_TRUE(files::WriteInPlace(root / "ids.bin", bytes));
}

}  // namespace
}  // namespace tarvik::biblioteca
