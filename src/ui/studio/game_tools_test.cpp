#include "ui/studio/game_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "foundation/clock/test_time.h"
#include "foundation/json/json.h"
#include "ui/studio/panel.h"
#include "ui/studio/settle_testing.h"

namespace tarvik::studiomode {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kMe = 1;

clientcore::GameContent mapped() {
  clientcore::GameContent content;
  content.Maps[3] = std::make_shared<const grid::Grid>(grid::Grid::Sized(60, 60));
  content.Maps[4] = std::make_shared<const grid::Grid>(grid::Grid::Sized(60, 60));
  return content;
}

void spawn(clientcore::Game& game, uint32_t id, std::string name, uint16_t x, uint16_t y, uint8_t flags = 0,
           uint8_t heading = 3) {
  game.Apply(protocol::Message(protocol::Spawn{
      .ID = id, .Name = std::move(name), .X = x, .Y = y, .Heading = heading, .Look = {.Flags = flags}}));
}

TEST(Place, NearestTwelveWithoutTheCompanionInTheirOrder) {
  clientcore::Game game(mapped());
  const Showing off{.Tab = "agente"};
  EXPECT_EQ(Here(&game, off).Map, 0) << "not in the world yet";
  game.Apply(protocol::Message(protocol::EnterWorld{.ID = kMe}));
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 3, .Name = "Costa Gris"}));
  spawn(game, kMe, "Ana", 20, 20, 0, 2);
  spawn(game, 2, "Diradi 1", 21, 20, 8);
  spawn(game, 3, "", 19, 20, 8);  // a creature without a name, 1 away
  spawn(game, 4, "Zoe", 20, 29);  // 9 away: not near
  for (uint32_t i = 0; i < 13; ++i) spawn(game, 10 + i, "P" + std::to_string(i), uint16_t(12 + i), 24);
  const Place place = Here(&game, {.On = true, .Draft = true, .Tab = "bots", .Looking = ""});
  EXPECT_EQ(std::tuple(place.Map, place.Name, place.X, place.Y, place.Facing),
            std::tuple(3, "Costa Gris", 20, 20, "este"));
  ASSERT_EQ(place.Near.size(), kNearMost);
  EXPECT_EQ(place.Near[0].Kind, "criatura");
  EXPECT_EQ(place.Near[0].X, 19);
  // Then players at distance 4 (x 16 to 24, y 24) by x, then 5, ...
  EXPECT_EQ(place.Near[1].Name, "P4");
  EXPECT_EQ(place.Near[9].Name, "P12");
  EXPECT_EQ(place.Near[10].Name, "P3");
  for (const Thing& t : place.Near) EXPECT_NE(t.Name, "Diradi 1");
  EXPECT_EQ(place.Tab, "bots");

  const std::string block = Situation(place);
  EXPECT_EQ(
      block,
      "El GM está en el mapa 3 (Costa Gris), x 20, y 20, mirando al este. Está en el borrador (Modo Estudio)."
      "\nPanel: pestaña bots."
      "\nCerca: una criatura (19 20); P4 (jugador, 16 24); P5 (jugador, 17 24); P6 (jugador, 18 24); "
      "P7 (jugador, 19 24); P8 (jugador, 20 24).");
  // Ties by distance go by y, then x, then name.
  spawn(game, 40, "Bea", 22, 18);
  spawn(game, 41, "Abel", 22, 18);
  const Place tied = Here(&game, off);
  EXPECT_EQ(tied.Near[1].Name, "Abel");
  EXPECT_EQ(tied.Near[2].Name, "Bea");
  EXPECT_EQ(Situation(tied).find(" No está en Modo Estudio.\nCerca: "),
            std::string("El GM está en el mapa 3 (Costa Gris), x 20, y 20, mirando al este.").size());
}

TEST(Place, ItsJSONLeavesOutWhatIsEmpty) {
  const Place bare{.Map = 2, .X = 5, .Y = 6};
  EXPECT_EQ(*json::Encode(bare), R"({"modo_estudio":false,"mapa":2,"x":5,"y":6,"borrador":false})");
  const Place full{
      .Studio = true,
      .Map = 2,
      .Name = "Bosque",
      .X = 5,
      .Y = 6,
      .Facing = "sur",
      .Draft = true,
      .Tab = "Juego",
      .Looking = "la criatura Lobo",
      .Near = FromServer({{.Kind = "item", .Num = 7, .Name = "Oro", .X = 5, .Y = 7, .Amount = 30, .Dist = 1},
                          {.Kind = "npc", .Num = 2, .Name = "Lobo", .X = 6, .Y = 6, .Dist = 1},
                          {.Kind = "cofre", .X = 1, .Y = 1}})};
  EXPECT_EQ(
      *json::Encode(full),
      R"({"modo_estudio":true,"mapa":2,"nombre_mapa":"Bosque","x":5,"y":6,"mira":"sur","borrador":true,)"
      R"("pestana":"Juego","mirando":"la criatura Lobo","cerca":[{"tipo":"objeto","num":7,"nombre":"Oro","x":5,)"
      R"("y":7,"cantidad":30},{"tipo":"criatura","num":2,"nombre":"Lobo","x":6,"y":6},{"tipo":"cofre","nombre":"","x":1,"y":1}]})");
  EXPECT_EQ(NearText({.Kind = "jugador", .Name = "  ", .X = 1, .Y = 2}), "un jugador (1 2)");
  EXPECT_EQ(TabTitle("agente"), "Diradi 1");
  EXPECT_EQ(TabTitle("cambios"), "Cambios");
}

