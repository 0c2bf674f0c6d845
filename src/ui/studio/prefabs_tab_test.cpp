/*
 * Runs the tab and the placer on a real studio, game and panel, with a session whose server is a
 * function in this process. The fixture records the requests and can hold back the answers to
 * those that carry an area, so a test can act while a question is in flight. Frames are made by
 * hand: step and click point at tiles, press hits a banner button, key sends keys with the pointer
 * off the screen. Since answers arrive from background tasks, tests wait with until or sentCount
 * before they check. The last test needs no fixture and checks the notices built from replies.
 */
#include "ui/studio/prefabs_tab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "model/grid/grid.h"
#include "ui/studio/overlay.h"
#include "ui/studio/panel.h"
#include "ui/studio/placer.h"
#include "ui/studio/settle_testing.h"

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;

// Three variants of different sizes, so that turning through them and the centring of the first
// can both be checked.
StudioPrefab house() {
  StudioPrefab p{.ID = "casa", .Kind = "estampa", .Name = "Casa", .Size = {3, 3}};
  p.Variants.push_back({.Size = {3, 3}, .Footprint = {"xxx", "xxx", "xxx"}});
  p.Variants.push_back({.Size = {2, 2}, .Footprint = {"xx", "xx"}});
  p.Variants.push_back({.Size = {1, 1}, .Footprint = {"x"}});
  return p;
}

// A studio on a ready game whose server answers each request by op; answers wait while the gate
// is shut.
class PlacingTest : public ::testing::Test {
 protected:
  // The session's functions are set before Toggle, which makes the studio open the session and say
  // hello.
  PlacingTest() {
    grid::Grid map = grid::Grid::Sized(50, 50);
    // Two equal maps, so a test that changes map changes nothing but the map's number.
    content_.Maps[1] = std::make_shared<const grid::Grid>(map.Clone());
    content_.Maps[2] = std::make_shared<const grid::Grid>(std::move(map));
    game_ = std::make_unique<clientcore::Game>(std::move(content_));
    game_->Apply(protocol::Message(protocol::EnterWorld{.ID = 7}));
    enterMap(1);
    session_->Call = [this](const tasks::StopToken&, std::string_view body) -> Result<std::string> {
      auto r = json::Decode<studio::Request>(body);
      // The lock guards the records shared with the test's thread. Waiting at the gate lets go of
      // it, so the test can still read them and move the gate.
      std::unique_lock hold(mutex_);
      requests_.push_back(*r);
      // The base makes this a game of the mod "ferrow", which decides what the tab's test may put.
      if (r->Op == "hello") return std::string(R"({"ok":true,"draft":true,"base":"ferrow@1.2"})");
      if (!r->Area) return std::string(R"({"ok":true})");
      // Area requests are numbered from 0 in order of arrival, and number n passes once released_
      // is above n: release(1) lets through the first and holds the second.
      const size_t mine = areas_++;
      gate_.wait(hold, [&] { return mine < released_; });
      return answer ? answer(*r) : std::string(R"({"ok":true})");
    };
    // The catalogue is looked at when the read happens, so a test can let one read fail and fill
    // it for the next.
    session_->Prefabs = [this]() -> Result<std::vector<StudioPrefab>> {
      if (!catalogue.empty()) return catalogue;
      return Fail("sin catálogo");
    };
    studio_.Bind(*game_, reinterpret_cast<clientcore::Link*>(this));
    studio_.Toggle();
    // EXPECT and not ASSERT, because a constructor cannot return the way ASSERT does.
    EXPECT_TRUE(until([&] { return studio_.On(); }));
  }
  ~PlacingTest() override {
    // Opening the gate first lets a call that still waits there finish before the studio is
    // closed.
    shut(false);
    studio_.Close();
  }

