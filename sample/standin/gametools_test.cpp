// The assistant's picture and library tools against the stand-in's editor half on a copy of the
// sample base, and against the sample asset library.
#include <gtest/gtest.h>

#include <filesystem>

#include "creator/gametools/library_tool.h"
#include "creator/gametools/look_tool.h"
#include "creator/gametools/tools.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "model/packs/table.h"
#include "platform/image/codec.h"
#include "platform/image/compose.h"
#include "sample/library.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/studio.h"

namespace tarvik::standin {
namespace {

// Where the tests leave the pictures they draw, for a person to open.
files::Path pictureDir() {
  // An unset variable and one set to an empty string both give the empty path, and callers take an
  // empty path to mean that no pictures are saved.
  const char* dir = std::getenv("TARVIK_TEST_PICTURES");
  return dir && *dir ? files::FromUtf8(dir) : files::Path();
}

// Folds success and failure into one string, so a table row can hold either an answer or "error: "
// and its message and be compared the same way.
std::string textOf(const Result<std::string>& got) { return got ? *got : "error: " + got.error().Text(); }

// Each test talks to a real editor through caller(), which records what it forwards in sent_.
// Tests read sent_ to learn which area a tool asked for, so a test that loops over inputs clears
// it between them. The tools hold a caller bound to this fixture and are for use inside one test
// body.
class GameToolsTest : public files::TestFolder {
 protected:
  // A failed ASSERT here leaves SetUp early and GoogleTest then skips the test body, so tests may
  // use editor_ and art_ without checking them.
  void SetUp() override {
    // The recursive option is needed to bring the whole tree along. The editor works on this copy,
    // while Published below still names the original folder.
    std::filesystem::copy(SampleBaseFolder(), root() / "base", std::filesystem::copy_options::recursive);
    auto editor =
        Editor::Open({.Base = root() / "base", .State = root() / "state", .Published = SampleBaseFolder()});
    ASSERT_TRUE(editor) << editor.error().Text();
    editor_ = std::move(*editor);
    auto art = graficos::LoadArt(root() / "base");
    ASSERT_TRUE(art) << art.error().Text();
    art_ = *art;
  }

  // The editor's answers, each request kept.
  studio::Caller caller() {
    // The request is recorded before it is encoded, so one that fails to encode still counts as
    // sent. Both directions pass through JSON text, so a field that does not survive encoding
    // shows up as a test failure. The lambda captures this and must not outlive the fixture.
    return [this](const studio::Request& r) -> Result<studio::Reply> {
      sent_.push_back(r);
      TRY(const std::string text, json::Encode(r));
      return json::Decode<studio::Reply>(editor_->Answer("gm", text));
    };
  }

