/*
 * Draws records and contact sheets from a small library written to a test folder, and checks
 * pixels, bounds, error texts and the number of sheets decoded. SetUp gathers the records in
 * index, writes that index and the id table made from it, and opens the library last, so a new
 * case needs its record, frame and sheet in place before those writes. Each test gets a library of
 * its own, so its decode count starts afresh.
 */
#include "model/biblioteca/pictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "platform/image/codec.h"

namespace tarvik::biblioteca {
namespace {

const image::Color kRed = image::Color::Straight(255, 0, 0), kBlue = image::Color::Straight(0, 0, 255);

// The number becomes twelve hex digits, so id(10) is a-00000000000a and id(0x101) ends in 101.
std::string id(int n) { return fmt::format("a-{:012x}", n); }

class PicturesTest : public files::TestFolder {
 protected:
  void SetUp() override {
    const Root top{.Version = 1, .Carpetas = {{.Ruta = "terreno/pasto", .Fichas = 1}}};
    put("biblioteca.json", json::Encode(top).value());
    image::Picture sheet(64, 32);
    sheet.Fill(image::Rect{0, 0, 32, 32}, kRed);
    sheet.Fill(image::Rect{32, 0, 64, 32}, kBlue);
    ASSERT_TRUE(files::MakeFolders(root_() / "hojas"));
    ASSERT_TRUE(image::WritePng(root_() / "hojas" / "0007.png", sheet));
    // Nine sheets, 0101.png to 0109.png, with a record each: one more than the limit of eight that
    // the eviction test sets.
    for (int n = 1; n <= 9; ++n) {
      image::Picture small(2, 2);
      small.Fill(image::Color::Straight(uint8_t(n), 0, 0));
      ASSERT_TRUE(image::WritePng(root_() / "hojas" / fmt::format("{:04d}.png", 100 + n), small));
      record(0x100 + n, {.Cuadros = {id(0x100 + n)}});
      index.Cuadros[id(0x100 + n)] = {100 + n, 0, 0, 2, 2};
    }
    image::Picture wide(192, 96);
    wide.Fill(kBlue);
    wide.Fill(image::Rect{0, 0, 96, 96}, kRed);
    ASSERT_TRUE(image::WritePng(root_() / "hojas" / "12345.png", wide));
    const auto big = int64_t(1) << 40;
    // Number 11 starts at 64, 32 and runs back to 32, 16. Number 12 spans -2^40 to 2^40 across,
    // far beyond 32-bit integers, and has to come out as the whole 64 by 32 sheet.
    index.Cuadros = {{id(1), {7, 0, 0, 32, 32}},       {id(3), {7, 32, 0, 32, 32}},
                     {id(5), {7, 32, 0, 32, 32}},      {id(9), {7, 0, 0, 32, 32}},
                     {id(11), {7, 64, 32, -32, -16}},  {id(12), {7, -big, 0, 2 * big, big}},
                     {id(13), {12345, 0, 0, 192, 96}}, {"g-000000000001", {7, 0, 0, 16, 16}}};
    // The assignment above replaced the whole map, so the frames of the small sheets have to go in
    // after it.
    for (int n = 1; n <= 9; ++n) index.Cuadros[id(0x100 + n)] = {100 + n, 0, 0, 2, 2};
    record(1, {.Cuadros = {id(1)}});
    record(2, {.Direcciones = {id(1), "", id(3), id(1)}});
    record(3, {.Cuadros = {id(3)}});
    record(14, {.Direcciones = {"", id(3)}});
    // Number 4 is an animation and number 5 only a frame. Neither has an asset record, so the loop
    // over Fichas below does not reach them and the id table lists them by hand.
    index.Animaciones[id(4)] = {.Cuadros = {id(5)}};
    record(6, {.Direcciones = {id(7)}});  // 6 → 7 → 8 → 9: three hops
    record(7, {.Direcciones = {id(8)}});
    record(8, {.Direcciones = {id(9)}});
    record(9, {.Cuadros = {id(9)}});
    record(10, {.Direcciones = {id(6)}});  // a fourth hop
    record(11, {.Cuadros = {id(11)}});
    record(12, {.Cuadros = {id(12)}});
    record(13, {.Cuadros = {id(13)}});
    record(15, {});
    record(16, {.Cuadros = {id(99)}});
    // A sheet that holds a TIFF picture of 2 by 1 pixels under a PNG name.
    record(17, {.Cuadros = {id(17)}});
    index.Cuadros[id(17)] = {200, 0, 0, 2, 1};
    put("terreno/pasto/hojas/0200.png", tiff());
    put("terreno/pasto/indice.json", json::Encode(index).value());
    std::vector<std::pair<std::string, uint8_t>> ids{
        {id(4), 0}, {id(5), 128}, {"g-000000000001", 0}, {"g-000000000002", 0}};
    for (const auto& f : index.Fichas) ids.push_back({f.Id, 0});
    // The rows are written in the order of their binary keys, while the records were added in
    // another order.
    std::sort(ids.begin(), ids.end(),
              [](const auto& a, const auto& b) { return *KeyOf(a.first) < *KeyOf(b.first); });
    std::string bytes = "BIBIDS1\n";
    // The count takes four bytes, lowest first: 28 ids give 1c 00 00 00. At eight bytes a row the
    // table is 8 + 4 + 28 * 8 = 236 bytes long.
    for (int i = 0; i < 4; ++i) bytes += char((ids.size() >> (8 * i)) & 0xff);
    for (const auto& [name, byte] : ids) {
      const auto key = *KeyOf(name);
      bytes.append(reinterpret_cast<const char*>(key.data()), 7);
      bytes += char(byte);
    }
    put("ids.bin", bytes);
    library = Library::Open(root()).value();
  }
  files::Path root_() { return root() / "terreno" / "pasto"; }
  // An uncompressed little-endian TIFF of 2 by 1 RGB pixels.
  static std::string tiff() {
    // The directory starts at byte 8 and has 8 entries, so the pixels begin at 8 + 2 + 8 * 12 + 4
    // = 110. Another entry raises the count here and moves the strip offset by 12.
    std::string out{'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
    // An entry is twelve bytes: tag, type, a count of 1, then the value, low byte first. Only two
    // bytes of the value are filled, so it must stay below 65536.
    const auto entry = [&](int tag, int type, int value) {
      for (int v : {tag & 0xFF, tag >> 8, type, 0, 1, 0, 0, 0, value & 0xFF, value >> 8, 0, 0})
        out += char(v);
    };
    entry(256, 3, 2);    // width
    entry(257, 3, 1);    // height
    entry(258, 3, 8);    // bits per sample
    entry(259, 3, 1);    // no compression
    entry(262, 3, 2);    // RGB
    entry(273, 4, 110);  // strip offset: after this directory
    entry(277, 3, 3);    // samples per pixel
    entry(279, 4, 6);    // strip byte count
    out += std::string(4, '\0');
    for (int v : {255, 0, 0, 0, 0, 255}) out += char(v);
    return out;
  }
  void record(int n, Ficha f) {
    f.Id = id(n);
    f.Nombre = "cosa";
    index.Fichas.push_back(std::move(f));
  }
  // The coordinates are those of the sheet, not of the frame: number 3 begins at x 32, so x 40 is
  // its ninth column. The message reads error() only when the draw has failed, and the test then
  // goes on with an empty colour.
  image::Color at(std::string_view which, int x, int y) {
    auto picture = library->Draw(which);
    EXPECT_TRUE(picture) << which << ": " << picture.error().Text();
    return picture ? picture->At(x, y) : image::Color{};
  }

  Index index{.Carpeta = "terreno/pasto"};
  std::unique_ptr<Library> library;
};

TEST_F(PicturesTest, DrawFindsTheFrameOfEachKindOfId) {
  EXPECT_EQ(library->Draw(id(1))->Bounds(), (image::Rect{0, 0, 32, 32}));
  EXPECT_EQ(at(id(1), 5, 5), kRed);
  EXPECT_EQ(at(id(2), 40, 5), kBlue);   // the third of four directions
  EXPECT_EQ(at(id(14), 40, 5), kBlue);  // the first non-empty one
  EXPECT_EQ(at(id(4), 40, 5), kBlue);   // an animation draws its first frame
  EXPECT_EQ(at(id(6), 5, 5), kRed);     // three hops through directions
  EXPECT_EQ(library->Draw("g-000000000001")->Bounds(), (image::Rect{0, 0, 16, 16}));
  EXPECT_EQ(library->Draw(id(11))->Bounds(), (image::Rect{32, 16, 64, 32}));  // negative sizes count back
  EXPECT_EQ(library->Draw(id(12))->Bounds(), (image::Rect{0, 0, 64, 32}));    // 64-bit sizes clipped first
  EXPECT_EQ(library->Draw(id(13))->Bounds(), (image::Rect{0, 0, 192, 96}));   // read from 12345.png

  // The text names the id at which the search ended, not the one asked for: number 10 stops at
  // number 9 after four hops, and number 16 at its frame 99. The folder is added where a frame was
  // looked for in its index and not found.
  const std::pair<std::string, std::string> failures[] = {
      {id(10), id(9) + ": sin imagen"},
      {id(5), id(5) + ": sin imagen en terreno/pasto"},
      {"g-000000000002", "g-000000000002: sin imagen en terreno/pasto"},
      {id(15), id(15) + ": sin imagen"},
      {id(16), id(99) + ": sin imagen en terreno/pasto"},
  };
  for (const auto& [which, message] : failures) {
    const auto drawn = library->Draw(which);
    ASSERT_FALSE(drawn) << which;
    EXPECT_EQ(drawn.error().Text(), message);
    EXPECT_TRUE(drawn.error().Is(kNoPicture));
  }
  // Number 77 is not in the id table, and that is an error of another kind than a known id without
  // a picture.
  EXPECT_FALSE(library->Draw(id(77)).error().Is(kNoPicture));
  // Sheets are read as PNG only, whatever else the picture decoder knows.
  const auto other = library->Draw(id(17));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().Text(), "terreno/pasto/hojas/0200.png: a tiff picture, not a png");
  EXPECT_TRUE(other.error().Is(image::kUnknownFormat));
}

TEST_F(PicturesTest, PicturesShareTheirSheetAndOutliveItsEviction) {
  library->SetSheetLimit(8);
  const auto first = library->Draw(id(1)).value();
  EXPECT_TRUE(first.SharesPixels(library->Draw(id(3)).value()));
  for (int n = 1; n <= 8; ++n) ASSERT_TRUE(library->Draw(id(0x100 + n)));
  // One decode for sheet 7, shared by numbers 1 and 3, and eight for sheets 101 to 108. The last
  // of them exceeds the limit and pushes sheet 7 out.
  EXPECT_EQ(library->SheetsDecoded(), 9);
  EXPECT_EQ(first.At(3, 3), kRed);  // sheet 7 dropped from the cache, the view still reads it
  ASSERT_TRUE(library->Draw(id(0x108)));
  EXPECT_EQ(library->SheetsDecoded(), 9);
  ASSERT_TRUE(library->Draw(id(0x109)));  // a ninth sheet drops the least recently used, 101
  // Sheet 102 is still held, so the count stays at 10. Drawing 101 next must decode it again,
  // which shows that it was the one dropped.
  ASSERT_TRUE(library->Draw(id(0x102)));
  EXPECT_EQ(library->SheetsDecoded(), 10);
  ASSERT_TRUE(library->Draw(id(0x101)));
  EXPECT_EQ(library->SheetsDecoded(), 11);
}

TEST_F(PicturesTest, OneLibraryServesSeveralTasksAtOnce) {
  // Two places for ten sheets keep the tasks evicting each other's sheets while they draw.
  library->SetSheetLimit(2);
  std::vector<std::thread> tasks;
  std::atomic<int> drawn{0};
  for (int t = 0; t < 6; ++t)
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        if (library->Draw(id(0x101 + (i + t) % 9)) && library->Draw(id(2))) ++drawn;
        EXPECT_TRUE(library->Asset(id(3)));
        EXPECT_FALSE(library->Resolver().IDOf("ferrow", i));
        EXPECT_TRUE(library->Find({}).Err);  // no search list here: the error comes back, the lock is free
      }
    });
  // The tasks use library and drawn by reference, so they must end before the count is read: 6
  // tasks of 40 rounds make 240.
  for (auto& task : tasks) task.join();
  EXPECT_EQ(drawn.load(), 240);
}