  void enterMap(uint16_t map) {
    game_->Apply(protocol::Message(protocol::ChangeMap{.Map = map}));
    // The same character, 7, appears again at (20, 20) after the change of map.
    game_->Apply(protocol::Message(protocol::Spawn{.ID = 7, .X = 20, .Y = 20}));
  }
  // Area requests are answered only up to this many; the rest wait.
  void release(size_t n) {
    {
      // The inner block ends the lock before the notification, so a woken call does not run into a
      // mutex still held here.
      std::scoped_lock hold(mutex_);
      released_ = n;
    }
    gate_.notify_all();
  }
  // Shutting sets the limit to the number of area requests so far, so the next one is the first to
  // wait. areas() has let go of the mutex by the time release takes it, which matters because
  // std::mutex cannot be locked twice by one thread.
  void shut(bool shut) { release(shut ? areas() : SIZE_MAX); }
  size_t areas() {
    std::scoped_lock hold(mutex_);
    return areas_;
  }
  bool until(const std::function<bool()>& done) { return SettleUntil(studio_, done); }
  std::vector<studio::Request> sent(std::string_view op) {
    std::scoped_lock hold(mutex_);
    // Copies are returned so that the caller can read them without holding the lock.
    std::vector<studio::Request> out;
    for (const auto& r : requests_)
      if (r.Op == op) out.push_back(r);
    return out;
  }
  bool sentCount(std::string_view op, size_t n) {
    // At least n, not exactly n: tests that must rule out an extra request compare the size of
    // sent() themselves.
    return until([&] { return sent(op).size() >= n; });
  }
  Placer* placer() { return dynamic_cast<Placer*>(panel_.Pointer.get()); }
  // One frame with the pointer on a tile (a pixel of the world at scale 1, from the origin).
  bool step(Spot tile, bool down = false, bool held = false, PlaceFrame more = {}) {
    more.InWorld = studio_.On() && game_->Ready();
    more.Map = game_->MapID;
    // 1600 pixels are 50 tiles of 32, the whole test map.
    more.View.Screen = {0, 0, 1600, 1600};
    // The middle of the tile: (10, 10) becomes pixel (336, 336).
    more.Pointer = {int(tile.X * 32 + 16), int(tile.Y * 32 + 16)};
    more.Down = down;
    // A frame in which the button goes down also counts as held.
    more.Held = held || down;
    return placer() != nullptr && placer()->Step(studio_, more);
  }
  // Two frames, one with the button down and one with it up again, both on the same tile.
  void click(Spot tile) { step(tile, true), step(tile); }
  void press(const gfx::Rect& r) {
    PlaceFrame f;
    f.InWorld = true;
    f.Map = game_->MapID;
    f.View.Screen = {0, 0, 1600, 1600};
    // Aims at the middle of the rectangle, so layBanner must have run first to give the button its
    // place.
    f.Pointer = {(r.X0 + r.X1) / 2, (r.Y0 + r.Y1) / 2};
    f.Down = true;
    ASSERT_NE(placer(), nullptr);
    placer()->Step(studio_, f);
  }
  // A frame of keys with the pointer away from the world.
  void key(PlaceFrame keys) {
    keys.InWorld = true;
    keys.Map = game_->MapID;
    keys.View.Screen = {0, 0, 1600, 1600};
    // Outside the screen rectangle, so that the frame's keys are not mixed with a tile under the
    // pointer.
    keys.Pointer = {-50, -50};
    ASSERT_NE(placer(), nullptr);
    placer()->Step(studio_, keys);
  }
  void layBanner() {
    ASSERT_NE(placer(), nullptr);
    // Lays out the banner with a made-up text width of 6 per byte, which fills in the button
    // rectangles without needing a font.
    LayBanner(placer()->State(), 0, 0, 1600,
              [](std::string_view t, double) { return 6.0 * double(t.size()); });
  }