  std::unique_ptr<Editor> editor_;
  std::shared_ptr<graficos::Art> art_;
  std::vector<studio::Request> sent_;
};

TEST_F(GameToolsTest, MapaVerAnswersEveryBranch) {
  const studio::Tool tool = gametools::LookTool(caller(), art_);
  struct Row {
    std::string_view input;
    std::string want;
    // Left at zeros, this says the tool must refuse the input without asking the editor anything;
    // a real read has a width above 0.
    std::array<int64_t, 4> asked{};  // the area read: x, y, w, h
  };
  const std::string legend =
      ". Anillo rojo: criatura; cuadrado amarillo: objeto en el piso; marco azul: salida.";
  // The area read is wider than the area shown: two tiles left, right and above, six below, cut at
  // 1 but not at the map's far edge. For 10,10 with the default 30 by 20 that is x 8, y 8, width
  // 2+30+2 = 34, height 2+20+6 = 28. At 1,1 nothing lies left or above, so it is 32 by 26. At 95,2
  // the width stays 34 though the map ends at 100, and a corner off the map or an unknown map is
  // refused only after the read.
  const Row rows[] = {
      {R"({"mapa":1,"x":1,"y":1})",
       "Mapa 1 (Ferrow), de 1,1 a 30,20" + legend + " Objetos: 23  en 20,20.",
       {1, 1, 32, 26}},
      {R"({"mapa":1,"x":10,"y":10,"zoom":3})",
       "Mapa 1 (Ferrow), de 10,10 a 39,29" + legend + " Objetos: 23  en 20,20.",
       {8, 8, 34, 28}},
      {R"({"mapa":1,"x":95,"y":2,"ancho":30,"alto":3})",
       "Mapa 1 (Ferrow), de 95,2 a 100,4" + legend,
       {93, 1, 34, 10}},
      {R"({"mapa":1,"x":101,"y":5})", "error: 101,5 está fuera del mapa 1 (100 por 100)", {99, 3, 34, 28}},
      {R"({"mapa":1,"x":1,"y":1,"ancho":41})", "error: se ve un área de hasta 40×30 tiles"},
      {R"({"mapa":1,"x":1,"y":1,"alto":31})", "error: se ve un área de hasta 40×30 tiles"},
      {R"({"mapa":1,"x":1,"y":1,"ancho":-5})", "error: se ve un área de hasta 40×30 tiles"},
      {R"({"mapa":1,"x":0,"y":4})", "error: faltan el mapa y la esquina (mapa, x, y)"},
      {R"({"x":3,"y":4})", "error: faltan el mapa y la esquina (mapa, x, y)"},
      {R"({"mapa":7,"x":1,"y":1})", "error: no hay un mapa 7", {1, 1, 32, 26}},
      {R"({"mapa":"uno"})", "error: entrada mal formada: …"},
      {"", "error: entrada mal formada: …"},
  };
  for (const Row& r : rows) {
    // Emptied for each row, so the count below covers this row's Show alone.
    sent_.clear();
    const auto shown = tool.Show({}, r.input);
    const std::string text = shown ? shown->front().Text : "error: " + shown.error().Text();
    // The ellipsis marks a want that gives only the start of the text. It takes three bytes in
    // UTF-8, hence the 3 cut off before comparing.
    if (r.want.ends_with("…")) {
      EXPECT_TRUE(text.starts_with(r.want.substr(0, r.want.size() - 3))) << r.input << "\n" << text;
    } else {
      EXPECT_EQ(text, r.want) << r.input;
    }
    if (r.asked[2] == 0) {
      EXPECT_TRUE(sent_.empty()) << r.input;
    } else {
      // An ASSERT, because the lines below index sent_[0]. It also holds the tool to a single read
      // for each picture.
      ASSERT_EQ(sent_.size(), 1u) << r.input;
      EXPECT_EQ(sent_[0].Op, "map_read");
      const auto& a = *sent_[0].Area;
      EXPECT_EQ((std::array{a.X, a.Y, a.W, a.H}), r.asked) << r.input;
    }
    // A good answer is two blocks, text then picture. Run must give the same as the text form of
    // Show's blocks; it sends a request of its own, which is harmless here because sent_ has
    // already been checked.
    if (shown) {
      ASSERT_EQ(shown->size(), 2u);
      EXPECT_EQ((*shown)[1].MIME, "image/png");
      EXPECT_EQ(textOf(tool.Run({}, r.input)), studio::ShownText(*shown));
    }
  }
}

// What a made-up server reply gives: creatures beyond twenty, a map without a name, no area.
TEST_F(GameToolsTest, MapaVerListsTwentyCreaturesAndRingsThemAll) {
  // The layer list and the graphics below match this header: one layer, and 7 × 8 = 56 tiles, all
  // 0, so nothing but the marks is drawn over the background.
  studio::MapArea area{
      .Map = 4, .Width = 50, .Height = 50, .Layers = {{"ground", false}}, .X = 1, .Y = 1, .W = 7, .H = 8};
  area.Graphics = {std::vector<int64_t>(56, 0)};
  // Fills the 5 by 5 view one creature to a tile, row by row. With i = 19 the twentieth, number
  // 119, lands on 5,4; with i = 24 the last, number 124, lands on 5,5.
  for (int64_t i = 0; i < 25; ++i)
    area.NPCs.push_back({.X = 1 + i % 5, .Y = 1 + i / 5, .NPC = 100 + i, .Name = "Lobo"});
  // The second object lies outside the 5 by 5 view, so it must not be listed; the expected text
  // below ends its object list right after the apple.
  area.Objects = {{.X = 2, .Y = 2, .Item = 7, .Amount = 1, .Name = "Manzana"}, {.X = 9, .Y = 9, .Item = 8}};
  // Captured by reference, so changing it later changes what the same tool receives.
  bool withArea = true;
  const studio::Tool tool = gametools::LookTool(
      [&](const studio::Request&) -> Result<studio::Reply> {
        studio::Reply reply{.OK = true};
        if (withArea) reply.MapArea = area;
        return reply;
      },
      art_);
  auto shown = tool.Show({}, R"({"mapa":4,"x":1,"y":1,"ancho":5,"alto":5})");
  ASSERT_TRUE(shown) << shown.error().Text();
  const std::string& text = shown->front().Text;
  EXPECT_TRUE(text.starts_with("Mapa 4, de 1,1 a 5,5. Anillo")) << text;
  EXPECT_NE(text.find(" Criaturas: 100 Lobo en 1,1; 101 Lobo en 2,1; "), std::string::npos) << text;
  // The creature list ends at the twentieth and the objects follow directly, which pins the cut
  // from both sides together with the search for number 120 below.
  EXPECT_NE(text.find("; 119 Lobo en 5,4. Objetos: 7 Manzana en 2,2."), std::string::npos) << text;
  EXPECT_EQ(text.find("120 Lobo"), std::string::npos);
  auto picture = image::Decode(std::as_bytes(std::span((*shown)[1].Image)));
  ASSERT_TRUE(picture);
  // A tile is 32 pixels and the picture has a margin of 34 on the left and 16 on top, so five
  // tiles give 194 by 176. The pixel positions in these tests all start from those two margins.
  EXPECT_EQ(picture->Width(), 34 + 5 * 32);
  EXPECT_EQ(picture->Height(), 16 + 5 * 32);
  // The 25th creature, at 5,5, has its ring: 7 pixels right of its tile's centre.
  EXPECT_EQ(picture->At(34 + 4 * 32 + 16 + 7, 16 + 4 * 32 + 16), image::Color::Straight(255, 64, 64));
  // A reply that is OK but carries no area must become an error of the tool's own.
  withArea = false;
  EXPECT_EQ(textOf(tool.Run({}, R"({"mapa":4,"x":1,"y":1})")), "error: el servidor no mandó el área");
}

// The town, the forest and the coast, each 40 by 30 tiles: every tile that nothing larger reaches
// into shows its layer-1 graphic's pixels exactly where its grid numbers put it.
TEST_F(GameToolsTest, MapaVerDrawsEachGraphicWhereItsGridNumbersSay) {
  const studio::Tool tool = gametools::LookTool(caller(), art_);
  struct View {
    int64_t map, x, y;
    std::string_view name;
  };
  // Totals over the three views, checked at the end so that the comparisons cannot all be skipped
  // unnoticed.
  int checked = 0, talls = 0;
  for (const View& v : {View{1, 35, 30, "pueblo"}, View{2, 40, 30, "bosque"}, View{3, 30, 35, "costa"}}) {
    // The view is the largest the tool allows, 40 by 30. Doubled braces are fmt's escape for the
    // JSON's own braces.
    const std::string input =
        fmt::format(R"({{"mapa":{},"x":{},"y":{},"ancho":40,"alto":30,"bloqueos":true}})", v.map, v.x, v.y);
    auto shown = tool.Show({}, input);
    ASSERT_TRUE(shown) << shown.error().Text();
    // Runs only when a picture folder is set; a failed write then fails the test.
    if (const files::Path dir = pictureDir(); !dir.empty()) {
      ASSERT_TRUE(
          files::WriteReplace(dir / fmt::format("mapa_ver-{}.png", v.name),
                              std::string_view(reinterpret_cast<const char*>((*shown)[1].Image.data()),
                                               (*shown)[1].Image.size())));
    }
    auto picture = image::Decode(std::as_bytes(std::span((*shown)[1].Image)));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Width(), 34 + 40 * 32);
    ASSERT_EQ(picture->Height(), 16 + 30 * 32);
    // Repeats the tool's own last request to get the raw tiles behind the picture. It goes
    // straight to the editor, not through caller(), so sent_ does not grow.
    const auto read = json::Decode<studio::Reply>(editor_->Answer("gm", *json::Encode(sent_.back())));
    ASSERT_TRUE(read && read->MapArea);
    const studio::MapArea& a = *read->MapArea;
    // Tiles are stored row by row from the area's corner. Anything outside the area reads as 0, so
    // looking at neighbours near its edge needs no check by the caller.
    const auto at = [&](size_t layer, int64_t x, int64_t y) -> int64_t {
      if (x < a.X || y < a.Y || x >= a.X + a.W || y >= a.Y + a.H) return 0;
      return a.Graphics[layer][size_t((y - a.Y) * a.W + (x - a.X))];
    };
    // Large graphics are centred on their tile and rise from its bottom edge, so the search goes
    // mostly downwards. A 64 by 96 tree two rows below covers this tile and spills 16 pixels into
    // the columns beside it. Layer index 0 is left out, being the layer under test.
    const auto bare = [&](int64_t x, int64_t y) {
      // Nothing above layer 1 on the tile, nor on the tiles whose large graphics could reach it.
      for (int64_t dy = -1; dy <= 4; ++dy)
        for (int64_t dx = -2; dx <= 2; ++dx)
          for (size_t l = 1; l < a.Graphics.size(); ++l)
            if (at(l, x + dx, y + dy) != 0) return false;
      // Takes a generic list because creatures, objects and exits are different types that share X
      // and Y.
      const auto marked = [&](const auto& list) {
        return std::ranges::any_of(list, [&](const auto& m) { return m.X == x && m.Y == y; });
      };
      // Blocked tiles are left out too, since the picture was asked for with "bloqueos" and a mark
      // there would hide the graphic.
      return !marked(a.NPCs) && !marked(a.Objects) && !marked(a.Exits) &&
             !a.Blocked[size_t((y - a.Y) * a.W + (x - a.X))];
    };
    int here = 0;
    // Every third tile each way is enough of a sample: 14 columns by 10 rows, 140 candidates
    // before the bare test.
    for (int64_t y = v.y; y < v.y + 30; y += 3)
      for (int64_t x = v.x; x < v.x + 40; x += 3) {
        const int64_t g = at(0, x, y);
        if (g == 0 || !bare(x, y)) continue;
        // An animated graphic has frames in place of one still image, and the picture is expected
        // to show the first of them.
        const content::Graphic* still = &art_->Anim().Graphics.at(g);
        if (!still->Frames.empty()) still = &art_->Anim().Graphics.at(still->Frames.front());
        const auto sheet = art_->Sheet(still->Sheet);
        ASSERT_TRUE(sheet);
        // Counted from the corner of the view, not from a.X and a.Y, which start up to two tiles
        // earlier.
        const int px = 34 + int(x - v.x) * 32, py = 16 + int(y - v.y) * 32;
        // Inside the tile, off its grid lines.
        for (int dy = 1; dy < 32; dy += 5)
          for (int dx = 1; dx < 32; dx += 5) {
            // The expected colour is laid over the picture's background colour, so a transparent
            // pixel of the graphic must show that background. Steps of 5 from 1 to 31 give 49
            // pixels a tile and miss offset 0, where the grid lines run.
            const image::Color want = image::Over(sheet->At(int(still->X) + dx, int(still->Y) + dy),
                                                  image::Color::Straight(32, 32, 36));
            ASSERT_EQ(picture->At(px + dx, py + dy), want)
                << v.name << " tile " << x << "," << y << " graphic " << g;
          }
        ++here;
      }
    EXPECT_GT(here, 5) << v.name;
    checked += here;

    // Graphics larger than a tile on a centred layer (trees, the boat) stand centred on their
    // tile with their foot on its bottom edge. Their opaque pixels are looked at where nothing is
    // drawn after them: no later graphic's rectangle, no grid line, not the middle of a tile
    // where the marks go.
    struct Placed {
      const content::Graphic* still;
      image::Rect rect;  // in the picture
    };
    // Layer by layer and row by row within a layer, so an entry can be covered only by entries
    // after it. The search for covering rectangles below depends on this order.
    std::vector<Placed> order;  // in drawing order
    for (size_t l = 0; l < a.Layers.size() && l < a.Graphics.size(); ++l)
      for (int64_t i = 0; i < std::ssize(a.Graphics[l]); ++i) {
        const int64_t g = a.Graphics[l][size_t(i)];
        if (g == 0) continue;
        const content::Graphic* still = &art_->Anim().Graphics.at(g);
        if (!still->Frames.empty()) still = &art_->Anim().Graphics.at(still->Frames.front());
        // Index i becomes a column by i % a.W and a row by i / a.W. Positions may be negative or
        // past the picture, because the area read reaches beyond the view.
        int px = 34 + int(a.X + i % a.W - v.x) * 32, py = 16 + int(a.Y + i / a.W - v.y) * 32;
        const int w = int(still->W), h = int(still->H);
        // A 64 by 96 tree moves by 16 - 32 = -16 across and 32 - 96 = -64 up, which centres it and
        // puts its foot on the tile's bottom edge. Graphics that fit in a tile stay at its corner
        // even on a centred layer.
        if (a.Layers[l].Centered && (w > 32 || h > 32)) px += 16 - w / 2, py += 32 - h;
        order.push_back({still, image::Rect::Sized(px, py, w, h)});
      }
    int tall = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      const Placed& p = order[k];
      if (p.still->W <= 32 && p.still->H <= 32) continue;
      const auto sheet = art_->Sheet(p.still->Sheet);
      ASSERT_TRUE(sheet);
      // Whole rectangles count as covering, even where the later graphic is transparent. That
      // skips some pixels that could be compared but never compares one that something else may
      // have painted. Keeping just those that overlap shortens the search made for each pixel.
      std::vector<image::Rect> after;
      for (size_t j = k + 1; j < order.size(); ++j)
        if (!order[j].rect.Intersect(p.rect).Empty()) after.push_back(order[j].rect);
      int opaque = 0;
      for (int dy = 0; dy < p.rect.Height(); dy += 3)
        for (int dx = 0; dx < p.rect.Width(); dx += 3) {
          const int px = p.rect.X0 + dx, py = p.rect.Y0 + dy;
          // For a pixel left of or above the tiles these remainders can be negative, but the next
          // line drops such pixels before they are used.
          const int cx = (px - 34) % 32, cy = (py - 16) % 32;
          if (px < 34 || py < 16 || px >= picture->Width() || py >= picture->Height()) continue;
          // Offset 0 is a grid line. The square from 8 to 24 is where marks go: a creature's ring,
          // 7 pixels from the centre at 16, reaches 23.
          if (cx == 0 || cy == 0 || (cx >= 8 && cx <= 24 && cy >= 8 && cy <= 24)) continue;
          if (std::ranges::any_of(after, [&](const image::Rect& r) {
                return px >= r.X0 && px < r.X1 && py >= r.Y0 && py < r.Y1;
              }))
            continue;
          // The graphic's position is counted from the sheet's own origin, so the start of the
          // sheet's bounds is added.
          const image::Color want =
              sheet->At(sheet->Bounds().X0 + int(p.still->X) + dx, sheet->Bounds().Y0 + int(p.still->Y) + dy);
          // A partly transparent pixel would show a blend with whatever was drawn beneath, so only
          // fully opaque ones have a known colour.
          if (want.A != 255) continue;
          ASSERT_EQ(picture->At(px, py), want)
              << v.name << " graphic at " << p.rect.X0 << "," << p.rect.Y0 << " pixel " << dx << "," << dy;
          ++opaque;
        }
      // A graphic counts only if at least one of its pixels was really compared; one wholly
      // covered or out of view adds nothing.
      if (opaque > 0) ++tall;
    }
    EXPECT_GT(tall, 0) << v.name;
    talls += tall;
  }
  EXPECT_GT(checked, 30);
  EXPECT_GT(talls, 10);
}

}  // namespace
}  // namespace tarvik::standin

