// The interface kit's largest renders: the game's screen drawing every window kind at once, and
// the creation screen, each from its first frame; beside them the same game's screen idle, whose
// frame only keeps the last draw list.
#include <benchmark/benchmark.h>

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
             "Close": {"Area": [290, 260, 370, 284], "Label": "Cerrar"}}
})json";

// Every window kind, each with enough rows, fields and buttons to be a full window.
std::string everyWindow() {
  std::string rows, lines, names;
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    if (i) rows += ",", lines += ",", names += ",";
    rows += R"({"index":)" + n + R"(,"text":"Fila )" + n + R"(","rect":[50,)" + std::to_string(107 + 18 * i) +
            R"(,510,)" + std::to_string(125 + 18 * i) + R"(],"chosen":false})";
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

std::unique_ptr<tarvik::clientscript::Game> start(std::string_view layout, std::string screen) {
  auto game = tarvik::clientscript::NewCore(bytes(layout), nullptr, std::move(screen));
  if (!game) throw std::runtime_error(game.error().Text());
  return std::move(*game);
}

// Each iteration draws the screen with nothing open, then the measured frame opens everything.
void KitEveryWindow(benchmark::State& state) {
  auto game = start(kLayout, "");
  const std::string all = everyWindow();
  int64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game->Frame(frame(++tick, ""));
    state.ResumeTiming();
    benchmark::DoNotOptimize(game->Frame(frame(++tick, all)));
  }
}

void KitIdle(benchmark::State& state) {
  auto game = start(kLayout, "");
  int64_t tick = 0;
  game->Frame(frame(++tick, ""));
  for (auto _ : state) benchmark::DoNotOptimize(game->Frame(frame(++tick, "")));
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

// Each iteration shows the creation screen empty, then the measured frame draws all of it.
void KitCreation(benchmark::State& state) {
  auto game = start(kCreate, "create");
  int64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Input empty = frame(++tick, "");
    empty.View.Panel->State = "";
    game->Frame(empty);
    state.ResumeTiming();
    Input full = frame(++tick, "");
    full.View.Panel->State = creationState(static_cast<int>(tick % 7) + 10);
    benchmark::DoNotOptimize(game->Frame(full));
  }
}

BENCHMARK(KitEveryWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(KitCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(KitIdle)->Unit(benchmark::kMillisecond);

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
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
