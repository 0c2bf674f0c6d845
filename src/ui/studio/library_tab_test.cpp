/*
 * These tests drive the library tab against a small library written to disk and a session whose
 * Call answers in place of the game server. The fixture writes the library, opens it, hands it to
 * the session and waits until studio mode is on, so tests start with a live studio, panel and tab.
 * Tests then press action strings or call the tab's moves, wait through until while background
 * steps finish, and compare the exchanged state with exact texts. Painting is judged by the
 * requests that Call recorded, which a mutex shares between threads. The last tests call the
 * picture and view functions directly.
 */
#include "ui/studio/library_tab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "platform/image/codec.h"
#include "ui/studio/library_pictures.h"
#include "ui/studio/library_view.h"
#include "ui/studio/marking.h"
#include "ui/studio/mode.h"
#include "ui/studio/painting.h"
#include "ui/studio/panel.h"
#include "ui/studio/prefabs_tab.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;

// The index fills the last two digits, so pasto(3) is "a-000000000103" and ids keep one length.
std::string pasto(int i) { return fmt::format("a-0000000001{:02}", i); }
// The first oak and its group share their digits and differ in the first letter alone, so a lookup
// that ignored the letter would confuse them.
constexpr std::string_view kOak = "a-000000000201", kOak2 = "a-000000000202", kOaks = "g-000000000201";