namespace tarvik::standin {
namespace {

// The sample asset library, written once for the program.
const files::Path& libraryFolder() {
  // A static inside the function is built on the first call and shared by later ones, from the
  // library tests and from the test of the whole tool list. Tests should only read the folder, or
  // they would depend on the order they run in.
  static const WrittenFolder written("library", [](const files::Path& folder) {
    auto library = sample::MakeLibrary(sample::MakeWorld(), SampleBaseFolder());
    EXPECT_TRUE(library && library->Write(folder));
  });
  return written.Folder;
}

class LibraryToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = biblioteca::Library::Open(libraryFolder());
    ASSERT_TRUE(opened) << opened.error().Text();
    library_ = std::move(*opened);
  }
  // Runs a tool and returns its text, or "error: " and the message. If pictures is given, it
  // receives the places in the sheet: rows times six, so a single picture already counts as 6. On
  // an error it is left untouched, so start it at 0. A name in keep saves the sheet, if a picture
  // folder is set.
  std::string show(const studio::Tool& tool, std::string_view input, size_t* pictures = nullptr,
                   std::string_view keep = "") {
    auto got = tool.Show({}, input);
    if (!got) return "error: " + got.error().Text();
    if (pictures) *pictures = 0;
    // The picture block is optional: an answer with nothing to draw has the text alone and leaves
    // the count at 0.
    if (got->size() > 1) {
      EXPECT_EQ(got->size(), 2u);
      EXPECT_EQ((*got)[1].MIME, "image/png");
      auto sheet = image::Decode(std::as_bytes(std::span((*got)[1].Image)));
      EXPECT_TRUE(sheet);
      // Cells of 112 by 132, six to a row, under an 18-pixel title.
      if (sheet && pictures) *pictures = size_t(sheet->Height() - 18) / 132 * 6;
      if (const files::Path dir = pictureDir(); !dir.empty() && !keep.empty()) {
        EXPECT_TRUE(files::WriteReplace(
            dir / fmt::format("biblioteca_buscar-{}.png", keep),
            std::string_view(reinterpret_cast<const char*>((*got)[1].Image.data()), (*got)[1].Image.size())));
      }
    }
    return got->front().Text;
  }
  std::shared_ptr<biblioteca::Library> library_;
};

