/*
 * Feeds window records, as the JSON text of Panel.Window, to the kit's screen and checks what it
 * draws and presses. The table kCases supplies the well-formed records: the first test walks it in
 * order, the wheel and slider tests pick entries by index, and eachKind takes one record of each
 * kind from it for the heap test. A change to the table therefore reaches all of these. The heap
 * test keeps one KitScreen throughout, since it measures what stays behind, while the others start
 * a new one for each record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "scripting/clientscript/kit_screen_test.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// Replaces the whole Panel, so nothing of an earlier one is left over, and marks the view ready.
void ready(exchange::Input& in, std::string window) {
  in.View.Ready = true;
  in.View.Panel = exchange::Panel{.Tab = "inventory", .Window = std::move(window)};
}

bool has(const std::vector<std::string>& list, std::string_view s) {
  return std::ranges::find(list, s) != list.end();
}

// One open window of each kind: what it must show, and a text or point whose click presses.
struct Case {
  // shows is a text that must be drawn and click the text to click. An empty window stands for the
  // record of the case before, so such a case has to stay behind the one it borrows from.
  std::string name, window, shows, click;
  double x = 0, y = 0;  // used when click is empty
  std::string press;
};

// Points are worked out from the records. Trade cells are 32 wide, and 16 more reaches the middle:
// 300 + 2 * 32 + 16 with 150 + 32 + 16 is column 2, row 1, which presses 7, as 1 * 5 + 2 in rows
// of five. The slider's 210 + 17 + 20 is past a 17 wide arrow and left of the thumb, so it presses
// less. Other tests use entries 0, 2, 14 and 21 by number, so a case inserted ahead of one of them
// shifts it.
const Case kCases[] = {
    {"shop",
     R"w([{"kind":"shop","title":"Comercio","take":"Comprar","give":"Vender",
          "lines":[{"name":"Poción roja","amount":"x25","price":"120 oro","chosen":false},
                   {"name":"Espada","amount":"x1","price":"900 oro","chosen":true}],
          "chosen":{"graphic":12,"name":"Espada"},"amount":"3_"}])w",
     "Poción roja", "Comprar", 0, 0, "shop:take"},
    {"shop line", R"w([{"kind":"shop","title":"Bóveda","take":"Retirar","give":"Depositar",
          "lines":[{"name":"Poción roja","amount":"x25","price":"","chosen":false}],"chosen":null,"amount":"1_"}])w",
     "Bóveda", "Poción roja", 0, 0, "shop:line:0"},
    {"trade goods",
     R"w([{"kind":"trade","bank":false,"goods":[{"index":1,"graphic":7,"amount":5,"equipped":false,"chosen":true}],
          "mine":[],"values":{"amount":"2","item":"Arco","price":"50"},"amount":"2_"}])w",
     "Precio 50", "", 110 + 32 + 16, 150 + 16, "shop:goods:1"},
    {"trade mine",
     R"w([{"kind":"trade","bank":false,"goods":[],"mine":[],"values":{"amount":"1"},"amount":"1_"}])w",
     "Vender", "", 300 + 2 * 32 + 16, 150 + 32 + 16, "shop:mine:7"},
    {"sign", R"w([{"kind":"sign","lines":["Bienvenido a Ferrow"]}])w", "Bienvenido a Ferrow", "Cerrar", 0, 0,
     "sign:close"},
    {"sign outside", R"w([{"kind":"sign","lines":["Bienvenido a Ferrow"]}])w", "Cartel", "", 5, 5,
     "sign:close"},
    {"skills",
     R"w([{"kind":"skills","title":"Skills   (puntos libres: 3)","rows":[{"name":"Magia","value":4},{"name":"Robar","value":0}]}])w",
     "Robar", "Aceptar", 0, 0, "skills:ok"},
    {"skillsBase",
     R"w([{"kind":"skillsBase","rows":[{"name":"Magia","value":4},{"name":"Robar","value":0}],"buttons":null,
          "answers":[{"index":0,"text":"Los Sabios","picture":""}],"free":"Libres: 3"}])w",
     "Los Sabios", "", 325, 205, "skills:0:1"},
    {"creatures", R"w([{"kind":"creatures","names":["Rata","Lobo"]}])w", "¿Con qué criatura querés entrenar?",
     "Lobo", 0, 0, "creature:1"},
    {"creatures outside", R"w([{"kind":"creatures","names":["Rata"]}])w", "Rata", "", 5, 5, "creature:close"},
    {"amount", R"w([{"kind":"amount","title":"¿Cuánto querés tirar?","amount":"120_"}])w", "120_", "Cancelar",
     0, 0, "prompt:cancel"},
    {"amountBase",
     R"w([{"kind":"amountBase","form":{"Images":[],"Name":{"Text":"{item}","X":300,"Y":200,"Size":0,"Color":"","Align":"","When":"","Bold":false},
          "Amount":{"Area":[300,220,380,240],"Bare":false,"Size":0,"Color":"","Windows":true,"Align":""},
          "OK":{"Area":[300,250,340,270],"Label":"OK","Hover":"","Down":"","Picture":""},
          "All":{"Area":[350,250,390,270],"Label":"Todo","Hover":"","Down":"","Picture":""},
          "Close":{"Area":[400,250,440,270],"Label":"","Hover":"","Down":"","Picture":"ui/x.png"}},
          "name":"Manzana","amount":"1_"}])w",
     "Manzana", "Todo", 0, 0, "prompt:all"},
    {"tip", R"w([{"kind":"tip","lines":["Presioná C para el modo combate."]}])w", "Consejo", "No mostrar más",
     0, 0, "tip:never"},
    {"options",
     R"w([{"kind":"options","toggles":["Música: sí","Sonidos: no"],"help":[["Flechas: caminar","Enter: hablar"]]}])w",
     "Enter: hablar", "Sonidos: no", 0, 0, "options:toggle:1"},
    {"optionsBase",
     R"w([{"kind":"optionsBase","form":[197,197,603,403],"origin":[200,200],"pictured":false,"background":"","items":[
          {"Kind":"check","Text":"Música","Area":[10,10,150,30],"rect":[210,210,350,230],"on":true,"ticked":true,"level":0,"percent":""},
          {"Kind":"slider","Text":"","Area":[10,50,210,67],"rect":[210,250,410,267],"on":true,"ticked":false,"level":0.5,"percent":""},
          {"Kind":"percent","Text":"","Area":[220,50,260,67],"rect":[420,250,460,267],"on":true,"ticked":false,"level":0,"percent":"75%"},
          {"Kind":"button","Text":"Cerrar","Area":[10,100,90,124],"rect":[210,300,290,324],"on":true,"Action":"close","ticked":false,"level":0,"percent":""}]}])w",
     "75%", "Música", 0, 0, "options:item:0"},
    {"optionsBase slider", "", "75%", "", 210 + 17 + 20, 258, "options:slider:1:less"},
    {"optionsBase button", "", "75%", "Cerrar", 0, 0, "options:item:3"},
    {"sheet",
     R"w([{"kind":"sheet","images":null,"labels":[{"Text":"Invitar","X":100,"Y":80,"Size":0,"Color":"","Align":"","When":"","Bold":false}],
          "boxes":null,"answers":[],"fields":[
            {"kind":"field","field":{"Area":[100,100,200,120],"Bare":false,"Size":0,"Color":"","Windows":true,"Align":""},
             "shown":"Pedro_","focused":true,"lines":null,"size":0,"box":[0,0,0,0],"open":false,"index":0,"listed":null},
            {"kind":"combo","field":{"Area":[0,0,0,0],"Bare":false,"Size":0,"Color":"","Windows":false,"Align":""},
             "shown":"Alpha","focused":false,"lines":null,"size":0,"box":[100,130,200,151],"open":false,"index":1,
             "listed":[{"index":1,"text":"Alpha"},{"index":2,"text":"Beta"}]}],
          "buttons":[{"Area":[100,170,180,194],"Label":"Enviar","Hover":"","Down":"","Picture":""}],
          "close":{"Area":[220,80,240,100],"Label":"X","Hover":"","Down":"","Picture":""}}])w",
     "Pedro_", "Enviar", 0, 0, "sheet:button:0"},
    {"sheet combo", "", "Alpha", "Alpha", 0, 0, "sheet:combo:1"},
    {"sheet open list",
     R"w([{"kind":"sheet","images":null,"labels":null,"boxes":null,"answers":[],"fields":[
            {"kind":"combo","field":{"Area":[0,0,0,0]},"shown":"Alpha","focused":false,"lines":null,"size":0,
             "box":[100,130,200,151],"open":true,"index":1,"listed":[{"index":1,"text":"Alpha"},{"index":2,"text":"Beta"}]}],
          "buttons":null,"close":{"Area":[220,80,240,100],"Label":"X","Hover":"","Down":"","Picture":""}}])w",
     "Beta", "Beta", 0, 0, "sheet:choose:0:2"},
    {"sheet open list elsewhere", "", "Beta", "", 700, 500, "sheet:combo:close"},
    {"dialog",
     R"w([{"kind":"dialog","title":"Herrero","text":["Elegí qué fabricar."],"list":[50,107,510,161],
          "rows":[{"index":0,"text":"Daga","rect":[50,107,510,125],"chosen":false},
                  {"index":1,"text":"Hacha","rect":[50,125,510,143],"chosen":true}],"icon":5,
          "fields":[{"label":"Cantidad","rect":[190,530,510,551],"shown":"2_","focused":true}],
          "buttons":[{"label":"Fabricar","rect":[50,560,162,584],"press":"dialog:button:0"},
                     {"label":"Cerrar","rect":[166,560,278,584],"press":"dialog:close"}]}])w",
     "Elegí qué fabricar.", "Daga", 0, 0, "dialog:row:0"},
    {"dialog button", "", "Hacha", "Fabricar", 0, 0, "dialog:button:0"},
    {"form",
     R"w([{"kind":"form","frame":{"client":[100,100,400,300],"caption":"Carpintería","bar":18},"images":[],"labels":[],
          "plain":[{"text":"Recetas","x":110,"y":110,"size":11,"color":0,"align":"left","bold":false}],"boxes":[],"title":[],
          "list":{"rect":[110,130,300,200],"flat":false,"back":0,"selected":660586,
                  "rows":[{"index":0,"rect":[110,130,300,148],"chosen":true,
                           "text":{"text":"Silla","x":113,"y":132,"size":11,"color":16777215,"align":"left","bold":false}}]},
          "texts":[],"fields":[{"box":{"Area":[310,130,380,150],"Bare":false,"Size":11,"Color":"","Windows":true,"Align":"",
                                        "Flat":false,"Bold":false,"Back":"","Digits":true,
                                        "Minus":{"Area":[310,155,330,175],"Label":"-","Hover":"","Down":"","Picture":""},
                                        "Plus":{"Area":[360,155,380,175],"Label":"+","Hover":"","Down":"","Picture":""}},
                                "shown":"1_","focused":true,"label":null}],
          "chosen":[{"fill":{"rect":[310,200,350,240],"color":0}},{"icon":{"graphic":9,"x":314,"y":204}}],
          "buttons":[{"kind":"windows","control":{"Area":[110,260,200,284],"Label":"","Hover":"","Down":"","Picture":""},
                      "label":"Construir","bold":false,"size":0,"press":"dialog:button:0"}],
          "close":{"kind":"windows","control":{"Area":[380,80,398,96],"Label":"X","Hover":"","Down":"","Picture":""},
                   "label":"X","bold":false,"size":0,"press":"dialog:close"},"dismiss":[]}])w",
     "Carpintería", "+", 0, 0, "dialog:step:0:1"},
    {"form button", "", "Silla", "Construir", 0, 0, "dialog:button:0"},
    {"worldmap",
     R"w([{"kind":"worldmap","background":"ui/mapa.png","origin":[100,50],"area":[120,70,520,470],
          "labels":[{"Text":"Mapa del mundo","X":300,"Y":55,"Size":13,"Color":"yellow","Align":"center","When":"","Bold":false}],
          "buttons":[{"Area":[500,55,520,70],"Picture":"ui/x.png","Hover":"","Down":"","press":"worldmap:close"}]}])w",
     "Mapa del mundo", "", 300, 300, "worldmap:pick"},
    {"worldmap close", "", "Mapa del mundo", "", 505, 60, "worldmap:close"},
    // A frame drawn around boxes, under its own label, takes none of their clicks.
    {"optionsBase framed",
     R"w([{"kind":"optionsBase","form":[197,197,603,403],"origin":[200,200],"pictured":false,"background":"","items":[
          {"Kind":"label","Text":"Ajustes","Area":[10,4,150,20],"rect":[210,204,350,220],"on":true,"ticked":false,"level":0,"percent":""},
          {"Kind":"frame","Text":"Sonido","Area":[6,24,220,100],"rect":[206,224,420,300],"on":true,"ticked":false,"level":0,"percent":""},
          {"Kind":"check","Text":"Música","Area":[16,40,150,58],"rect":[216,240,350,258],"on":true,"ticked":true,"level":0,"percent":""},
          {"Kind":"check","Text":"Sonidos","Area":[16,64,150,82],"rect":[216,264,350,282],"on":true,"ticked":false,"level":0,"percent":""}]}])w",
     "Sonido", "Sonidos", 0, 0, "options:item:3"},
    {"optionsBase framed box", "", "Música", "", 222, 249, "options:item:2"},
};

TEST(KitWindows, EachKindShowsItsRecordAndPressesItsAction) {
  std::string window;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // window lives outside the loop so that it carries over: sheet combo, with no record of its
    // own, is run on the JSON of sheet.
    if (!c.window.empty()) window = c.window;
    // A new screen for each case keeps an open list or a focus of one case from changing the next.
    KitScreen kit(KitLayout(), "");
    ready(kit.Next(), window);
    kit.Settle();
    EXPECT_TRUE(kit.Shows(c.shows));
    const auto got = c.click.empty() ? kit.ClickAt(c.x, c.y) : kit.ClickText(c.click);
    // The lists must be equal, so a second press from the same click fails too. The framed cases
    // rest on this: the frame's area holds both checks, and it must neither take their click nor
    // add to it.
    EXPECT_EQ(got, std::vector<std::string>{c.press});
    EXPECT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  }
}

TEST(KitWindows, WheelsOverListsPressTheirScroll) {
  struct Wheel {
    std::string window;
    double x, y;
    std::string prefix;
  };
  // Entries 0 and 21 are the shop and the dialog, where 0, 0 means that the point is looked up by
  // text. Entry 2 is the trade, with a point 5 in from the corner of its goods at 110, 150.
  const Wheel wheels[] = {
      {kCases[0].window, 0, 0, "shop:scroll"},
      {kCases[2].window, 110 + 5, 150 + 5, "shop:scroll"},
      {kCases[21].window, 0, 0, "dialog:scroll"},
  };
  for (const Wheel& w : wheels) {
    SCOPED_TRACE(w.prefix);
    KitScreen kit(KitLayout(), "");
    ready(kit.Next(), w.window);
    kit.Settle();
    dm::Vector2 at{w.x, w.y};
    // Only x tells whether a point was given, so a real point at x 0 cannot be listed. The prefix
    // then picks the row text to aim at.
    if (w.x == 0) at = *kit.Where(w.prefix == "shop:scroll" ? "Poción roja" : "Daga");
    // Both turns go in before a single Frame, which must report both: up gives -1 and down gives
    // 1. The order of the two presses is not checked.
    kit.Wheel(at.X, at.Y, 1);
    kit.Wheel(at.X, at.Y, -1);
    const auto got = kit.Frame().Presses;
    EXPECT_TRUE(has(got, w.prefix + ":-1"));
    EXPECT_TRUE(has(got, w.prefix + ":1"));
  }
}

TEST(KitWindows, TheSliderThumbPressesWhenTheButtonGoesDown) {
  KitScreen kit(KitLayout(), "");
  ready(kit.Next(), kCases[14].window);
  kit.Settle();
  // Track 227..393 at level 0.5: the thumb lies at 227 + round(0.5 * 149) = 302.
  kit.Next().GUI = {{.Kind = 1, .Pos = {310, 258}}, {.Kind = 2, .Pos = {310, 258}}};
  // The 149 is the track's 166 less 17 for the thumb, which so covers 302 to 319, and x = 310
  // falls on it. The press is expected from the very frame that gets the events, not from a later
  // one.
  EXPECT_EQ(kit.Frame().Presses, std::vector<std::string>{"options:slider:1:thumb"});
}

TEST(KitWindows, NoWindowDrawsNothingAndABrokenListIsLeftOut) {
  // In turn: no text, JSON that ends early, an object where a list belongs, and a list with an
  // unknown kind and a kind that is not a string.
  for (const std::string window : {"", "[", "{\"kind\":\"shop\"}", R"w([{"kind":"nonesuch"},{"kind":7}])w"}) {
    SCOPED_TRACE(window);
    KitScreen kit(KitLayout(), "");
    ready(kit.Next(), window);
    kit.Settle();
    EXPECT_TRUE(kit.Reports.empty()) << kit.Reports.front();
    // In the sign and creatures cases a click at 5, 5 closes the window, so an empty list here
    // tells that no such window is open.
    EXPECT_EQ(kit.ClickAt(5, 5), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tarvik::clientscript

namespace tarvik::clientscript {
namespace {

// Each window kind once, from the first case of its kind.
std::vector<std::string> eachKind() {
  std::vector<std::string> kinds, windows;
  for (const Case& c : kCases) {
    // The first match is the window's own kind, because each record opens with it; the kinds of a
    // sheet's fields or a form's buttons come further on. Cases that borrow the window before them
    // have no match and are passed over.
    const size_t at = c.window.find(R"("kind":")");
    if (at == std::string::npos) continue;
    // The marker is 8 characters long, so the search for the closing quote starts at the value.
    // The piece kept still has the marker in front, which does not matter as it is only compared
    // with pieces cut the same way. Cutting at the quote keeps skills and skillsBase apart.
    std::string kind = c.window.substr(at, c.window.find('"', at + 8) - at);
    if (std::ranges::find(kinds, kind) != kinds.end()) continue;
    kinds.push_back(std::move(kind));
    windows.push_back(c.window);
  }
  return windows;
}

// Opening and closing every window kind, all at once and one after another, while the clock and a
// label that the panel draws change under them: each component's bindings and subscriptions end
// with it, and a part that stays the same adds nothing, so once the first rounds have filled the
// caches neither the engine's heap nor what the tree keeps for it grows.
TEST(KitWindows, OpeningAndClosingEveryWindowKeepsTheHeapsFlat) {
  KitScreen kit(KitLayout(), "");
  // Creates the Panel that show then changes in place; without it show would dereference an empty
  // optional.
  ready(kit.Next(), "");
  const std::vector<std::string> kinds = eachKind();
  // A new kind in kCases needs this number raised, and a kind lost from the table is noticed here.
  ASSERT_EQ(kinds.size(), 15u);
  std::string all;
  // Each record is a list of its own, so its outer brackets are cut off and the entries joined
  // with commas into one list that opens all the windows together.
  for (const std::string& window : kinds)
    all += (all.empty() ? "[" : ",") + window.substr(1, window.size() - 2);
  all += "]";
  int frame = 0;
  // Runs one frame and returns how much was drawn. The clock takes four values and gold three, so
  // the panel changes at each frame but repeats after 12, which bounds what a cache can gather.
  // With changing false both stay at 0.
  auto show = [&](const std::string& window, bool changing = true) {
    exchange::Panel& panel = *kit.Next().View.Panel;
    panel.Window = window;
    panel.Clock = "ui/clock" + std::to_string(changing ? frame % 4 : 0) + ".png";
    panel.Placeholders["gold"] = std::to_string(changing ? frame % 3 : 0);
    ++frame;
    kit.Frame();
    return kit.Drawn().size();
  };
  // The kit draws a change in the frame after the one that brought it; a few frames more let a
  // render that yields half-way end too, and each round ends on the same panel.
  auto settle = [&](const std::string& window, bool changing = true) {
    size_t drawn = 0;
    for (int i = 0; i < 3; ++i) drawn = show(window, changing);
    return drawn;
  };
  // One round is 24 frames: three with everything open, three closed, one for each of the 15 kinds
  // and three to close again.
  auto round = [&] {
    // Without this comparison a kit that drew no windows at all would pass, as it would leave
    // nothing behind either.
    const size_t open = settle(all), closed = settle("");
    EXPECT_GT(open, closed + 200) << "every window is drawn";
    // One frame each, so the next window already arrives in the frame that draws the last one, and
    // parts are replaced without a pause between them.
    for (const std::string& window : kinds) show(window);
    // Closing with changing false puts the clock and gold back to 0, so the heaps are measured
    // over the same panel after each round.
    settle("", false);
  };
  // These rounds fill the caches before the first measurement; otherwise their growth would count
  // against the limits.
  for (int i = 0; i < 2; ++i) round();
  std::vector<int64_t> objects{kit.HeapObjects()}, bytes{kit.Heap()}, host{kit.HostHeap()};
  // KIT_SOAK_FRAMES=100000 makes this a long run of about that many frames.
  const char* soak = std::getenv("KIT_SOAK_FRAMES");
  // frame has so far counted the two rounds above, so this gives 48 / 2 = 24. Worked out after the
  // loop below it would be too large.
  const int framesPerRound = frame / 2;
  // At least 12 rounds are run, even when the variable is unset, small or no number, for which
  // atoi gives 0. By then one object left behind in each round adds up to 12, over the limit of 8.
  // A value of 100000 gives 100000 / 24 = 4166 rounds.
  const int rounds = std::max(12, soak ? std::atoi(soak) / framesPerRound : 0);
  for (int i = 0; i < rounds; ++i) {
    round();
    // The heaps are read after each round and judged by their highest value, so a peak counts even
    // if they shrink again before the end.
    objects.push_back(kit.HeapObjects());
    bytes.push_back(kit.Heap());
    host.push_back(kit.HostHeap());
  }
  // Checked ahead of the limits, since a script that stopped with an error could leave the heaps
  // flat for the wrong reason.
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  if (soak) {
    printf("%d frames: %lld objects, %lld bytes and %lld host bytes at first, at most %lld, %lld and %lld\n",
           frame, static_cast<long long>(objects.front()), static_cast<long long>(bytes.front()),
           static_cast<long long>(host.front()), static_cast<long long>(std::ranges::max(objects)),
           static_cast<long long>(std::ranges::max(bytes)), static_cast<long long>(std::ranges::max(host)));
  }
  // The engine's bytes also move with the slots of its tables of weak values, which grow and
  // shrink as the collector finds them, by up to some hundreds of KB; its objects do not. What a
  // single change of a drawn panel part left behind passed these within a round or two.
  EXPECT_LE(std::ranges::max(objects) - objects.front(), 8) << ::testing::PrintToString(objects);
  EXPECT_LE(std::ranges::max(bytes) - bytes.front(), 512 * 1024) << ::testing::PrintToString(bytes);
  // Over 12 rounds of 24 frames, 1024 bytes come to less than 4 a frame, so even a small record
  // kept for each frame goes over the limit.
  EXPECT_LE(std::ranges::max(host) - host.front(), 1024) << ::testing::PrintToString(host);
}

}  // namespace
}  // namespace tarvik::clientscript