// A library of 12 grasses of the game's mod, one group each, and two oaks in one group: the
// first in the game's mod by number only, the second of another mod.
class LibraryTabTest : public files::TestFolder {
 protected:
  // The order matters: all files must be on disk before Library::Open, and the session must hold
  // the library and Call before the studio is toggled on.
  LibraryTabTest() {
    biblioteca::Root root{.Version = 1, .Mods = {"ferrow", "mirrak"}};
    // The counts 12, 0 and 2 give the total of 14 that the first test expects at the top, and the
    // zero makes one folder that must not be shown.
    root.Carpetas = {{.Ruta = "terreno/pasto", .Fichas = 12},
                     {.Ruta = "terreno/agua", .Fichas = 0},
                     {.Ruta = "naturaleza/arboles", .Fichas = 2}};
    put("biblioteca.json", json::Encode(root).value());
    biblioteca::Index grass{.Carpeta = "terreno/pasto"};
    std::vector<biblioteca::Hit> hits;
    std::vector<std::pair<std::string, uint8_t>> ids;
    for (int i = 1; i <= 12; ++i) {
      // Swapping the leading "a" for "g" gives each grass its own group: "a-000000000101" belongs
      // to "g-000000000101".
      const std::string group = "g" + pasto(i).substr(1);
      grass.Fichas.push_back({.Id = pasto(i),
                              .Nombre = fmt::format("Pasto {}", i),
                              .Carpeta = "terreno/pasto",
                              .Palabras = {"pasto"},
                              .Tipo = "grafico",
                              .Variantes = group,
                              .Mods = {{"ferrow", {.Grafico = 100 + i}}}});
      grass.Grupos.push_back({.Id = group, .Carpeta = "terreno/pasto", .Miembros = {pasto(i)}});
      // The search file holds one hit per group, not per graphic. F is the graphic that stands for
      // the group and V its number of variants, here 1.
      hits.push_back({.G = group,
                      .C = "terreno/pasto",
                      .N = fmt::format("Pasto {}", i),
                      .P = {"pasto"},
                      .M = {"ferrow"},
                      .F = pasto(i),
                      .V = 1});
      // The number beside each id is the position of its folder in root.Carpetas: 0 for the
      // grasses here, 2 for the oaks below.
      ids.push_back({pasto(i), 0});
      ids.push_back({group, 0});
    }
    // The second grass has a picture: a green square on sheet 7.
    grass.Fichas[1].Cuadros = {pasto(2)};
    // The leading 7 matches the file 0007.png written below, and 0, 0, 32, 32 covers that whole
    // sheet. No other grass gets an entry, so asking for another one's picture fails.
    grass.Cuadros[pasto(2)] = {7, 0, 0, 32, 32};
    image::Picture sheet(32, 32);
    sheet.Fill(image::Color::Straight(0, 160, 0));
    EXPECT_TRUE(files::MakeFolders(files::TestFolder::root() / "terreno" / "pasto" / "hojas"));
    EXPECT_TRUE(
        image::WritePng(files::TestFolder::root() / "terreno" / "pasto" / "hojas" / "0007.png", sheet));
    biblioteca::Index trees{.Carpeta = "naturaleza/arboles"};
    // In ferrow this oak has a Numero and no Grafico, so it shows as 7 yet cannot be painted. Its
    // second look-alike is in no index, and its licence "propia" is not a known one, which
    // exercises both fallbacks.
    trees.Fichas.push_back({.Id = std::string(kOak),
                            .Nombre = "Roble",
                            .Descripcion = "Un roble grande.",
                            .Carpeta = "naturaleza/arboles",
                            .Palabras = {"roble", "arbol"},
                            .Tipo = "grafico",
                            .Tamano = {.W = 64, .H = 96, .Tiles = {2, 3}},
                            .Capa = 3,
                            .Bloquea = "sí",
                            .Variantes = std::string(kOaks),
                            .Mods = {{"ferrow", {.Numero = 7}}, {"mirrak", {.Grafico = 55}}},
                            .Usos = 1234,
                            .Parecidos = {pasto(1), "a-0000000009ff"},
                            .Licencia = "propia",
                            .Autores = {"Ana", "Beto"}});
    // This oak exists in mirrak alone, so with ferrow as the game's mod it is shown as off.
    trees.Fichas.push_back({.Id = std::string(kOak2),
                            .Nombre = "Roble seco",
                            .Carpeta = "naturaleza/arboles",
                            .Tipo = "grafico",
                            .Variantes = std::string(kOaks),
                            .Mods = {{"mirrak", {.Grafico = 56}}},
                            .Licencia = "CC BY-NC 4.0"});
    trees.Grupos.push_back({.Id = std::string(kOaks),
                            .Carpeta = "naturaleza/arboles",
                            .Miembros = {std::string(kOak), std::string(kOak2)}});
    // One hit stands for both oaks, so a search for "roble" finds one result but counts two
    // variants.
    hits.push_back({.G = std::string(kOaks),
                    .C = "naturaleza/arboles",
                    .N = "Roble",
                    .P = {"roble"},
                    .M = {"ferrow", "mirrak"},
                    .F = std::string(kOak),
                    .V = 2});
    for (std::string_view id : {kOak, kOak2, kOaks}) ids.push_back({std::string(id), 2});
    put("terreno/pasto/indice.json", json::Encode(grass).value());
    put("naturaleza/arboles/indice.json", json::Encode(trees).value());
    put("buscar.json", json::Encode(hits).value());
    // Rows are ordered by decoded key rather than by the text of the id. KeyOf is dereferenced
    // unchecked, so an id added to this fixture must be well formed.
    std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
      return *biblioteca::KeyOf(a.first) < *biblioteca::KeyOf(b.first);
    });
    // The table opens with eight bytes of signature, then the row count in four bytes, lowest
    // first. With 12 grasses, their 12 groups and 3 oak ids there are 27 rows, written as 1b 00 00
    // 00.
    std::string table = "BIBIDS1\n";
    for (int i = 0; i < 4; ++i) table += char((ids.size() >> (8 * i)) & 0xff);
    // Each row is the raw key followed by one byte of folder position, which limits this writer to
    // positions up to 255.
    for (const auto& [id, folder] : ids) {
      const auto key = *biblioteca::KeyOf(id);
      table.append(reinterpret_cast<const char*>(key.data()), key.size());
      table += char(folder);
    }
    put("ids.bin", table);

    auto opened = biblioteca::Library::Open(files::TestFolder::root());
    EXPECT_TRUE(opened) << opened.error().Text();
    session_->Library = std::move(*opened);
    // Call plays the server. It answers the greeting, accepts other requests unseen, and records
    // those whose name starts with "map_". Area is read for these alone, so a map request without
    // an area would break here.
    session_->Call = [this](const tasks::StopToken&, std::string_view request) -> Result<std::string> {
      const studio::Request r = json::Decode<studio::Request>(request).value();
      if (r.Op == "hello") return std::string(R"({"ok":true,"draft":true,"base":"ferrow@2.1"})");
      if (!r.Op.starts_with("map_")) return std::string(R"({"ok":true})");
      std::scoped_lock hold(mutex_);
      // A terrain request is recorded by its terrain, as in "map_terrain pasto", and a plain one
      // by the number of its Paint entries, as in "map_paint 1". Recording comes before the
      // refusal below, so refused attempts count too.
      painted_.push_back(r.Op + " " +
                         (r.Area->Terrain.empty() ? std::to_string(r.Area->Paint.size()) : r.Area->Terrain));
      // The server knows the terrain "pasto" but not the base's group names.
      if (r.Op == "map_terrain" && r.Area->Terrain != "pasto")
        return std::string(R"({"ok":false,"error":"no hay un terreno así"})");
      return std::string(R"({"ok":true,"tiles":4})");
    };
    studio_.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
    studio_.Toggle();
    // Toggling does not finish at once, so the fixture waits for the mode to be on before any test
    // acts.
    EXPECT_TRUE(until([&] { return studio_.On(); }));
  }
  // The studio is closed while all members still exist, because Call and the opener reach into the
  // fixture through this.
  ~LibraryTabTest() override { studio_.Close(); }

  // Settle runs before each check so that finished background steps can show, and the short sleep
  // gives them time to run. After five seconds it returns false, so a step that never ends fails
  // an assertion instead of hanging the run.
  bool until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < limit) {
      studio_.Settle();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  exchange::StudioLibrary state() const { return tab_.State(studio_); }
  bool press(std::string_view action) { return tab_.Press(studio_, action); }
  // This tells that loading ended, not that it brought results; tests check those apart.
  bool listed() {
    return until([&] { return !state().Loading; });
  }
  // Each chip becomes "key=label", with a star when it is on, so a whole row compares as one list:
  // "ferrow=Ferrow*".
  std::vector<std::string> keys(const std::vector<exchange::StudioChip>& chips) {
    std::vector<std::string> out;
    for (const auto& c : chips) out.push_back(c.Key + "=" + c.Label + (c.On ? "*" : ""));
    return out;
  }

  std::vector<std::string> painted() {
    // The list is copied under the lock, since Call may append to it from a background step.
    std::scoped_lock hold(mutex_);
    return painted_;
  }

  std::mutex mutex_;
  std::vector<std::string> painted_;
  // The opener hands out this same session each time, so a test can change its fields before a
  // studio opens it. The order of the members counts: the panel refers to the studio and the tab
  // to the panel, so each must be built after what it refers to.
  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; }}};
  clientcore::Game game_{clientcore::GameContent{}};
  Panel panel_{studio_};
  LibraryTab tab_{panel_};
};

