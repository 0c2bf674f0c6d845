// The interface kit's largest renders: the game's screen drawing every window kind at once, and
// the creation screen, each from the frame that hands it over to the one that draws it; beside
// them the same game's screen idle, whose frame only keeps the last draw list, in play with 60
// characters in sight, and while its interface changes every frame.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/support/target.h"
#include "scripting/clientscript/game.h"

namespace {

using tarvik::exchange::Input;

tarvik::fields::Bytes bytes(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return tarvik::fields::Bytes(p, p + text.size());
}

constexpr std::string_view kLayout = R"json({
  "Screen": {"Width": 800, "Height": 600},
  "Console": {"X": 6, "Y": 4, "Lines": 7, "LineHeight": 14, "Width": 88},
  "Inventory": {"X": 586, "Y": 156, "Columns": 5, "Rows": 4, "Slot": 32,
                "ItemName": {"Text": "{item}", "X": 664, "Y": 326, "Size": 11, "Align": "center"}},
  "Bars": [{"Gauge": "health", "X": 571, "Y": 456, "Width": 86, "Height": 5, "Color": "#c81e1e"}],
  "Labels": [{"Text": "{name}", "X": 664, "Y": 8, "Size": 13, "Align": "center"}],
  "Spells": {"Area": [565, 116, 765, 368], "X": 569, "Y": 124, "Width": 192, "Lines": 12, "LineHeight": 15,
             "Empty": "(Vacío)"},
  "Shop": {"Goods": {"X": 110, "Y": 150, "Columns": 5, "Rows": 4, "Slot": 32},
           "Mine": {"X": 300, "Y": 150, "Columns": 5, "Rows": 4, "Slot": 32},
           "Take": {"Area": [110, 300, 200, 324], "Label": "Comprar"},
           "Close": {"Area": [400, 100, 420, 120], "Label": "X"}},
  "Skills": {"Places": [{"Value": {"X": 300, "Y": 200}, "Minus": [280, 200, 290, 210], "Plus": [320, 200, 330, 210]}],
             "Accept": {"Area": [200, 260, 280, 284], "Label": "Aceptar"},
             "Close": {"Area": [290, 260, 370, 284], "Label": "Cerrar"}},
  "Minimap": {"Area": [10, 440, 110, 540], "Markers": {"Creature": "ui/dot.png", "Criminal": "ui/red.png"}},
  "Clock": {"Path": "ui/clock%d.png", "X": 700, "Y": 560}
})json";

// Every window kind, each with enough rows, fields and buttons to be a full window.
std::string everyWindow() {
  std::string rows, lines, names;
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    if (i) rows += ",", lines += ",", names += ",";
    rows += fmt::format(R"({{"index":{},"text":"Fila {}","rect":[50,{},510,{}],"chosen":false}})", i, i,
                        107 + 18 * i, 125 + 18 * i);
    lines += R"({"name":"Cosa )" + n + R"(","amount":"x5","price":"10 oro","chosen":false})";
    names += R"("Criatura )" + n + R"(")";
  }
  return R"json([{"kind":"sign","lines":["Bienvenido"]},
    {"kind":"shop","title":"Comercio","take":"Comprar","give":"Vender","lines":[)json" +
         lines + R"json(],"chosen":null,"amount":"1_"},
    {"kind":"trade","bank":false,"goods":[{"index":1,"graphic":7,"amount":5,"equipped":false,"chosen":true}],
     "mine":[{"index":0,"graphic":8,"amount":1,"equipped":true,"chosen":false}],"values":{"amount":"1"},"amount":"1_"},
    {"kind":"skills","title":"Skills   (puntos libres: 3)","rows":[{"name":"Magia","value":4},{"name":"Robar","value":0}]},
    {"kind":"skillsBase","rows":[{"name":"Magia","value":4}],"buttons":null,"answers":[],"free":"3"},
    {"kind":"creatures","names":[)json" +
         names + R"json(]},
    {"kind":"dialog","title":"Herrero","text":["Elegí."],"list":[50,107,510,395],"rows":[)json" +
         rows +
         R"json(],"icon":5,"fields":[{"label":"Cantidad","rect":[190,530,510,551],"shown":"2_","focused":true}],
     "buttons":[{"label":"Fabricar","rect":[50,560,162,584],"press":"dialog:button:0"}]},
    {"kind":"options","toggles":["Música: sí","Sonidos: sí","Pantalla completa: no","Nombres: sí","Consejos al entrar: sí"],
     "help":[["Flechas: caminar","Enter: hablar"],["Ctrl: atacar","C: modo combate"]]},
    {"kind":"optionsBase","form":[197,197,603,403],"origin":[200,200],"pictured":false,"background":"","items":[
     {"Kind":"check","Text":"Música","rect":[210,210,350,230],"on":true,"ticked":true,"level":0,"percent":""},
     {"Kind":"slider","rect":[210,250,410,267],"on":true,"ticked":false,"level":0.5,"percent":""}]},
    {"kind":"sheet","images":null,"labels":null,"boxes":null,"answers":[],"fields":[
     {"kind":"field","field":{"Area":[100,100,200,120],"Windows":true},"shown":"Pedro_","focused":true,"lines":null,
      "size":0,"box":[0,0,0,0],"open":false,"index":0,"listed":null}],
     "buttons":null,"close":{"Area":[220,80,240,100],"Label":"X"}},
    {"kind":"tip","lines":["Presioná C para el modo combate."]},
    {"kind":"amount","title":"¿Cuánto querés tirar?","amount":"120_"},
    {"kind":"worldmap","background":"","origin":[100,50],"area":[120,70,520,470],"labels":[],"buttons":[]}])json";
}