  clientcore::GameContent content_;
  std::unique_ptr<clientcore::Game> game_;
  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  // Declared after session_ because members are built in order of declaration, and the panel and
  // tab below need the studio in turn.
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; }}};
  Panel panel_{studio_};
  // The panel owns the tab. The reference is taken before the pointer is moved away and stays
  // valid because the tab itself does not move.
  PrefabsTab& tab_ = [this]() -> PrefabsTab& {
    auto tab = std::make_unique<PrefabsTab>(panel_);
    PrefabsTab& kept = *tab;
    panel_.AddTab(std::move(tab));
    return kept;
  }();
  std::mutex mutex_;
  std::condition_variable gate_;
  size_t areas_ = 0, released_ = SIZE_MAX;
  std::vector<studio::Request> requests_;
  std::function<std::string(const studio::Request&)> answer;
  std::vector<StudioPrefab> catalogue;
};

TEST_F(PlacingTest, AStampAsksWhetherItFitsAndIsForcedOnlyOverWhatForcingClears) {
  // The answer depends on Try: the question gets a clash that forcing may clear, the laying itself
  // gets nine changed tiles and what was removed.
  answer = [](const studio::Request& r) -> std::string {
    if (r.Area->Try)
      return R"({"ok":true,"laid":{"prefab":"casa","name":"Casa","kind":"estampa","changed":0,"tried":true,)"
             R"("clashes":[{"x":9,"y":9,"what":"un árbol","force":true}]}})";
    return R"({"ok":true,"tiles":9,"laid":{"prefab":"casa","name":"Casa","kind":"estampa","x1":9,"y1":9,)"
           R"("x2":11,"y2":11,"changed":9,"removed":["un árbol"]}})";
  };
  tab_.Place(studio_, house());
  ASSERT_NE(placer(), nullptr);
  EXPECT_NE(placer()->State().Hint().find("variante 1 de 3"), std::string::npos);
  step({10, 10});  // the footprint is centred on the pointer
  ASSERT_TRUE(sentCount("map_prefab", 1));
  const studio::MapRequest asked = *sent("map_prefab")[0].Area;
  // A 3x3 footprint centred on (10, 10) has its corner at (9, 9), and that corner is what gets
  // sent.
  EXPECT_EQ((std::array{asked.Map, asked.X, asked.Y}), (std::array<int64_t, 3>{1, 9, 9}));
  EXPECT_TRUE(asked.Try);
  EXPECT_EQ(asked.Prefab, "casa");
  // The request having been sent is not enough: the click below needs the answer to have reached
  // the placer.
  ASSERT_TRUE(until([&] { return placer()->State().Current() != nullptr; }));

  click({10, 10});
  EXPECT_EQ(studio_.Notice(),
            "«Casa» no entra ahí: en 9,9 un árbol. Con «Poner igual» se saca lo que estorba.");
  EXPECT_TRUE(studio_.NoticeBad());
  EXPECT_EQ(sent("map_prefab").size(), 1u) << "a clash sends nothing without forcing";

  // Laid out after the answer, because the force button depends on the clashes it reported.
  layBanner();
  press(placer()->State().Force);
  ASSERT_TRUE(sentCount("map_prefab", 2));
  const studio::MapRequest forced = *sent("map_prefab")[1].Area;
  EXPECT_TRUE(forced.Force);
  EXPECT_FALSE(forced.Try);
  EXPECT_EQ((std::array{forced.X, forced.Y, forced.Variant}), (std::array<int64_t, 3>{9, 9, 0}));
  // A stamp that was laid ends its placing, unlike the fill further down that placed nothing.
  ASSERT_TRUE(until([&] { return placer() == nullptr; }));
  EXPECT_EQ(studio_.Notice(),
            "Puse «Casa» de (9, 9) a (11, 11): 9 tiles. Se deshace en Cambios. Saqué un árbol.");
  EXPECT_TRUE(sentCount("history", 2)) << "the changes are read again";
}