using Strings = std::vector<std::string>;

TEST_F(LibraryTabTest, StartsOnTheGamesModAndWalksFromFoldersToALeaf) {
  tab_.Open(studio_);
  EXPECT_EQ(tab_.Filter(), "ferrow");
  exchange::StudioLibrary top = state();
  EXPECT_FALSE(top.Missing);
  EXPECT_EQ(keys(top.Mods), (Strings{"todos=Todos los mods", "ferrow=Ferrow*", "mirrak=Mirrak"}));
  EXPECT_EQ(keys(top.Layers), (Strings{"0=Toda capa*", "1=Suelo", "2=Capa 2", "3=Objetos", "4=Techos"}));
  // At the top the count adds up the folders, 12 + 0 + 2, while no graphic is listed until a leaf
  // or a search is reached.
  EXPECT_EQ(top.Count, 14);
  EXPECT_TRUE(top.Items.empty());
  ASSERT_EQ(top.Folders.size(), 2u);
  // The three folder paths shrink to two rows because the top shows first segments: both "terreno"
  // paths share one row.
  EXPECT_EQ(top.Folders[0].Path, "terreno");
  EXPECT_EQ(top.Folders[0].What, "pasto");  // the empty water folder is left out
  EXPECT_EQ(top.Folders[1].Name, "naturaleza");
  EXPECT_EQ(top.Folders[1].What, "árboles");

  // The slashes at both ends must be ignored; the crumbs below show the path without them.
  press("lib:folder:/terreno/pasto/");
  ASSERT_TRUE(listed());
  const exchange::StudioLibrary leaf = state();
  EXPECT_EQ(keys(leaf.Crumbs), (Strings{"=Biblioteca", "terreno=terreno", "terreno/pasto=pasto"}));
  EXPECT_EQ(leaf.Total, 12);
  ASSERT_EQ(leaf.Items.size(), 12u);
  EXPECT_TRUE(leaf.Folders.empty());
  EXPECT_EQ(leaf.Items[0].Image, "skarn://lib/" + pasto(1));
  EXPECT_EQ(leaf.Count, 12);

  // The grid scrolls by rows of five, never past the row of the last result.
  const std::pair<std::string_view, int64_t> scrolls[] = {
      {"lib:scroll:5", 5},  {"lib:scroll:5", 10}, {"lib:scroll:5", 10}, {"lib:scroll:-20", 0},
      {"lib:scroll:-5", 0}, {"lib:scroll:7", 5},  {"lib:scroll:x", 5}};
  // Each step starts from the top left by the one before. With 12 results the last sits in the row
  // starting at 10, so a second move down stays there. From 0, a move of 7 lands on 5, the start
  // of a row, and an unreadable amount changes nothing.
  for (const auto& [action, top] : scrolls) {
    press(action);
    EXPECT_EQ(tab_.Top(), top) << action;
  }
  // With the top at 5, the remaining 12 - 5 results are shown.
  EXPECT_EQ(state().Items.size(), 7u);

  press("lib:mod:todos");
  tab_.Open(studio_);
  EXPECT_EQ(tab_.Filter(), "");  // the default is chosen once
  // The tab claims every action tried here that starts with "lib:", even one it does not know, and
  // leaves another tab's prefix unclaimed.
  EXPECT_TRUE(press("lib:nothing"));
  EXPECT_FALSE(press("pf:put:x"));
}