Input frame(int64_t tick, std::string window) {
  Input in;
  in.View.Tick = tick;
  in.View.Screen = {0, 0, 800, 600};
  in.View.Ready = true;
  in.View.Panel = tarvik::exchange::Panel{.Tab = "inventory", .Window = std::move(window)};
  return in;
}

// The player and 60 characters in sight, the creatures among them a step further each frame when
// walking; a full console; the gauges.
constexpr int kActors = 60;
Input playing(int64_t tick, bool walking) {
  Input in = frame(tick, "");
  in.View.Self = {
      .ID = 1, .Name = "Aldo", .X = 50, .Y = 50, .Heading = 3, .Body = 1, .Head = 1, .Kind = "citizen"};
  for (int i = 0; i < kActors; ++i) {
    const int64_t step = walking && i % 2 == 0 ? tick % 8 : 0;
    in.View.Actors.push_back({.ID = static_cast<uint32_t>(100 + i),
                              .Name = i % 2 == 0 ? "Lobo" : "Vecino " + std::to_string(i),
                              .X = 40 + i % 20 + step,
                              .Y = 44 + i / 20,
                              .Heading = 2,
                              .Body = 7,
                              .Kind = i % 2 == 0 ? "creature" : "citizen"});
  }
  in.View.Stats.Health = {.Cur = 80, .Max = 100};
  in.View.Stats.Mana = {.Cur = 40, .Max = 60};
  in.View.Stats.Gold = 1250;
  in.View.Panel->Placeholders = {{"name", "Aldo"}, {"gold", "1250"}};
  in.View.Panel->Clock = "ui/clock3.png";
  std::string lines;
  for (int i = 0; i < 7; ++i) {
    if (i) lines += ",";
    lines += R"({"text":"Vecino: hola a todos )" + std::to_string(i) + R"(","color":15461355})";
  }
  in.View.Panel->Console = R"({"lines":[)" + lines + "]}";
  return in;
}

std::unique_ptr<tarvik::clientscript::Game> start(std::string_view layout, std::string screen) {
  auto game = tarvik::clientscript::NewCore(bytes(layout), nullptr, std::move(screen));
  if (!game) throw std::runtime_error(game.error().Text());
  return std::move(*game);
}

// The kit draws a change in the frame after the one that brought it, so a whole render is two
// frames: the one that hands over the change and the one that draws it.
template <class Show>
void twoFrames(benchmark::State& state, tarvik::clientscript::Game& game, Show show) {
  int64_t tick = 0;
  size_t drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.Frame(show(++tick, false));
    game.Frame(show(++tick, false));
    state.ResumeTiming();
    game.Frame(show(++tick, true));
    drawn = game.Frame(show(++tick, true)).GUI.size();
  }
  state.counters["drawn"] = static_cast<double>(drawn);
}

// Each iteration closes every window, then the measured frames open all of them and draw them.
void KitEveryWindow(benchmark::State& state) {
  auto game = start(kLayout, "");
  const std::string all = everyWindow();
  twoFrames(state, *game, [&](int64_t tick, bool open) { return frame(tick, open ? all : ""); });
}

void KitIdle(benchmark::State& state) {
  auto game = start(kLayout, "");
  int64_t tick = 0;
  game->Frame(frame(++tick, ""));
  for (auto _ : state) benchmark::DoNotOptimize(game->Frame(frame(++tick, "")));
}

// The game's screen in play: 60 characters in sight and an interface that stays as it is, with
// the creatures walking (the minimap's marks change every frame) or all standing.
void KitPlaying(benchmark::State& state) {
  auto game = start(kLayout, "");
  const bool walking = state.range(0) != 0;
  int64_t tick = 0;
  game->Frame(playing(++tick, walking));
  game->Frame(playing(++tick, walking));
  for (auto _ : state) {
    state.PauseTiming();
    Input in = playing(++tick, walking);
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->Frame(in));
  }
}