// The lead of the first search result.
biblioteca::Ficha first(biblioteca::Library& library, const biblioteca::Query& query) {
  auto found = library.Find(query);
  EXPECT_FALSE(found.Err);
  EXPECT_FALSE(found.Results.empty()) << query.Texto;
  // An empty result has already failed the test above; the blank record only avoids calling
  // front() on an empty list.
  return found.Results.empty() ? biblioteca::Ficha{} : found.Results.front().Ficha;
}

size_t lines(std::string_view text) {
  size_t n = 0;
  // Stepping one past each match keeps find from returning it again. An entry is counted only
  // after a line break, so a dash opening the text would not count.
  for (size_t at = 0; (at = text.find("\n- ", at)) != std::string_view::npos; ++at) ++n;
  return n;
}

TEST_F(LibraryToolTest, AGameOnABaseSearchesItsDataSet) {
  // The spaces and the version are there on purpose: the tool must still work out that the mod is
  // "ferrow". With no pack table, the numbers shown are those of the mod.
  const studio::Tool tool = gametools::BibliotecaGameTool(library_, " ferrow@1.0 ", nullptr);
  EXPECT_EQ(tool.Name, "biblioteca_buscar");
  // Ids are looked up in the library instead of being written here, so the rows below follow
  // whatever ids the sample library gives.
  const biblioteca::Ficha oak = first(*library_, {.Texto = "roble", .Mod = "ferrow"});
  const biblioteca::Ficha grass = first(*library_, {.Texto = "pasto", .Mod = "ferrow"});
  biblioteca::Ficha shore;  // a moving shore piece's frame, of a group of 88
  for (const auto& r : library_->Find({.Texto = "orilla", .Mod = "ferrow"}).Results)
    if (r.Variantes == 88) shore = r.Ficha;
  ASSERT_FALSE(shore.Id.empty());
  const std::string mods = "ferrow, hollin-legacy, mirrak, doltane, quessel-public";
  struct Row {
    std::string input, want;  // the whole text, or its start when it ends in "…"
    size_t pictures = 0;      // at most this many, and at least one when not 0
  };
  const Row rows[] = {
      {"", "Biblioteca de " + mods +
               ": 3179 assets en 261 grupos.\nCarpetas (assets, grupos):\n"
               "- construcciones/barcos: 5, 5 · barcos grandes vistos en el mapa\n…"},
      {R"({"todos_los_mods":true})", "Biblioteca de " + mods + ": …"},
      {R"({"texto":"roble"})",
       "1 resultados de ferrow (el número es el de ese mod), los más usados primero; uno por grupo de "
       "variantes:\n"
       "- " +
           oak.Id +
           " «Roble» naturaleza/arboles · 64×96 px (2×3 tiles) · capa 3 · gráfico 37 · 2561 usos\n"
           "Pedí un id para su ficha entera y sus variantes.",
       6},
      {R"({"texto":"roble","mod":"mirrak"})", "1 resultados de mirrak (el número es el de ese mod)…", 6},
      {R"({"texto":"roble","todos_los_mods":true})",
       "5 resultados, los más usados primero; uno por grupo de variantes:\n- " + oak.Id +
           " «Roble» naturaleza/arboles · 64×96 px (2×3 tiles) · capa 3 · ferrow gráfico 37 · 2561 usos\n…",
       6},
      {R"({"texto":"roble","mod":"nadie"})",
       "error: la biblioteca no tiene el mod \"nadie\" (tiene " + mods + "); probá con todos_los_mods"},
      {R"({"texto":"zzzz"})", "Nada coincide. Probá con otras palabras, sin carpeta, o con todos_los_mods."},
      {R"({"carpeta":"no/hay"})", "error: no hay una carpeta \"no/hay\""},
      {R"({"carpeta":"naturaleza","capa":3})", "…", 12},
      {R"({"id":"a-12345"})", "error: \"a-12345\" no es un id de la biblioteca (g-, a- o p- y 12 cifras)"},
      {R"({"id":"b-0123456789ab"})",
       "error: \"b-0123456789ab\" no es un id de la biblioteca (g-, a- o p- y 12 cifras)"},
      {R"({"id":"a-0123456789abc"})",
       "error: \"a-0123456789abc\" no es un id de la biblioteca (g-, a- o p- y 12 cifras)"},
      {R"({"id":" )" + oak.Id + R"( "})",
       oak.Id + " «Roble» (grafico, naturaleza/arboles)\n" + oak.Descripcion +
           "\ntamaño 64×96 px (2×3 tiles) · capa 3 · 2561 usos · clasificado: generador\nen cada mod: ferrow "
           "gráfico 37 "
           "(2561 tiles) ← esta base;\nlicencia CC BY 4.0; autores: Tarvik\n",
       6},
      {R"({"id":")" + grass.Id + R"("})", grass.Id + " «Pasto 1» (grafico, terreno/pasto)\n…", 6},
      {R"({"zoom":2})", "error: entrada inválida: …"},
  };
  for (const Row& r : rows) {
    size_t pictures = 0;
    const std::string got = show(tool, r.input, &pictures);
    if (r.want.ends_with("…")) {
      EXPECT_TRUE(got.starts_with(r.want.substr(0, r.want.size() - 3))) << r.input << "\n" << got;
    } else {
      EXPECT_EQ(got, r.want) << r.input;
    }
    if (r.pictures == 0) {
      EXPECT_EQ(pictures, 0u) << r.input;
    } else {
      EXPECT_GT(pictures, 0u) << r.input;
      EXPECT_LE(pictures, r.pictures) << r.input;
    }
  }
  // Ids of groups and parts pass the id check; the library's own refusal comes back as it is.
  for (const std::string id : {"g-000000000000", "p-0123456789ab"}) {
    // The expected message is taken from the library itself, so the test does not repeat its
    // wording.
    auto refused = library_->Asset(id);
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(show(tool, R"({"id":")" + id + R"("})"), "error: " + refused.error().Text());
  }
  // Limits: 12 unless asked, never above 40.
  EXPECT_EQ(lines(show(tool, R"({"carpeta":"construcciones","todos_los_mods":true})")), 12u);
  // A limit of 0 is treated like no limit given, not as a request for no results.
  EXPECT_EQ(lines(show(tool, R"({"carpeta":"construcciones","todos_los_mods":true,"limite":0})")), 12u);
  EXPECT_EQ(lines(show(tool, R"({"carpeta":"construcciones","todos_los_mods":true,"limite":100})", nullptr,
                       "carpeta")),
            40u);
  // The group of a grass tile, numbered in this base; a shore frame's group of 88 lists 16.
  const std::string grassDetail = show(tool, R"({"id":")" + grass.Id + R"("})");
  EXPECT_NE(grassDetail.find(": 4 variantes, en el orden de su hoja: " + grass.Id + "=1 "), std::string::npos)
      << grassDetail;
  size_t pictures = 0;
  const std::string shoreDetail = show(tool, R"({"id":")" + shore.Id + R"("})", &pictures, "detalle");
  EXPECT_NE(shoreDetail.find(" … (88 en total)\n"), std::string::npos) << shoreDetail;
  // Four rows of six cells, a sheet 18 + 4 × 132 = 546 pixels high.
  EXPECT_EQ(pictures, 24u);
  // A terrain's pieces send the assistant to the terrain tool; an animation tells its frames.
  EXPECT_NE(grassDetail.find("\nterreno: relleno de pasto. Para pintar un terreno con sus bordes usá "
                             "mapa_terreno.\n"),
            std::string::npos)
      << grassDetail;
  EXPECT_NE(shoreDetail.find("\nterreno: borde de agua (máscara 0, del otro lado pasto). Para pintar"),
            std::string::npos)
      << shoreDetail;
  const biblioteca::Ficha fire = first(*library_, {.Texto = "fogata", .Mod = "ferrow"});
  // An ASSERT, since the frame count and speed expected below mean something only for an
  // animation.
  ASSERT_EQ(fire.Tipo, "animacion");
  const std::string fireDetail = show(tool, R"({"id":")" + fire.Id + R"("})");
  EXPECT_NE(fireDetail.find(fmt::format("\nanimación de {} cuadros, velocidad {}\n", fire.Cuadros.size(),
                                        fire.Velocidad)),
            std::string::npos)
      << fireDetail;
  EXPECT_GT(fire.Cuadros.size(), 1u);
  // The text-only form names the picture on a line of its own.
  auto run = tool.Run({}, R"({"texto":"roble"})");
  ASSERT_TRUE(run);
  EXPECT_NE(run->find("sus variantes.\n[imagen image/png de "), std::string::npos) << *run;

  // A base the library does not know needs every mod; its lines then name up to three mods.
  const studio::Tool other = gametools::BibliotecaGameTool(library_, "otra@2", nullptr);
  // The name is the part before the "@". The refusal is for the search alone: the detail by id
  // just below works from the same unknown base.
  EXPECT_EQ(show(other, R"({"texto":"roble"})"),
            "error: la biblioteca no tiene el mod \"otra\" (tiene " + mods + "); probá con todos_los_mods");
  const std::string every = show(other, R"({"id":")" + oak.Id + R"("})");
  EXPECT_NE(every.find("en cada mod: ferrow gráfico 37 (2561 tiles);\n"), std::string::npos) << every;
}

