// The sample library: built from the laid-out base, every graphic number of the base drawn from
// it pixel for pixel, its id table sorted, and every record drawable.
#include "sample/library.h"

#include "sample/prefab_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/biblioteca/library.h"
#include "model/content/anim.h"
#include "model/prefabs/catalog.h"
#include "platform/image/codec.h"

namespace tarvik::sample {
namespace {

// The generated world is built once for the whole suite and shared through a static pointer. The
// tests only read it, and each writes its own base and library below root() before checking
// anything.
class SampleLibraryTest : public files::TestFolder {
 protected:
  static void SetUpTestSuite() { world_ = new World(MakeWorld()); }
  static void TearDownTestSuite() { delete world_; }
  static World* world_;
};
World* SampleLibraryTest::world_ = nullptr;

// Graphic n as the base's animation table cuts it from its sheets (the first frame of an animation).
image::Picture cut(const files::Path& base, const content::Anim& anim, int64_t n,
                   std::map<int64_t, image::Picture>& sheets) {
  // An animation has no picture of its own here, so g moves on to its first frame. The step is
  // taken once: that frame is expected to name a sheet and a rectangle itself.
  const auto* g = &anim.Graphics.at(n);
  if (!g->Frames.empty()) g = &anim.Graphics.at(g->Frames.front());
  // The caller owns the cache, so a sheet shared by many graphics is read and decoded once over
  // the whole loop.
  if (!sheets.contains(g->Sheet)) {
    const std::string png = files::Read(base / "graphics" / fmt::format("{}.png", g->Sheet)).value();
    sheets[g->Sheet] = image::Decode(text::AsBytes(png)).value();
  }
  return sheets.at(g->Sheet).Sub(image::Rect::Sized(int(g->X), int(g->Y), int(g->W), int(g->H)));
}

TEST_F(SampleLibraryTest, EveryGraphicOfTheBaseDrawsFromTheLibraryPixelForPixel) {
  const files::Path base = root() / kBaseId, dir = root() / "biblioteca";
  // The base has to be on disk first, because MakeLibrary reads its animation table and sheets
  // from there.
  ASSERT_TRUE(MakeBase(*world_).value().Write(base));
  const auto made = MakeLibrary(*world_, base);
  ASSERT_TRUE(made) << made.error().Text();
  ASSERT_TRUE(made->Write(dir));
  // Write returns how many files it wrote, so 0 means that the second pass found every file
  // already the same.
  EXPECT_EQ(made->Write(dir).value(), 0);
  // A fresh build from the same world and base must give equal files; output that hung on unstable
  // order would differ here.
  EXPECT_EQ(MakeLibrary(*world_, base).value().Files(), made->Files());

  auto library = biblioteca::Library::Open(dir).value();
  const auto anim = json::Decode<content::Anim>(files::Read(base / "shared" / "anim.json").value()).value();
  const auto index = biblioteca::LoadModIndex(dir / "mods" / "ferrow.json").value();
  // Keeps the loop below from passing on an empty or nearly empty index.
  ASSERT_GT(index.Graphics.size(), 400u);
  std::map<int64_t, image::Picture> sheets;
  for (const auto& [n, id] : index.Graphics) {
    const auto drawn = library->Draw(id);
    ASSERT_TRUE(drawn) << n << " " << id << ": " << drawn.error().Text();
    const image::Picture want = cut(base, anim, n, sheets);
    // Sizes are settled before the pixels, since the loops run over the wanted size: a smaller
    // drawing would be read past its edge and a larger one would pass unnoticed.
    ASSERT_EQ(drawn->Width(), want.Width()) << n;
    ASSERT_EQ(drawn->Height(), want.Height()) << n;
    // Both pictures are read relative to their own bounds, whose origin need not be 0,0.
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x)
        ASSERT_EQ(drawn->At(drawn->Bounds().X0 + x, drawn->Bounds().Y0 + y),
                  want.At(want.Bounds().X0 + x, want.Bounds().Y0 + y))
            << n << " at " << x << "," << y;
  }

  const std::string ids = files::Read(dir / "ids.bin").value();
  ASSERT_EQ((ids.size() - 12) % 8, 0u);
  // Records of 8 bytes follow the first 12 bytes, and each is compared with the one before it on
  // its first 7 bytes. In a file of 28 bytes the only comparison is offset 12 with offset 20.
  // Strictly less also rules out duplicate keys.
  for (size_t at = 12 + 8; at < ids.size(); at += 8)
    EXPECT_LT(std::memcmp(ids.data() + at - 8, ids.data() + at, 7), 0) << at;