TEST_F(PlacingTest, AnUnforceableClashOffersNoForce) {
  // One clash of the two can be forced and the other cannot, and the second is enough to withdraw
  // the offer.
  answer = [](const studio::Request&) -> std::string {
    return R"({"ok":true,"laid":{"prefab":"casa","name":"Casa","kind":"estampa","changed":0,"tried":true,)"
           R"("clashes":[{"x":9,"y":9,"what":"un árbol","force":true},{"x":10,"y":9,"what":"agua"}]}})";
  };
  tab_.Place(studio_, house());
  step({10, 10});
  ASSERT_TRUE(until([&] { return placer()->State().Current() != nullptr; }));
  layBanner();
  EXPECT_TRUE(placer()->State().Force.Empty());
  placer()->Lay(studio_, true);  // even asked directly, forcing does not lay it
  // The notice names the first clash and counts the rest, here 2 - 1 = 1, and no longer mentions
  // forcing.
  EXPECT_EQ(studio_.Notice(), "«Casa» no entra ahí: en 9,9 un árbol (y 1 más).");
  // The one request is the question itself; no laying followed it.
  EXPECT_EQ(sent("map_prefab").size(), 1u);
}

TEST_F(PlacingTest, OneQuestionAtATimeAndAnAnswerForAnotherMapIsAskedAgain) {
  answer = [](const studio::Request&) -> std::string {
    return R"({"ok":true,"laid":{"prefab":"casa","name":"Casa","kind":"estampa","changed":0,"tried":true,"fits":true}})";
  };
  // No area request is answered from here on, so the first question stays in flight.
  release(0);
  tab_.Place(studio_, house());
  step({10, 10});
  ASSERT_TRUE(sentCount("map_prefab", 1));
  step({14, 10});   // moved while the question is in flight: no second question
  click({14, 10});  // and a click with no answer lays nothing, says nothing
  // A request that must not come cannot be waited for, so this gives a wrong one time to show up.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sent("map_prefab").size(), 1u);
  // The notice is still the one from entering the draft, so the click said nothing.
  EXPECT_TRUE(studio_.Notice().starts_with("Estás en el borrador"));
  release(1);  // the answer comes: the new spot is asked about at once
  ASSERT_TRUE(sentCount("map_prefab", 2));
  // The pointer is on x = 14 and the footprint is three wide, so its corner is at 13.
  EXPECT_EQ(sent("map_prefab")[1].Area->X, 13);

  // The game goes to map 2 while that question about map 1 is out; the pointer stays.
  enterMap(2);
  step({14, 10});
  // Lets the second question's answer through and holds the third, so the checks below see the
  // moment between the two.
  release(2);
  ASSERT_TRUE(sentCount("map_prefab", 3)) << "an answer about map 1 is no answer on map 2";
  const studio::MapRequest again = *sent("map_prefab")[2].Area;
  EXPECT_EQ((std::array{again.Map, again.X, again.Y}), (std::array<int64_t, 3>{2, 13, 9}));
  // The answer at hand is about map 1, so for the present spot there is none yet.
  EXPECT_EQ(placer()->State().Current(), nullptr);
  shut(false);
  ASSERT_TRUE(until([&] { return placer()->State().Current() != nullptr; }));
  EXPECT_EQ(placer()->State().Current()->Map, 2);
  EXPECT_EQ(sent("map_prefab").size(), 3u);

  // R takes the next variant and asks about it; three presses come back to the first.
  for (int i = 1; i <= 3; ++i) {
    key({.R = true});
    EXPECT_EQ(placer()->State().Variant, i % 3);
    // Three questions were sent before the loop and each press adds one. Waiting for its answer
    // before the next press keeps the one-question rule from swallowing a variant.
    ASSERT_TRUE(sentCount("map_prefab", size_t(3 + i)));
    ASSERT_TRUE(until([&] { return placer()->State().Current() != nullptr; }));
  }
  // Index 4 is the fifth question, the one after the second press.
  EXPECT_EQ(sent("map_prefab")[4].Area->Variant, 2);
}