TEST_F(LibraryToolTest, AGameOfPacksSearchesWhatItsPacksBring) {
  const biblioteca::Ficha oak = first(*library_, {.Texto = "roble", .Mod = "ferrow"});
  const biblioteca::Ficha pine = first(*library_, {.Texto = "pino", .Mod = "ferrow"});
  auto table = std::make_shared<packs::Table>();
  // The numbers are unlike the oak's 37 in ferrow, so the answers show which numbering was used.
  table->Graficos = {{oak.Id, 501}, {pine.Id, 502}};
  // The library has no mod called "mi-juego", yet the tool answers, because with a table the
  // default search goes by the table's ids instead of a mod.
  const studio::Tool tool = gametools::BibliotecaGameTool(library_, "mi-juego", table);
  const std::string oakLine =
      "- " + oak.Id + " «Roble» naturaleza/arboles · 64×96 px (2×3 tiles) · capa 3 · ";
  struct Row {
    std::string input, want;
  };
  // With a table the search is limited to its two drawings: "arbol" finds the oak and the pine and
  // nothing else, and "pasto" finds nothing though ferrow has grass. Asking for all mods lifts the
  // limit and brings the oak's five results, those outside the table being marked as not
  // paintable.
  const Row rows[] = {
      {"", "Biblioteca de …"},
      {R"({"texto":"roble"})",
       "1 resultados de los packs de este juego (el número es el del juego, para mapa_pintar), los más "
       "usados "
       "primero:\n" +
           oakLine +
           "en este juego: número 501 · 2561 usos\nPedí un id para su ficha entera y sus variantes."},
      {R"({"texto":"roble","todos_los_mods":true})",
       "5 resultados de todos los mods; los que no están en los packs del juego no se pueden pintar:\n" +
           oakLine + "en este juego: número 501 · 2561 usos\n- …"},
      {R"({"texto":"arbol","mod":"ferrow"})", "2 resultados de los packs de este juego…"},
      {R"({"texto":"pasto"})",
       "Nada coincide entre lo que traen los packs de este juego. Probá con otras palabras, o con "
       "todos_los_mods para "
       "ver lo de los mods (lo que el juego no tiene no se puede pintar: viene con otro pack)."},
      {R"({"texto":"roble","mod":"nadie"})",
       "error: la biblioteca no tiene el mod \"nadie\" (tiene ferrow, hollin-legacy, mirrak, doltane, "
       "quessel-public)"},
      {R"({"id":")" + pine.Id + R"("})", pine.Id + " «Pino» (grafico, naturaleza/arboles)\n…"},
  };
  for (const Row& r : rows) {
    const std::string got = show(tool, r.input);
    if (r.want.ends_with("…")) {
      EXPECT_TRUE(got.starts_with(r.want.substr(0, r.want.size() - 3))) << r.input << "\n" << got;
    } else {
      EXPECT_EQ(got, r.want) << r.input;
    }
  }
  // The 2 is the number of entries in the table, not of anything in the library.
  const std::string folders = show(tool, "");
  EXPECT_TRUE(folders.ends_with(
      "\nEste juego está hecho de packs: tiene 2 dibujos de la biblioteca, con números propios."))
      << folders;
  EXPECT_NE(
      show(tool, R"({"texto":"roble","todos_los_mods":true})").find("· no está en los packs del juego · "),
      std::string::npos);
  EXPECT_NE(show(tool, R"({"id":")" + pine.Id + R"("})").find("\nen este juego: número 502\n"),
            std::string::npos);
  EXPECT_NE(
      show(tool, R"({"id":")" + oak.Id + R"("})", nullptr, "packs").find("\nen este juego: número 501\n"),
      std::string::npos);
}

}  // namespace
}  // namespace tarvik::standin