TEST_F(LibraryTabTest, SearchesShowResultsAnywhereAndOnlyTheLastAnswerCounts) {
  tab_.Open(studio_);
  press("lib:mod:todos");
  // The second search is asked before the first is settled, so an answer for "roble" may still
  // arrive. It must be dropped: the total has to be the 12 grasses, not the single oak group.
  tab_.Search(studio_, "roble");
  tab_.Search(studio_, "pasto");
  ASSERT_TRUE(listed());
  const exchange::StudioLibrary found = state();
  EXPECT_EQ(found.Total, 12);
  EXPECT_EQ(found.Items.front().Name.substr(0, 5), "Pasto");
  // The search crumb carries the current folder as its key, which is empty here because the search
  // runs from the top.
  EXPECT_EQ(keys(found.Crumbs).back(), "=«pasto»");
  // Spaces around the word must not keep it from matching.
  tab_.Search(studio_, "  roble ");
  ASSERT_TRUE(listed());
  EXPECT_EQ(state().Count, 2);               // the variants of the results
  EXPECT_EQ(state().Items.at(0).Tag, "#7");  // its number when it has no graphic number
  // Walking into a folder ends the search: two crumbs remain, where a kept search would add a
  // third.
  press("lib:folder:naturaleza");
  EXPECT_EQ(state().Crumbs.size(), 2u);
  EXPECT_TRUE(state().Items.empty());
}