// The tools over a studio that is on, with a server that answers "around" and "goto"; the test's
// main thread is the frame loop, the tools run on tasks of their own as the bridge will run them.
class ToolsTest : public ::testing::Test {
 protected:
  ToolsTest() {
    session_->Call = [this](const tasks::StopToken&, std::string_view request) -> Result<std::string> {
      auto r = json::Decode<studio::Request>(request);
      std::scoped_lock hold(mutex_);
      requests_.push_back(*r);
      if (r->Op == "hello") return std::string(R"({"ok":true,"draft":true})");
      if (r->Op == "around")
        return std::string(
            R"({"ok":true,"around":[{"kind":"item","num":9,"name":"Oro","x":21,"y":20,"amount":40,"dist":1}]})");
      if (r->Op == "goto" && r->Num == 404)
        return std::string(R"({"ok":false,"error":"no hay criatura 404"})");
      return std::string(R"({"ok":true})");
    };
    studio_.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
  }
  // Closing the studio ends every wait of a tool, so a call that a failed assertion left behind
  // ends too, instead of waiting on a frame loop that no longer settles.
  ~ToolsTest() override {
    studio_.Close();
    for (auto& call : calls_)
      if (call.valid() && call.wait_for(clock::TestLimit(5s)) != std::future_status::ready) {
        ADD_FAILURE() << "a tool's call still runs after the studio closed";
        std::fflush(stdout);
        std::abort();  // its task reads this fixture
      }
  }

  void enterWorld() {
    game_.Apply(protocol::Message(protocol::EnterWorld{.ID = kMe}));
    game_.Apply(protocol::Message(protocol::ChangeMap{.Map = 3, .Name = "Costa Gris"}));
    spawn(game_, kMe, "Ana", 20, 20);
  }
  void turnOn() {
    studio_.Toggle();
    ASSERT_TRUE(until([&] { return studio_.On(); }));
  }
  bool until(const std::function<bool()>& done) { return SettleUntil(studio_, done); }
  // A tool's run on a task of its own; the fixture keeps the call, which ends before it goes.
  std::future<Result<std::string>>& run(std::string_view name, std::string input,
                                        const tasks::StopToken& context = {}) {
    std::vector<studio::Tool> tools = tools_.List();
    auto tool = std::ranges::find(tools, name, &studio::Tool::Name);
    EXPECT_NE(tool, tools.end());
    return calls_.emplace_back(std::async(std::launch::async, [run = tool->Run, input = std::move(input),
                                                               context] { return run(context, input); }));
  }
  // The tool's result, settling meanwhile; the clock moves on by `advance` at every tick (a tool
  // may read it at any moment). A result that does not come within the settling's wait fails the
  // test, and the call is left running for the fixture to end.
  Result<std::string> settled(std::future<Result<std::string>>& f, clock::Nanos advance = 0) {
    const bool came = until([&] {
      clock_.Advance(advance);
      return f.wait_for(0s) == std::future_status::ready;
    });
    if (came) return f.get();
    ADD_FAILURE() << "the tool's result did not come while the studio settled";
    return Fail("no result");
  }
  Picker* picker() { return dynamic_cast<Picker*>(panel_.Pointer.get()); }
  std::vector<studio::Request> sent(std::string_view op) {
    std::scoped_lock hold(mutex_);
    std::vector<studio::Request> out;
    for (const auto& r : requests_)
      if (r.Op == op) out.push_back(r);
    return out;
  }
  std::string lastChat() const {
    const auto& lines = game_.Console.Lines();
    return lines.empty() ? "" : lines.back().Text;
  }

  clock::ManualMonotonic clock_;
  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; },
                                   .Clock = &clock_}};
  Panel panel_{studio_};
  GameTools tools_{studio_, panel_};
  clientcore::Game game_{mapped()};
  std::mutex mutex_;
  std::vector<studio::Request> requests_;
  std::deque<std::future<Result<std::string>>> calls_;  // last: they end before the rest goes
};