TEST_F(PlacingTest, AStrokeTakesItsPointsAndAnEscapeLeavesTheLayingToBeReported) {
  answer = [](const studio::Request&) -> std::string {
    return R"({"ok":true,"tiles":6,"laid":{"prefab":"camino","name":"Camino","kind":"trazo","x1":5,"y1":5,"x2":9,"y2":9,"changed":6}})";
  };
  tab_.Place(studio_, {.ID = "camino", .Kind = "trazo", .Name = "Camino"});
  // One point is too few, so Enter is refused. Clicking the same tile again must not double it:
  // the list checked below holds (5, 5) once.
  click({5, 5});
  key({.Enter = true});
  EXPECT_EQ(studio_.Notice(), "Un trazo necesita al menos dos puntos: click en el mundo para marcarlos.");
  click({5, 5});
  click({8, 7});
  click({9, 9});
  // Backspace takes back (9, 9), and the next click puts it in again, so the final list has it
  // once.
  key({.Backspace = true});
  click({9, 9});
  EXPECT_EQ(placer()->State().Points, (std::vector<Spot>{{5, 5}, {8, 7}, {9, 9}}));
  // Shut before Enter, so the laying is sent but unanswered when Escape ends the placing.
  shut(true);
  key({.Enter = true});
  ASSERT_TRUE(sentCount("map_stroke", 1));
  key({.Escape = true});
  EXPECT_EQ(placer(), nullptr);
  EXPECT_EQ(studio_.Notice(), "No puse nada.");
  shut(false);
  // The laying reports itself although its placer is gone, and its notice replaces "No puse nada."
  ASSERT_TRUE(until([&] { return studio_.Notice().starts_with("Puse"); }));
  EXPECT_EQ(studio_.Notice(), "Puse «Camino» de (5, 5) a (9, 9): 6 tiles. Se deshace en Cambios.");
  EXPECT_EQ(sent("map_stroke")[0].Area->Points, (std::vector<studio::Pair>{{5, 5}, {8, 7}, {9, 9}}));
}

TEST_F(PlacingTest, AFillTakesADraggedAreaAndADensity) {
  answer = [](const studio::Request&) -> std::string {
    return R"({"ok":true,"laid":{"prefab":"bosque","name":"Bosque","kind":"relleno","changed":0,"placed":0,"free":40}})";
  };
  tab_.Place(studio_, {.ID = "bosque", .Kind = "relleno", .Name = "Bosque", .Density = 40});
  // Enter with no area marked is refused with a hint and sends nothing.
  key({.Enter = true});
  EXPECT_EQ(studio_.Notice(), "Arrastrá un área en el mundo primero.");
  // Dragged up and to the left, from (12, 9) to (10, 7). The request must still carry the upper
  // left corner and a size counting both ends: 12 - 10 + 1 = 3.
  step({12, 9}, true);
  step({11, 8}, false, true);
  step({10, 7}, false, true);
  step({10, 7});
  EXPECT_TRUE(placer()->State().Marked);
  layBanner();
  // A press changes the density by 5. Nine from 40 would give -5 and stop at 5; twenty-five from
  // there would pass 100 and stop at it.
  for (int i = 0; i < 9; ++i) press(placer()->State().Less);
  EXPECT_EQ(placer()->State().Density, 5);
  for (int i = 0; i < 25; ++i) press(placer()->State().More);
  EXPECT_EQ(placer()->State().Density, 100);
  press(placer()->State().Less);
  click({11, 8});  // inside the marked area: lays it
  ASSERT_TRUE(sentCount("map_fill", 1));
  const studio::MapRequest area = *sent("map_fill")[0].Area;
  EXPECT_EQ((std::array{area.X, area.Y, area.W, area.H, area.Density}),
            (std::array<int64_t, 5>{10, 7, 3, 3, 95}));
  ASSERT_TRUE(until([&] { return studio_.Notice().starts_with("«Bosque» no puso nada"); }));
  EXPECT_TRUE(studio_.NoticeBad());
  ASSERT_NE(placer(), nullptr) << "placing goes on";
  // After a fill that placed nothing the marked area is dropped but the chosen density stays,
  // ready for another area.
  EXPECT_FALSE(placer()->State().Marked || placer()->State().Marking);
  EXPECT_EQ(placer()->State().Density, 95);
}

