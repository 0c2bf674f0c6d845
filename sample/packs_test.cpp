// The sample packs: each opens, and a game composed from the terrain and the characters with the
// base as its kit draws every character piece under the base's own number, with its pictures.
#include "sample/packs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/packs/compose.h"
#include "model/packs/refs.h"
#include "model/packs/remap.h"
#include "model/prefabs/catalog.h"
#include "platform/image/codec.h"

namespace tarvik::sample {
namespace {

// Returns 0 when the path can't be stat'ed, so a missing file yields a value too and the caller
// needs no error handling.
ino_t inodeOf(const files::Path& path) {
  struct stat info{};
  return ::stat(files::ToUtf8(path).c_str(), &info) == 0 ? info.st_ino : 0;
}

class SamplePacksTest : public files::TestFolder {
 protected:
  // The generated world is built once and shared by the tests of this suite through a static
  // pointer. It is only read, so no test can disturb another through it.
  static void SetUpTestSuite() { world_ = new World(MakeWorld()); }
  static void TearDownTestSuite() { delete world_; }
  static World* world_;
};
World* SamplePacksTest::world_ = nullptr;

// What a graphic shows: its size and the digest of its pixels, through the first frame of an
// animation. Sheets are decoded once per folder and sheet.
std::string picture(const files::Path& folder, const content::Anim& anim, int64_t n) {
  // The cache outlives the call, so comparing hundreds of pictures cut from the same few sheets
  // decodes each sheet once.
  static std::map<std::string, image::Picture> sheets;
  // Number 0 is an empty slot. As it gives a text of its own, a slot that is empty in the base
  // must be empty in the game too.
  if (n == 0) return "none";
  const auto found = anim.Graphics.find(n);
  if (found == anim.Graphics.end()) return "missing";
  const content::Graphic* g = &found->second;
  // An animation's first frame may itself have frames, so the step repeats. The limit of four ends
  // the walk even if the frames lead back to themselves.
  for (int depth = 0; !g->Frames.empty() && depth < 4; ++depth) {
    const auto frame = anim.Graphics.find(g->Frames.front());
    if (frame == anim.Graphics.end()) return "missing frame";
    g = &frame->second;
  }
  const files::Path path = folder / "graphics" / fmt::format("{}.png", g->Sheet);
  // The inode is part of the key because a game folder is composed more than once: a sheet
  // replaced under the same path is decoded again instead of being taken from the cache.
  const std::string key = files::SlashText(path) + "@" + std::to_string(inodeOf(path));
  if (!sheets.contains(key)) {
    const std::string png = files::Read(path).value_or("");
    Result<image::Picture> decoded = image::Decode(text::AsBytes(png));
    if (!decoded.has_value()) return "undecodable " + files::SlashText(path);
    sheets[key] = std::move(*decoded);
  }
  const image::Picture cut =
      sheets.at(key).Sub(image::Rect::Sized(int(g->X), int(g->Y), int(g->W), int(g->H)));
  crypto::Sha256 hash;
  for (int y = 0; y < cut.Height(); ++y) {
    for (int x = 0; x < cut.Width(); ++x) {
      // Coordinates start at the cut's own bounds, so the loop reads the right pixels whether the
      // cut counts from 0 or from its place in the sheet.
      const image::Color c = cut.At(cut.Bounds().X0 + x, cut.Bounds().Y0 + y);
      // The commas and the semicolon keep neighbouring values apart: without them, 1 then 23 and
      // 12 then 3 would feed the hash the same digits.
      hash.Update(fmt::format("{},{},{},{};", c.R, c.G, c.B, c.A));
    }
  }
  // The size stands beside the digest because the hash sees one run of pixels: a 2x8 and a 4x4
  // picture could share it.
  return fmt::format("{}x{} {}", cut.Width(), cut.Height(), text::Hex(hash.Finish()));
}

ino_t inode(const files::Path& path) { return inodeOf(path); }

TEST_F(SamplePacksTest, AGameOfTheClassicPacksKeepsTheKitsNumbersAndPictures) {
  const files::Path base = root() / kBaseId, folder = root() / "packs", game = root() / "juego";
  ASSERT_TRUE(MakeBase(*world_).value().Write(base));
  // The order matters: the library is made from the base already written to disk, and it fills
  // `made`, which the packs need for their ids.
  LibraryMade made;
  ASSERT_TRUE(MakeLibrary(*world_, base, &made).has_value());
  const Result<Output> made1 = MakePacks(base, made);
  ASSERT_TRUE(made1.has_value()) << made1.error().Text();
  EXPECT_EQ(MakePacks(base, made).value().Files(), made1->Files());
  ASSERT_TRUE(made1->Write(folder).has_value());
  // Writing the same output a second time must report 0, since the folder already holds those
  // files.
  EXPECT_EQ(made1->Write(folder).value(), 0);

  const std::vector<packs::Info> found = packs::Find({folder});
  ASSERT_EQ(found.size(), 4U);
  // The checks rely on the complete pack coming last, although its id would be second of the four
  // by name.
  EXPECT_TRUE(found.back().Manifest.Completo);
  EXPECT_EQ(found.back().Manifest.Origen, std::vector<std::string>{"ferrow"});
  for (const packs::Info& info : found) {
    SCOPED_TRACE(info.Path);
    const Result<packs::Pack> pack = packs::Open(files::FromUtf8(info.Path));
    ASSERT_TRUE(pack.has_value()) << pack.error().Text();
  }

  const std::vector<std::string> refs =
      packs::WithDeps({std::string(kTerrainPack) + "@1", std::string(kCharactersPack) + "@1"}, found).value();
  const std::vector<packs::Info> chosen = packs::Resolve(refs, found).value();
  std::vector<packs::Pack> opened;
  for (const packs::Info& info : chosen) opened.push_back(packs::Open(files::FromUtf8(info.Path)).value());
  // Two packs in, two out: the dependencies add no third. The rest of the test indexes by this
  // order, with the terrain at 0 and the characters at 1.
  ASSERT_EQ(opened.size(), 2U);
  EXPECT_FALSE(opened[0].Thumb.empty());
  EXPECT_FALSE(opened[0].Manifest.Suelos.empty());

  packs::KitParts kit;
  kit.Base = std::string(kBaseId);
  kit.Anim = json::Decode<content::Anim>(files::Read(base / "shared/anim.json").value()).value();
  // The kit's numbers come from whichever pack carries a table for this base. It maps the base's
  // graphic number, as text, to a library id.
  for (const packs::Pack& pack : opened) {
    if (const auto numbers = pack.Numbers.find(kit.Base); numbers != pack.Numbers.end())
      kit.Numbers = numbers->second;
  }
  ASSERT_FALSE(kit.Numbers.empty());
  const Result<packs::Composed> composed = packs::Compose(game, "tarvik/juego", opened, kit);
  ASSERT_TRUE(composed.has_value()) << composed.error().Text();
  EXPECT_EQ(composed->Missing, 0);
  const content::Anim anim =
      json::Decode<content::Anim>(files::Read(game / "shared/anim.json").value()).value();

  // Graphic numbers may differ between base and game, so pictures are compared, while the record
  // number and the heading must agree. Record 0 is skipped and the game may have extra records at
  // the end. A failed ASSERT leaves only this lambda, so the other kinds are still compared.
  const auto same = [&](const std::vector<content::Directional>& kitList,
                        const std::vector<content::Directional>& got, std::string_view kind) {
    ASSERT_GT(kitList.size(), 1U) << kind;
    ASSERT_GE(got.size(), kitList.size()) << kind;
    for (size_t i = 1; i < kitList.size(); ++i) {
      for (size_t d = 0; d < 4; ++d) {
        EXPECT_EQ(picture(game, anim, got[i][d]), picture(base, kit.Anim, kitList[i][d])) << kind << " " << i;
      }
    }
  };
  std::vector<content::Directional> kitWalks, walks;
  for (const content::Body& b : kit.Anim.Bodies) kitWalks.push_back(b.Walk);
  for (const content::Body& b : anim.Bodies) walks.push_back(b.Walk);
  same(kitWalks, walks, "cuerpo");
  for (size_t i = 1; i < kit.Anim.Bodies.size(); ++i) {
    EXPECT_EQ(anim.Bodies[i].HeadX, kit.Anim.Bodies[i].HeadX);
    EXPECT_EQ(anim.Bodies[i].HeadY, kit.Anim.Bodies[i].HeadY);
  }
  same(kit.Anim.Heads, anim.Heads, "cabeza");
  same(kit.Anim.Helmets, anim.Helmets, "casco");
  same(kit.Anim.Weapons, anim.Weapons, "arma");
  same(kit.Anim.Shields, anim.Shields, "escudo");
  ASSERT_GT(kit.Anim.FXs.size(), 1U);
  ASSERT_GE(anim.FXs.size(), kit.Anim.FXs.size());
  for (size_t i = 1; i < kit.Anim.FXs.size(); ++i) {
    EXPECT_EQ(picture(game, anim, anim.FXs[i].Graphic), picture(base, kit.Anim, kit.Anim.FXs[i].Graphic))
        << i;
    EXPECT_EQ(anim.FXs[i].OffY, kit.Anim.FXs[i].OffY);
  }

  // The base's server data renumbered into the game misses nothing.
  const packs::Table& table = composed->Table;
  // Two steps: the base's number gives a library id through the kit, and the id gives the game's
  // number through the composed table. A number the kit doesn't list gives no value.
  const auto mapping = [&](int64_t n) -> std::optional<int64_t> {
    const auto id = kit.Numbers.find(std::to_string(n));
    if (id == kit.Numbers.end()) return std::nullopt;
    return table.AnyGraphic(id->second);
  };
  const Result<packs::Remapped> data =
      packs::RemapData(files::Read(base / "server/data.json").value(), mapping);
  ASSERT_TRUE(data.has_value()) << data.error().Text();
  EXPECT_EQ(data->Missing, 0);

  // Again: no sheet written, the four records unchanged.
  const std::vector<std::string> records{"shared/anim.json", "shared/terreno.json", "shared/packs.json",
                                         "graphics/1.png"};
  std::vector<std::string> before;
  for (const std::string& r : records) before.push_back(files::Read(game / r).value());
  // Contents alone can't tell a sheet left in place from one replaced by a new file with the same
  // bytes, so the inodes are kept as well.
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : std::filesystem::directory_iterator(game / "graphics")) {
    inodes[entry.path().filename().string()] = inode(entry.path());
  }
  // This run passes no kit, and the records must still come out byte for byte the same.
  ASSERT_TRUE(packs::Compose(game, "tarvik/juego", opened, std::nullopt).has_value());
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(files::Read(game / records[i]).value(), before[i]) << records[i];
  for (const auto& [name, number] : inodes) EXPECT_EQ(inode(game / "graphics" / name), number) << name;