TEST_F(LibraryTabTest, AnOpenAssetItsVariantsAndGoingBack) {
  tab_.Open(studio_);
  press("lib:open:" + std::string(kOak));
  ASSERT_TRUE(until([&] { return tab_.Asset().has_value(); }));
  const exchange::StudioAsset a = state().Asset.value();
  EXPECT_EQ(a.Image, "skarn://lib/" + std::string(kOak));
  std::vector<std::string> facts;
  for (const auto& f : a.Facts) facts.push_back(f.Label + ": " + f.Value);
  // There is no terrain fact, since facts with an empty value are left out. The layer gets its
  // name and the uses their thousands mark.
  EXPECT_EQ(facts, (Strings{"Carpeta: naturaleza/arboles", "Qué es: gráfico", "Capa: 3 · objetos",
                            "Tamaño: 2×3 tiles · 64×96 px", "Bloquea: sí", "Usos en los mapas: 1.234"}));
  // The oak shows its Numero in ferrow, where it has no Grafico, and its Grafico in mirrak.
  EXPECT_EQ(keys(a.Mods), (Strings{"7=Ferrow*", "55=Mirrak"}));
  EXPECT_EQ(a.License, "CC BY-NC-ND 4.0");
  EXPECT_EQ(
      a.Licensed,
      "Se usa entero: no se recorta, recolorea ni se dibuja encima. Sin fines comerciales. De Ana, Beto.");
  // The group has two members, but the open one is not listed as a variant of itself.
  ASSERT_EQ(a.Variants.size(), 1u);
  EXPECT_EQ(a.Variants[0].ID, kOak2);
  EXPECT_TRUE(a.Variants[0].Off);
  ASSERT_EQ(a.Alike.size(), 1u);  // the unreadable look-alike is left out
  EXPECT_EQ(a.Alike[0].Tag, "#101");
  // Having a Numero is enough for a tag but not for painting, which needs a graphic in the game's
  // mod.
  EXPECT_EQ(a.NoPaint, "Este juego no lo tiene como gráfico de mapa.");
  EXPECT_EQ(a.Paint, "");
  EXPECT_EQ(tab_.Looking(),
            "el gráfico «Roble» de la biblioteca (a-000000000201, naturaleza/arboles; en este juego, el 7)");

  // With an asset open, the same scroll action moves its page instead of the grid, and stops at
  // kAssetScrollMax.
  press("lib:scroll:3");
  EXPECT_EQ(state().Asset->Scroll, 3);
  press("lib:scroll:100");
  EXPECT_EQ(state().Asset->Scroll, 40);

  press("lib:open:" + std::string(kOak2));
  // The wait compares ids, because an asset being present does not tell the second oak from the
  // first. A newly opened asset starts unscrolled.
  ASSERT_TRUE(until([&] { return tab_.Asset() && tab_.Asset()->Id == kOak2; }));
  EXPECT_EQ(state().Asset->Scroll, 0);
  EXPECT_EQ(state().Asset->Licensed, "Sin fines comerciales.");
  EXPECT_TRUE(tab_.Looking().ends_with("; no está en el mod de este juego)")) << tab_.Looking();
  // The first step back reads the earlier asset again, so it needs a wait. The second finds
  // nothing left to return to and closes the asset at once.
  press("lib:back");
  ASSERT_TRUE(until([&] { return tab_.Asset() && tab_.Asset()->Id == kOak; }));
  press("lib:back");
  EXPECT_FALSE(tab_.Asset());
  EXPECT_EQ(tab_.Looking(), "");

  // This id is well formed but in no index, so the read must end in an error with no asset open.
  press("lib:open:a-0000000008ff");
  ASSERT_TRUE(until([&] { return !state().Error.empty(); }));
  EXPECT_FALSE(tab_.Asset());
}

TEST_F(LibraryTabTest, PaintingAsksForAPlaceAndRefusesWhatTheGameLacks) {
  tab_.Open(studio_);
  press("lib:open:" + std::string(kOak));
  ASSERT_TRUE(until([&] { return tab_.Asset().has_value(); }));
  press("lib:paint");
  EXPECT_EQ(studio_.Notice(), "Este juego no lo tiene como gráfico de mapa.");
  EXPECT_TRUE(studio_.NoticeBad());
  // A refusal must leave no picker behind, or the next click on the map would still be taken as a
  // place to paint.
  EXPECT_FALSE(panel_.Pointer);

  press("lib:open:" + pasto(3));
  ASSERT_TRUE(until([&] { return tab_.Asset() && tab_.Asset()->Id == pasto(3); }));
  EXPECT_EQ(state().Asset->Paint, "Pintar con esto");
  press("lib:paint");
  auto* pick = dynamic_cast<Picker*>(panel_.Pointer.get());
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->Prompt(), "Pinto «Pasto 3». Click en un tile o arrastrá un área.");
  // The picker is taken out of the panel before End runs, so the panel no longer holds it while it
  // ends. Ending without a place chosen is a plain notice, not a bad one.
  std::exchange(panel_.Pointer, nullptr)->End(studio_);  // as leaving studio mode ends it
  EXPECT_EQ(studio_.Notice(), "No pinté nada.");
  EXPECT_FALSE(studio_.NoticeBad());
}