TEST_F(ToolsTest, TheThreeComeFirstWithTheirExactSchemas) {
  session_->Tools = {{.Name = "mapa_leer"}};
  turnOn();
  const auto tools = tools_.List();
  ASSERT_EQ(tools.size(), 4u);
  EXPECT_EQ(tools[0].Name, "donde_estoy");
  EXPECT_EQ(tools[1].Name, "pedir_seleccion");
  EXPECT_EQ(tools[2].Name, "ir_a");
  EXPECT_EQ(tools[3].Name, "mapa_leer");
  EXPECT_EQ(tools[0].Input, R"({"type":"object","properties":{}})");
  for (const auto& t : tools) EXPECT_TRUE(t.Name == "mapa_leer" || json::Parse(t.Input)) << t.Name;
}

TEST_F(ToolsTest, WhereNeedsTheWorldNotTheStudioAndTakesTheServersThings) {
  auto& before = run("donde_estoy", "{}");
  const auto early = settled(before);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().Text(), "el GM todavía no está en el mundo");
  enterWorld();
  auto& off = run("donde_estoy", "{}");
  const auto answered = settled(off);
  ASSERT_TRUE(answered) << answered.error().Text();
  // Studio is off: "around" fails without a session, and the client's own list (empty) stays.
  EXPECT_EQ(
      *answered,
      R"({"modo_estudio":false,"mapa":3,"nombre_mapa":"Costa Gris","x":20,"y":20,"mira":"sur","borrador":false,"pestana":"Diradi 1"})");
  turnOn();
  auto& on = run("donde_estoy", "{}");
  const auto seen = settled(on);
  ASSERT_TRUE(seen);
  EXPECT_NE(seen->find(R"("modo_estudio":true)"), std::string::npos);
  EXPECT_NE(seen->find(R"("cerca":[{"tipo":"objeto","num":9,"nombre":"Oro","x":21,"y":20,"cantidad":40}])"),
            std::string::npos)
      << *seen;
  EXPECT_EQ(sent("around").back().Limit, 8);
}

TEST_F(ToolsTest, SelectAsksTheGameMasterAndAnswersTheMark) {
  enterWorld();
  auto& refused = run("pedir_seleccion", R"({"texto":"¿Dónde?","tipo":"punto"})");
  EXPECT_EQ(settled(refused).error().Text(), kNotInStudio);
  turnOn();
  for (const auto& [input, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"texto":"  "})", "falta el texto para el GM"},
           {R"({"texto":"x","tipo":"Area"})", "el tipo es punto o area"},
           {R"({"texto":3})", "la entrada: "}}) {
    auto& bad = run("pedir_seleccion", input);
    const auto got = settled(bad);
    ASSERT_FALSE(got) << input;
    EXPECT_TRUE(got.error().Text().starts_with(error)) << got.error().Text();
  }
  auto& first = run("pedir_seleccion", R"({"texto":" ¿Dónde va el bosque? ","tipo":"area"})");
  ASSERT_TRUE(until([&] { return picker() != nullptr; }));
  EXPECT_EQ(lastChat(), "Diradi 1 te pide que marques un área: ¿Dónde va el bosque?");
  // A second request replaces the first, which answers "cancelado".
  auto& second = run("pedir_seleccion", R"({"texto":"¿Y el lago?"})");
  const auto replaced = settled(first);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, "cancelado");
  ASSERT_TRUE(until([&] { return picker() != nullptr && picker()->Prompt() == "¿Y el lago?"; }));
  const auto& lines = game_.Console.Lines();
  EXPECT_EQ(lines[lines.size() - 2].Text, "No marcaste nada.");
  EXPECT_EQ(panel_.State({}, "F9", false).Selecting, "¿Y el lago?");
  // The game master presses Enter over tile (12, 14): a point, confirmed.
  picker()->Mark(
      {.Cursor = {12 * 32, 14 * 32}, .Enter = true, .View = {0, 0, 800, 600}, .TileOf = [](gfx::Point p) {
         return clientcore::Tile{p.X / 32, p.Y / 32};
       }});
  ASSERT_TRUE(picker()->Ended());
  std::exchange(panel_.Pointer, nullptr)->End(studio_);
  const auto marked = settled(second);
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, R"({"mapa":3,"x1":12,"y1":14,"x2":12,"y2":14})");
  EXPECT_EQ(lastChat(), "Marcaste el mapa 3, x 12, y 14.");
}