  // Without the terrain, the characters keep their sheets and only the terrain's go.
  const std::vector<packs::Pack> characters{opened[1]};
  const Result<packs::Composed> dropped = packs::Compose(game, "tarvik/juego", characters, std::nullopt);
  ASSERT_TRUE(dropped.has_value()) << dropped.error().Text();
  // The characters move from second to first in the table, yet their first sheet number must stay
  // as it was.
  EXPECT_EQ(dropped->Table.Packs.at(0).Hoja, table.Packs.at(1).Hoja);
  // A sheet may exist only inside the characters' range. If that began at 5 with 3 sheets, then 5,
  // 6 and 7 would stay and 8 would be gone.
  for (int64_t n = 1; n <= table.Packs[0].Hojas; ++n) {
    EXPECT_EQ(files::Exists(game / "graphics" / fmt::format("{}.png", n)),
              n >= table.Packs[1].Hoja && n < table.Packs[1].Hoja + table.Packs[1].Hojas);
  }
  for (int64_t n = table.Packs[1].Hoja; n < table.Packs[1].Hoja + table.Packs[1].Hojas; ++n) {
    EXPECT_EQ(inode(game / "graphics" / fmt::format("{}.png", n)), inodes.at(fmt::format("{}.png", n)));
  }

  // A game of every pack draws every carried prefab made of the base's graphics alone.
  std::vector<std::string> every;
  for (const packs::Info& info : found) every.push_back(info.Ref());
  std::vector<packs::Pack> all;
  const Result<std::vector<std::string>> ordered = packs::WithDeps(every, found);
  ASSERT_TRUE(ordered.has_value()) << ordered.error().Text();
  const Result<std::vector<packs::Info>> resolved = packs::Resolve(*ordered, found);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().Text();
  for (const packs::Info& info : *resolved) all.push_back(packs::Open(files::FromUtf8(info.Path)).value());
  const Result<packs::Composed> whole = packs::Compose(root() / "todo", "tarvik/todo", all, std::nullopt);
  ASSERT_TRUE(whole.has_value()) << whole.error().Text();
  const auto& catalog = prefabs::Load();
  ASSERT_TRUE(catalog) << catalog.error().Text();
  int drawn = 0;
  for (const auto& p : catalog->All) {
    // Only prefabs whose list is exactly this base count. One that also borrows from another data
    // set is passed over.
    if (p->Mods != std::vector<std::string>{std::string(kBaseId)}) continue;
    EXPECT_TRUE(whole->Table.Draws(p->IDs())) << p->Id;
    ++drawn;
  }
  // Without a minimum, the loop above would pass even if it had skipped every prefab.
  EXPECT_GE(drawn, 15);
}

}  // namespace
}  // namespace tarvik::sample