TEST_F(LibraryTabTest, PaintingSendsOneRequestAndRetriesAGroupsTerrainOnce) {
  // The group name offers the terrain "hpasto" and the role offers "pasto". The fake server
  // refuses the first, so one paint needs two requests, in that order.
  biblioteca::Ficha fill{.Id = pasto(1),
                         .Nombre = "Pasto 1",
                         .Tipo = "grafico",
                         .Variantes = "ferrow:hpasto",
                         .Terreno = {.De = "pasto", .Papel = "relleno"},
                         .Mods = {{"ferrow", {.Grafico = 101}}}};
  // Clearing the notice first matters, since the waits below take any non-empty notice as the
  // answer.
  studio_.Dismiss();
  PaintAt(studio_, 1, {2, 2, 3, 3}, fill, "ferrow");
  ASSERT_TRUE(until([&] { return !studio_.Notice().empty(); }));
  EXPECT_EQ(painted(), (Strings{"map_terrain hpasto", "map_terrain pasto"}));
  EXPECT_EQ(studio_.Notice(),
            "Pinté «Pasto 1» en el mapa 1 de (2, 2) a (3, 3): 4 tiles. Se deshace en Cambios.");

  // A terrain named by its own role is not sent again.
  studio_.Dismiss();
  fill.Terreno.De = "lava";
  // A plain group id names no terrain, so "lava" is asked for at once. With no different name left
  // to try, the refusal is final and the total grows from 2 to 3.
  fill.Variantes = "g-000000000001";
  PaintAt(studio_, 1, {2, 2, 2, 2}, fill, "ferrow");
  ASSERT_TRUE(until([&] { return !studio_.Notice().empty(); }));
  EXPECT_EQ(painted().size(), 3u);
  EXPECT_EQ(studio_.Notice(), "No se pintó: no hay un terreno así");
  EXPECT_TRUE(studio_.NoticeBad());

  studio_.Dismiss();
  // The assignment replaces the whole record, which also clears its terrain, so a plain paint
  // request goes out. The area is two by two tiles, yet it carries a single Paint entry.
  PaintAt(studio_, 1, {5, 5, 6, 6},
          fill = {.Nombre = "Roble", .Tipo = "grafico", .Mods = {{"ferrow", {.Grafico = 9}}}}, "ferrow");
  ASSERT_TRUE(until([&] { return !studio_.Notice().empty(); }));
  EXPECT_EQ(painted().back(), "map_paint 1");
}

TEST_F(LibraryTabTest, TheSearchBoxTypesAndCloses) {
  tab_.Open(studio_);
  press("lib:search");
  EXPECT_TRUE(state().Search.Focus);
  panel_.Keyboard().SetTyped(studio_, "pasto");
  EXPECT_EQ(state().Search.Text, "pasto");
  // The question number grows with each search, so an equal number proves that typing the same
  // text asked nothing new.
  const int64_t asked = tab_.Asked();
  panel_.Keyboard().SetTyped(studio_, "pasto");  // unchanged: no new search
  EXPECT_EQ(tab_.Asked(), asked);
  panel_.Keyboard().PressEnter(studio_);
  EXPECT_FALSE(panel_.Keyboard().Has());
  press("lib:ask");
  EXPECT_TRUE(panel_.Keyboard().Asking());
}

TEST_F(LibraryTabTest, APrefabRowsPictureIsDrawnFromTheLibraryInStudioMode) {
  session_->Prefabs = []() -> Result<std::vector<StudioPrefab>> {
    StudioPrefab bush{.ID = "mata", .Kind = "estampa", .Name = "Mata"};
    // The prefab's one tile uses pasto(2), the grass that has a picture, so the pixel check at the
    // end can tell a real drawing from a blank.
    bush.Variants.push_back({.Size = {1, 1}, .Footprint = {"x"}, .Layers = {{{pasto(2)}}}});
    return std::vector{bush};
  };
  // The mode owns a studio apart from the fixture's, though both open the same session.
  StudioPlayMode mode(studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                            -> Result<std::shared_ptr<StudioSession>> { return session_; }});
  Studio& studio = mode.Session();
  studio.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
  studio.Toggle();
  // until settles the fixture's studio, so this wrapper settles the mode's own one as well before
  // each check.
  const auto settled = [&](const std::function<bool()>& done) {
    return until([&] {
      studio.Settle();
      return done();
    });
  };
  ASSERT_TRUE(settled([&] { return studio.On(); }));
  mode.SidePanel().Press("studio:tab:prefabs");
  ASSERT_TRUE(settled([&] { return studio.ByID->Find("mata") != nullptr; }));
  const auto* tab = dynamic_cast<const PrefabsTab*>(mode.SidePanel().Shown());
  ASSERT_NE(tab, nullptr);
  const exchange::StudioPrefabs state = tab->State(studio);
  ASSERT_EQ(state.Rows.size(), 1u);
  const std::string_view image = state.Rows[0].Image;
  ASSERT_TRUE(image.starts_with("skarn://")) << image;
  const Result<image::Picture> drawn =
      LibraryPicture(session_->Library.get(), *studio.ByID, mode.Pictures().Prefabs, image.substr(8));
  ASSERT_TRUE(drawn) << drawn.error().Text();
  EXPECT_EQ(drawn->Bounds(), (image::Rect{0, 0, 32, 32}));
  EXPECT_EQ(drawn->At(16, 16), image::Color::Straight(0, 160, 0));
  // The fixture's destructor closes its own studio and not this one, so it is closed here.
  studio.Close();
}