// A piece whose answer asks again (painting one area after another): its new request stays open.
TEST_F(ToolsTest, AnAnswerMayOpenTheNextRequest) {
  enterWorld();
  turnOn();
  std::vector<Selection> got;
  std::function<void(Studio&, const Selection&)> again = [&](Studio&, const Selection& s) {
    got.push_back(s);
    if (got.size() < 3) tools_.Pick("¿DÓNDE PINTO?", "otra vez", true, again);
  };
  tools_.Pick("¿DÓNDE PINTO?", "el pasto", true, again);
  std::exchange(panel_.Pointer, nullptr)->End(studio_);  // as the input ends it
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->Prompt(), "otra vez");
  tools_.Pick("¿DÓNDE PINTO?", "nuevo", true, {});  // replaces it: its answer opens one more, replaced too
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(picker()->Prompt(), "nuevo");
}

TEST_F(ToolsTest, SelectGivenUpWithdrawsTheBannerQuietly) {
  enterWorld();
  turnOn();
  tasks::StopSource cancel;
  auto& call = run("pedir_seleccion", R"({"texto":"acá"})", cancel.Token());
  ASSERT_TRUE(until([&] { return picker() != nullptr; }));
  const size_t lines = game_.Console.Lines().size();
  cancel.Stop();
  const auto cancelled = settled(call);
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_EQ(picker(), nullptr) << "the banner is gone";
  EXPECT_EQ(game_.Console.Lines().size(), lines) << "no chat line";

  // Nobody marks anything for five minutes.
  auto& waited = run("pedir_seleccion", R"({"texto":"acá"})");
  ASSERT_TRUE(until([&] { return picker() != nullptr; }));
  const size_t asked = game_.Console.Lines().size();
  const auto late = settled(waited, kMarkWait);
  ASSERT_TRUE(late);
  EXPECT_EQ(*late, "cancelado: el GM no marcó nada en 5m0s");
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(game_.Console.Lines().size(), asked);
}

TEST_F(ToolsTest, GotoSendsTheCreatureOrThePlaceAndWatchesTheMove) {
  enterWorld();
  auto& off = run("ir_a", R"({"mapa":4,"x":10,"y":10})");
  EXPECT_EQ(settled(off).error().Text(), kNotInStudio);
  EXPECT_TRUE(sent("goto").empty()) << "studio off fails before any request";
  turnOn();
  auto& neither = run("ir_a", R"({"mapa":0,"x":3})");
  EXPECT_EQ(settled(neither).error().Text(),
            "decime mapa, x e y (mayores que cero), o un número de criatura");
  EXPECT_TRUE(sent("goto").empty());
  auto& refused = run("ir_a", R"({"Criatura":404})");
  EXPECT_EQ(settled(refused).error().Text(), "no hay criatura 404");

  // The server moves the game master a moment after answering.
  auto& creature = run("ir_a", R"({"criatura":5,"mapa":0})");
  ASSERT_TRUE(until([&] { return sent("goto").size() == 2; }));
  const studio::Request asked = sent("goto").back();
  EXPECT_EQ(std::tuple(asked.Kind, asked.Num, asked.Map, asked.X, asked.Y), std::tuple("npc", 5, 0, 0, 0));
  game_.Apply(protocol::Message(protocol::ChangeMap{.Map = 4, .Name = "Bosque"}));
  spawn(game_, kMe, "Ana", 30, 31);
  const auto moved = settled(creature);
  ASSERT_TRUE(moved) << moved.error().Text();
  EXPECT_EQ(*moved, "Listo: el GM está en el mapa 4 (Bosque), x 30, y 31.");

  // To the tile the game master stands on: after 3 s, the same place.
  auto& stay = run("ir_a", R"({"mapa":4,"x":30,"y":31})");
  ASSERT_TRUE(until([&] { return sent("goto").size() == 3; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_NE(stay.wait_for(0s), std::future_status::ready) << "still watching";
  const auto same = settled(stay, kMoveWatch);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, "Listo: el GM está en el mapa 4 (Bosque), x 30, y 31.");
  EXPECT_EQ(sent("goto").back().Map, 4);
}

TEST_F(ToolsTest, ClosingEndsToolsWaitingOnTheFrameLoopAndOnTheGameMaster) {
  enterWorld();
  turnOn();
  auto& marking = run("pedir_seleccion", R"({"texto":"acá"})");
  ASSERT_TRUE(until([&] { return picker() != nullptr; }));
  // This one's step is queued and never run: the frame loop stops settling.
  auto& where = run("donde_estoy", "{}");
  std::this_thread::sleep_for(50ms);
  studio_.Close();
  ASSERT_EQ(where.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(where.get().error().Text(), kNoSession);
  ASSERT_EQ(marking.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(*marking.get(), "cancelado");
  auto& after = run("donde_estoy", "{}");
  ASSERT_EQ(after.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(after.get());
  // The tools close once no call runs; a call kept by the bridge fails then without a step.
  const auto kept = tools_.List();
  tools_.Close();
  EXPECT_EQ(kept[2].Run({}, R"({"criatura":1})").error().Text(), kNoSession);
}

}  // namespace
}  // namespace tarvik::studiomode