TEST_F(PicturesTest, ContactSheetLaysOutCells) {
  const image::Color box = image::Color::Straight(90, 94, 102), page = image::Color::Straight(28, 30, 36);
  EXPECT_EQ(ContactSheet(*library, "nada", {}).Bounds(), (image::Rect{0, 0, 672, 18}));
  std::vector<Ficha> records;
  for (int n : {1, 2, 15, 13, 1, 1, 1}) records.push_back({.Id = id(n), .Nombre = "Árbol grande de otoño"});
  const image::Picture sheet = ContactSheet(*library, std::string(100, 'x'), records);
  // Seven records at six to a row need two rows, so the height is 18 + 2 * 132 = 282.
  EXPECT_EQ(sheet.Bounds(), (image::Rect{0, 0, 672, 282}));
  // A 32 by 32 picture at twice its size, 16 pixels in from the box's corner.
  EXPECT_EQ(sheet.At(8 + 16, 18 + 16), kRed);
  EXPECT_EQ(sheet.At(8 + 16 + 63, 18 + 16 + 63), kRed);
  EXPECT_EQ(sheet.At(8 + 15, 18 + 16), box);
  EXPECT_EQ(sheet.At(8 + 16 + 64, 18 + 16), box);
  EXPECT_EQ(sheet.At(2 * 112 + 50, 18 + 50), box);  // the third record draws nothing
  EXPECT_EQ(sheet.At(4, 18 + 50), page);
  // A 192 by 96 picture shrunk to 96 by 48, 24 pixels down from the box's top.
  const int fourth = 3 * 112 + 8;
  EXPECT_EQ(sheet.At(fourth + 10, 18 + 23), box);
  EXPECT_EQ(sheet.At(fourth + 10, 18 + 24), kRed);
  // At half size column 90 comes from column 180 of the source, in its blue half. Row 71 is the
  // last of the picture's 48 rows, which start at 24.
  EXPECT_EQ(sheet.At(fourth + 90, 18 + 71), kBlue);
  EXPECT_EQ(sheet.At(fourth + 90, 18 + 72), box);
  EXPECT_EQ(sheet.At(8 + 16, 132 + 18 + 16), kRed);  // the seventh record opens the second row

  const std::pair<std::string, std::string> cuts[] = {
      {"Árbol grande de otoño", "Arbol grande d.."},
      {"exactamente 15c", "exactamente 15c"},
      {"ÁÉÑ ç ü ß", "AEN c u ?"},
  };
  // Cut counts characters, not bytes, and runs first: 14 characters and the ellipsis make 15.
  // AsciiOnly then turns the ellipsis into two dots, so the first result is 16 long.
  for (const auto& [text, want] : cuts) EXPECT_EQ(AsciiOnly(Cut(text, 15)), want) << text;
  EXPECT_EQ(Cut(std::string(100, 'x'), 94), std::string(93, 'x') + "…");
  // The four characters kept are "ab" and two spaces, and the spaces are trimmed before the
  // ellipsis goes on.
  EXPECT_EQ(Cut("ab   cdef", 5), "ab…");
  EXPECT_EQ(Cut("abc", 1), "…");
}

}  // namespace
}  // namespace tarvik::biblioteca