TEST_F(PlacingTest, AnotherMapDropsTheStrokesPointsAndLeavingTheWorldEndsPlacing) {
  tab_.Place(studio_, {.ID = "camino", .Kind = "trazo", .Name = "Camino"});
  ASSERT_NE(placer(), nullptr);
  click({5, 5});
  click({6, 8});
  ASSERT_EQ(placer()->State().Points.size(), 2u);
  enterMap(2);
  // The change is noticed by the next frame, whose map number differs from the one the points
  // belong to.
  step({7, 7});
  EXPECT_TRUE(placer()->State().Points.empty());
  EXPECT_EQ(placer()->State().Map, 2);
  // This frame does not say that the pointer is in the world, which step and key always set.
  PlaceFrame out;
  EXPECT_FALSE(placer()->Step(studio_, out));
  EXPECT_EQ(placer(), nullptr);
}

TEST_F(PlacingTest, TheTabListsTheCatalogueAndRefusesWhatItCannotPut) {
  // Not yet opened is not the same as missing: the session does offer a catalogue.
  EXPECT_FALSE(tab_.State(studio_).Missing);
  tab_.Open(studio_);
  // Waits on Reading, not on List, because this first read fails and leaves no list. The catalogue
  // is still empty at this point.
  ASSERT_TRUE(until([&] { return !tab_.Reading(); }));
  EXPECT_EQ(tab_.State(studio_).Where, "No pude leer el catálogo de prefabs: sin catálogo");
  // Sixty stamps, more than the 40 rows of one page. Of them "s00" belongs to another mod and only
  // "s01" has bodies.
  for (int i = 0; i < 60; ++i)
    catalogue.push_back(
        {.ID = fmt::format("s{:02}", i), .Kind = "estampa", .Name = fmt::format("Pozo {}", i)});
  catalogue[0].Mods = {"hollin-legacy"};
  catalogue[1].Variants = house().Variants;
  catalogue.push_back({.ID = "r", .Kind = "trazo", .Name = "Río", .Mods = {"ferrow"}});
  // Opening again starts a second read because the first left no list.
  tab_.Open(studio_);
  ASSERT_TRUE(until([&] { return tab_.List().has_value(); }));
  exchange::StudioPrefabs state = tab_.State(studio_);
  EXPECT_FALSE(state.Missing);
  EXPECT_EQ(state.Total, 60);
  ASSERT_EQ(state.Rows.size(), 40u);
  // "s00" has moved to the end of the list, so the page starts with "s01".
  EXPECT_EQ(state.Rows[0].ID, "s01");
  EXPECT_EQ(state.Rows[0].Image, "skarn://prefab/s01/0");
  EXPECT_EQ(state.Kinds[0].Key, "estampa");
  EXPECT_TRUE(state.Kinds[0].On);
  // From 0 by 100 stops at the last index, 59, which leaves a single row.
  panel_.Press("studio:pf:scroll:100");
  state = tab_.State(studio_);
  EXPECT_EQ(state.Top, 59);
  ASSERT_EQ(state.Rows.size(), 1u);
  EXPECT_EQ(state.Rows[0].ID, "s00") << "the one this game cannot put comes last";
  EXPECT_EQ(state.Rows[0].Off,
            "Sus gráficos no están todos en el mod de este juego (Ferrow): necesita un pack que los traiga.");
  // The position was 59 and the stroke list has one entry, so choosing a kind must go back to the
  // top.
  panel_.Press("studio:pf:kind:trazo");
  EXPECT_EQ(tab_.State(studio_).Top, 0);
  EXPECT_EQ(tab_.State(studio_).Rows.at(0).Off, "");
  ASSERT_TRUE(PrefabsTab::Prefab(studio_, "r"));

  // Three outcomes follow: "s00" is refused for its mod, "s02" for having no body, and "s01"
  // starts a placing.
  panel_.Press("studio:pf:put:s00");
  EXPECT_EQ(placer(), nullptr);
  EXPECT_TRUE(studio_.NoticeBad());
  panel_.Press("studio:pf:put:s02");
  EXPECT_EQ(studio_.Notice(), "«Pozo 2» no trae su huella.");
  EXPECT_EQ(placer(), nullptr);
  // The search box takes the keyboard here so that the put below has a focus to take away.
  panel_.Press("studio:pf:search");
  EXPECT_TRUE(tab_.State(studio_).Search.Focus);
  panel_.Press("studio:pf:put:s01");
  ASSERT_NE(placer(), nullptr);
  EXPECT_FALSE(panel_.Keyboard().Has()) << "placing takes the keyboard from the boxes";
  EXPECT_EQ(tab_.State(studio_).Placing, "Poniendo «Pozo 1»: " + placer()->State().Hint());
}