namespace tarvik::standin {
namespace {

// The whole list for the sample game as studio mode would build it: all sixteen, in their order,
// each answering from the stand-in, the library or the catalogue.
TEST_F(GameToolsTest, TheSampleGameGetsAllSixteenTools) {
  std::vector<std::string> log;
  // The folders are given as a function, and log is captured by reference, so it must live as long
  // as the tools that may write to it.
  const gametools::Setup setup{.LibraryDirs = [] { return std::vector<files::Path>{libraryFolder()}; },
                               .Log = [&](std::string_view line) { log.emplace_back(line); }};
  const auto tools = gametools::Tools(setup, caller(), "ferrow@1.0", root() / "base");
  std::vector<std::string> names;
  for (const auto& t : tools) names.push_back(t.Name);
  // Compares whole vectors, so a tool that is added, dropped or moved fails here. A new tool must
  // be entered at its place in this list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"mapa_leer", "mapa_pintar", "mapa_bloquear", "mapa_poner_criatura",
                                      "mapa_poner_objeto", "mapa_salida", "mapa_info", "mapa_terreno",
                                      "mapa_restaurar", "prefab_buscar", "mapa_prefab", "mapa_trazo",
                                      "mapa_relleno", "biblioteca_buscar", "mapa_ver", "graficos_buscar"}));
  // Building the list with a working library and base must log nothing.
  EXPECT_TRUE(log.empty());
  const auto run = [&](std::string_view name, std::string_view input) {
    // Finds the tool by its name and not its position, so the checks below do not depend on the
    // order.
    return textOf(std::ranges::find(tools, name, &studio::Tool::Name)->Run({}, input));
  };
  EXPECT_TRUE(run("graficos_buscar", "")
                  .starts_with("Categorías de los gráficos de los mapas de ferrow (grupos, tiles pintados, "
                               "el grupo más usado):\n"
                               "- pasto: 1 grupos, 15152 tiles; h1 en capa 1. suelo de pasto o hierba\n"));
  EXPECT_TRUE(
      run("graficos_buscar", R"({"grafico":37})").starts_with("h5 arbol «Roble» (hoja 5 de ferrow)\n"));
  // The far corner is inclusive: 60 + 10 - 1 = 69 and 45 + 8 - 1 = 52.
  EXPECT_TRUE(run("mapa_ver", R"({"mapa":2,"x":60,"y":45,"ancho":10,"alto":8})")
                  .starts_with("Mapa 2 (Bosque de Ferrow), de 60,45 a 69,52."));
  EXPECT_TRUE(run("biblioteca_buscar", R"({"texto":"roble"})").starts_with("1 resultados de ferrow "));

  // A game made of packs: its table reaches the library search.
  packs::Table table;
  table.Juego = "ferrow";
  table.Graficos = {{"a-000000000001", 7}};
  // The table has to be in the base folder before the list is built again, as Tools is given just
  // that folder and no table.
  ASSERT_TRUE(table.Save(root() / "base"));
  const auto packed = gametools::Tools(setup, caller(), "ferrow@1.0", root() / "base");
  const std::string folders =
      textOf(std::ranges::find(packed, "biblioteca_buscar", &studio::Tool::Name)->Run({}, ""));
  // The count of 1 matches the single entry saved above, which shows that the table was read from
  // the folder.
  EXPECT_TRUE(folders.ends_with("tiene 1 dibujos de la biblioteca, con números propios.")) << folders;
}

}  // namespace
}  // namespace tarvik::standin