  size_t records = 0;
  for (const auto& folder : library->Root().Carpetas) {
    const auto loaded = library->Folder(folder.Ruta);
    ASSERT_TRUE(loaded) << folder.Ruta << ": " << loaded.error().Text();
    for (const auto& record : (*loaded)->Fichas) {
      ++records;
      EXPECT_TRUE(library->Draw(record.Id)) << record.Id;
      EXPECT_EQ(library->Asset(record.Id).value().Carpeta, folder.Ruta);
      EXPECT_TRUE(library->Group(record.Variantes)) << record.Variantes;
    }
  }
  // The count gathered folder by folder must match the root's own total, so a folder left out of
  // the root's list shows up as a shortfall.
  EXPECT_EQ(int64_t(records), library->Root().Conteos.at("fichas"));
  EXPECT_EQ(library->Under("prefabs"), std::vector<std::string>{"prefabs"});
  // The limit counts results, not variants: the single result stands for its group and still
  // reports 4 variants.
  const auto found = library->Find({.Texto = "pastos", .Limite = 1});
  ASSERT_FALSE(found.Err) << found.Err->Text();
  ASSERT_EQ(found.Results.size(), 1u);
  EXPECT_EQ(found.Results[0].Ficha.Carpeta, "terreno/pasto");
  EXPECT_EQ(found.Results[0].Variantes, 4);
}

TEST_F(SampleLibraryTest, TheCarriedPrefabsDrawFromTheLibraryAndAreTheGeneratorsOwn) {
  const files::Path base = root() / kBaseId, dir = root() / "biblioteca";
  ASSERT_TRUE(MakeBase(*world_).value().Write(base));
  LibraryMade made;
  // MakeLibrary fills made with the ids that MakePrefabs needs further down, so both come from the
  // same build.
  ASSERT_TRUE(MakeLibrary(*world_, base, &made).value().Write(dir));
  auto library = biblioteca::Library::Open(dir).value();

  const auto& catalog = prefabs::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  ASSERT_EQ(catalog->All.size(), 56u);
  std::map<std::string, int> kinds;
  std::set<std::string> folders;
  std::map<std::string, int> byMod;
  for (const auto& p : catalog->All) {
    ++kinds[p->Tipo];
    folders.insert(p->Carpeta);
    // A prefab counts once for each data set it lists, so these counts add up to 61 for 56
    // prefabs.
    for (const auto& mod : p->Mods) ++byMod[mod];
    for (const auto& id : p->IDs()) EXPECT_TRUE(library->Draw(id)) << p->Id << " " << id;
    for (const auto& id : p->IDs())  // each graphic belongs to one of the data sets it lists
      EXPECT_TRUE(std::any_of(
          p->Mods.begin(), p->Mods.end(),
          [&](const std::string& mod) { return library->Resolver().Graphic(mod, id).has_value(); }))
          << p->Id << " " << id;
  }
  // Comparing whole maps also catches an unexpected kind; 33 + 7 + 12 + 4 gives the 56 above.
  EXPECT_EQ(kinds,
            (std::map<std::string, int>{{"estampa", 33}, {"trazo", 7}, {"relleno", 12}, {"terreno", 4}}));
  EXPECT_EQ(folders.size(), 9u);
  EXPECT_EQ(
      byMod,
      (std::map<std::string, int>{
          {"ferrow", 22}, {"hollin-legacy", 16}, {"mirrak", 11}, {"doltane", 9}, {"quessel-public", 3}}));

  // Every carried index entry is the library's, and the carried files are what the generator makes.
  const auto generated = MakePrefabs(*world_, made);
  ASSERT_TRUE(generated) << generated.error().Text();
  const auto& tree = prefabs::Shipped();
  // After a change to the generator this fails until the carried files are written again, which
  // `sampleworld prefabs <folder>` does.
  for (const auto& [name, bytes] : generated->Files()) EXPECT_EQ(tree.ReadFile(name).value(), bytes) << name;
  // Each index numbers that many graphics of its data set, every one a picture of its own.
  const std::pair<const char*, size_t> indexes[] = {
      {"ferrow", 193}, {"hollin-legacy", 191}, {"mirrak", 264}, {"doltane", 161}, {"quessel-public", 53}};
  for (const auto& [mod, entries] : indexes) {
    const auto carried =
        json::Decode<biblioteca::ModIndex>(tree.ReadFile(fmt::format("data/mods/{}.json", mod)).value());
    ASSERT_TRUE(carried) << mod;
    EXPECT_EQ(carried->Graphics.size(), entries) << mod;
    std::set<std::string> distinct;
    for (const auto& [n, id] : carried->Graphics) {
      EXPECT_EQ(library->Resolver().IDOf(mod, n), id) << mod << " " << n;
      EXPECT_TRUE(library->Draw(id)) << mod << " " << id;
      distinct.insert(id);
    }
    // The set drops repeats, so equal sizes prove that no two numbers share an id: 193 entries
    // with one id used twice would leave 192.
    EXPECT_EQ(distinct.size(), carried->Graphics.size()) << mod;
  }
}

}  // namespace
}  // namespace tarvik::sample