TEST(PlacerTexts, TheLayingsNotices) {
  const StudioPrefab fill{.Kind = "relleno", .Name = "Flores"};
  const StudioPrefab road{.Kind = "trazo", .Name = "Camino"};
  const auto laid = [](const std::string& json) { return json::Decode<studio::Reply>(json).value(); };
  // A reply without "laid" reads like one that changed nothing. A single tile gets "en (3, 4)" and
  // a singular "tile" instead of a range. Of the four skip reasons the three largest are named; at
  // five each, "agua" comes before "bloqueado", although the reply lists them the other way round.
  for (
      const auto& [reply, prefab, want] :
      std::initializer_list<std::tuple<studio::Reply, StudioPrefab, const char*>>{
          {laid(R"({"ok":true})"), road, "«Camino»: ya estaba así, no cambió nada."},
          {laid(R"({"ok":true,"laid":{"prefab":"c","name":"c","kind":"trazo","changed":0}})"), road,
           "«Camino»: ya estaba así, no cambió nada."},
          {laid(
               R"({"ok":true,"tiles":1,"laid":{"prefab":"c","name":"c","kind":"trazo","x1":3,"y1":4,"x2":3,"y2":4,)"
               R"("changed":0,"notes":["Cruza el río.","Tiene puente."]}})"),
           road, "Puse «Camino» en (3, 4): 1 tile. Se deshace en Cambios. Cruza el río. Tiene puente."},
          {laid(
               R"({"ok":true,"laid":{"prefab":"f","name":"f","kind":"relleno","changed":0,"placed":0,"free":40}})"),
           fill,
           "«Flores» no puso nada: de 40 tiles libres, ninguno le tocó con esa densidad. Marcá un área más "
           "grande o subí la densidad."},
          {laid(R"({"ok":true,"laid":{"prefab":"f","name":"f","kind":"relleno","changed":0,"placed":0,)"
                R"("skipped":{"ocupado":9,"bloqueado":5,"agua":5,"camino":1}}})"),
           fill,
           "«Flores» no puso nada: en el área no hay tiles libres (ocupado: 9, agua: 5, bloqueado: 5). Marcá "
           "otro lugar."},
          {laid(R"({"ok":true,"laid":{"prefab":"f","name":"f","kind":"relleno","changed":0,"placed":0}})"),
           fill, "«Flores» no puso nada: en el área no hay tiles libres. Marcá otro lugar."},
      }) {
    EXPECT_EQ(LaidText(reply, prefab), want);
  }
  // A question that failed has no clashes to name, so the notice gives the failure's own text.
  EXPECT_EQ(NotFit("Casa", {.Failed = "este servidor no prueba prefabs"}),
            "«Casa» no se puede poner: este servidor no prueba prefabs");
}

}  // namespace
}  // namespace tarvik::studiomode