// The same while the interface changes every frame, as in a fight: the health bar, the gold, a
// new console line and the clock.
void KitChanging(benchmark::State& state) {
  auto game = start(kLayout, "");
  int64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Input in = playing(++tick, true);
    in.View.Stats.Health.Cur = static_cast<int32_t>(tick % 100);
    in.View.Panel->Placeholders["gold"] = std::to_string(tick);
    in.View.Panel->Clock = "ui/clock" + std::to_string(tick % 24) + ".png";
    in.View.Panel->Console =
        R"({"lines":[{"text":"Le pegaste al lobo por )" + std::to_string(tick) + R"(","color":16711680}]})";
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->Frame(in));
  }
}

constexpr std::string_view kCreate = R"json({
  "Panels": [[40, 20, 410, 575], [430, 20, 760, 575]],
  "Name": {"Area": [180, 60, 390, 84]},
  "Class": {"Label": "Clase", "LabelX": 60, "X": 180, "Y": 140, "Width": 210, "Combo": true},
  "Race": {"Label": "Raza", "LabelX": 60, "X": 180, "Y": 172, "Width": 210},
  "Roll": {"Area": [180, 280, 390, 304], "Label": "Tirar dados"},
  "Attributes": {"X": 120, "ValueX": 320, "Y": 320, "LineHeight": 20, "Note": {"X": 225, "Y": 425}},
  "Skills": {"X": 460, "ValueX": 695, "MinusX": 660, "PlusX": 710, "Y": 60, "LineHeight": 22, "Free": {"X": 595, "Y": 30}},
  "Create": {"Area": [250, 530, 400, 554], "Label": "Crear"},
  "Back": {"Area": [60, 530, 210, 554], "Label": "Volver"},
  "Message": {"X": 225, "Y": 460}, "MessageWidth": 48
})json";

std::string creationState(int rolled) {
  std::string names, points;
  for (int i = 0; i < 20; ++i) {
    if (i) names += ",", points += ",";
    names += "\"Skill " + std::to_string(i) + "\"";
    points += "0";
  }
  return R"json({"details":false,"name":"_","selectors":[
    {"key":"Class","index":0,"text":"Mago","open":true,"listed":[{"index":0,"text":"Mago"},{"index":1,"text":"Guerrero"}],"pictures":[]},
    {"key":"Race","index":0,"text":"Humano","open":false,"listed":[{"index":0,"text":"Humano"}],"pictures":[]}],
    "fixed":false,"values":null,"bonus":null,"dice":[)json" +
         std::to_string(rolled) + R"json(,17,16,15,14],"raceBonus":null,
    "skills":{"free":"Puntos de skill libres: 10","names":[)json" +
         names + "],\"points\":[" + points +
         R"json(]},"message":[],"help":null,"character":"1/2","headGraphic":0})json";
}

// Each iteration shows the creation screen empty, then the measured frames draw all of it.
void KitCreation(benchmark::State& state) {
  auto game = start(kCreate, "create");
  twoFrames(state, *game, [](int64_t tick, bool full) {
    Input in = frame(tick, "");
    in.View.Panel->State = full ? creationState(static_cast<int>(tick / 4 % 7) + 10) : "";
    return in;
  });
}

BENCHMARK(KitEveryWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(KitCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(KitIdle)->Unit(benchmark::kMillisecond);
BENCHMARK(KitPlaying)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(KitChanging)->Unit(benchmark::kMillisecond);

// A tenth of the 3-second budget of one call into an engine.
constexpr double kTenthOfACall = 0.3;

const tarvik::bench::Target kTargets[] = {
    {.name = "the game's screen opening every window within a tenth of a call's budget",
     .measured = "KitEveryWindow",
     .baseline = "KitIdle",
     .goal = 0,
     .within = kTenthOfACall},
    {.name = "the creation screen drawn whole within a tenth of a call's budget",
     .measured = "KitCreation",
     .baseline = "KitIdle",
     .goal = 0,
     .within = kTenthOfACall},
    // The kit's share of a whole tick and frame, which must fit in 1 ms with the interface idle
    // and in 4 ms while it changes.
    {.name = "the kit's frame with 60 characters walking within 1 ms",
     .measured = "KitPlaying/1",
     .baseline = "KitPlaying/0",
     .goal = 0,
     .within = 0.001},
    {.name = "the kit's frame while its interface changes within 4 ms",
     .measured = "KitChanging",
     .baseline = "KitPlaying/1",
     .goal = 0,
     .within = 0.004},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