TEST_F(LibraryTabTest, PictureNames) {
  PrefabIndex prefabs;
  // Two variants make 0 and 1 the valid numbers, so the name ending in 2 below is the first past
  // the end.
  prefabs.Publish({StudioPrefab{.ID = "casa-chica", .Variants = {PrefabBody{}, PrefabBody{}}}});
  // This drawer succeeds for any body, so the failures below come from reading the name, not from
  // drawing.
  const PrefabPicture draw = [](biblioteca::Library&, const PrefabBody&) -> Result<image::Picture> {
    return image::Picture(2, 2);
  };
  biblioteca::Library* library = session_->Library.get();
  // A null library must give an error, whatever the name says.
  EXPECT_EQ(LibraryPicture(nullptr, prefabs, draw, "lib/" + pasto(1)).error().Text(), "sin biblioteca");
  const std::pair<std::string_view, std::string_view> failures[] = {
      {"prefab/casa-chica/2", "no hay un prefab casa-chica/2"},
      {"prefab/casa-chica/x", "no hay un prefab casa-chica/x"},
      {"prefab/casa-chica/-1", "no hay un prefab casa-chica/-1"},
      {"prefab/otra/0", "no hay un prefab otra/0"},
      {"prefab/casa-chica", "no hay un prefab casa-chica"},
      {"char/1/2", "no sé dibujar char/1/2"},
  };
  for (const auto& [name, want] : failures)
    EXPECT_EQ(LibraryPicture(library, prefabs, draw, name).error().Text(), want) << name;
  ASSERT_TRUE(LibraryPicture(library, prefabs, draw, "prefab/casa-chica/1"));
  EXPECT_FALSE(LibraryPicture(library, prefabs, draw, "lib/" + pasto(1)));  // no sheets in this library
  // An entry taken stays whole while a newer catalogue replaces the map.
  const std::shared_ptr<const StudioPrefab> held = prefabs.Find("casa-chica");
  // Publishing an empty list drops the entry from the index, while the shared pointer taken above
  // keeps the old one alive.
  prefabs.Publish({});
  EXPECT_EQ(held->Variants.size(), 2u);
  EXPECT_EQ(prefabs.Find("casa-chica"), nullptr);
}

TEST(LibraryView, MissingLibraryTilesAndLicences) {
  Studio studio{studiomode::Setup{}};
  Panel panel{studio};
  LibraryTab tab{panel};
  // No session was ever opened here, so the tab must report the library as missing and offer no
  // mods.
  tab.Open(studio);
  const exchange::StudioLibrary missing = tab.State(studio);
  EXPECT_TRUE(missing.Missing);
  EXPECT_EQ(missing.Where, kNoLibraryWhere);
  EXPECT_TRUE(missing.Mods.empty());

  const std::string authors[] = {"Ana", "Beto"};
  EXPECT_EQ(Licensed("CC BY-NC 4.0", authors), "Sin fines comerciales. De Ana, Beto.");
  EXPECT_EQ(Licensed("CC0", {}), "");
  // Licence names match by exact case: "cc0" is unknown, so it gets the strictest terms instead of
  // those of "CC0".
  EXPECT_EQ(Licensed("cc0", {}),
            "Se usa entero: no se recorta, recolorea ni se dibuja encima. Sin fines comerciales.");
  std::string crumbs;
  for (const auto& c : Crumbs("terreno/vacio", "")) crumbs += c.Label + "|";
  EXPECT_EQ(crumbs, "Biblioteca|terreno|vacío|");
  biblioteca::Ficha shore{.Terreno = {.De = "agua", .Papel = "relleno", .Otro = "arena"}};
  // The terrain is the last fact because a record without uses adds none after it.
  EXPECT_EQ(Facts(shore).back().Value, "agua (relleno), contra arena");
  shore.Terreno.Papel = "borde";
  EXPECT_EQ(Facts(shore).back().Value, "borde de agua, contra arena");
  EXPECT_EQ(AssetState(shore, {}, "ferrow", {}, {}, "", 0).Paint, "Pintar agua");
}

}  // namespace
}  // namespace tarvik::studiomode
