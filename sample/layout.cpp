/*
 * Writes the two text files that say where the interface's parts stand and which keys do what.
 * PutLayout starts from the fixed text in kPanel and appends what is counted or computed: gauges,
 * skills window, crafting windows, rain, and the world map's buttons and names; the keys go out as
 * they are. Each appended piece opens with a line break and its own table header, so the pieces
 * can follow one another. The coordinates repeat the positions of the pictures drawn in
 * sample/interface.cpp, and the two must be changed together.
 */
#include "sample/layout.h"

#include <fmt/format.h>

#include <string>

namespace tarvik::sample {
namespace {

// The panel that the picture ui/panel.png frames: an 800 by 600 screen, the view at (4, 136).
constexpr std::string_view kPanel = R"toml(screen = { width = 800, height = 600 }
view = { x = 4, y = 136 }
images = [
  { path = "ui/panel.png", x = 0, y = 0 },
  { path = "ui/slots.png", x = 584, y = 154, when = "inventory" },
]

[console]
x = 8
y = 8
lines = 7
line_height = 15
width = 88
chat_y = 112

[inventory]
x = 586
y = 156
columns = 5
rows = 4
slot = 32
item_name = { text = "{item}", x = 666, y = 296, size = 11, color = "white", align = "center" }

[[labels]]
text = "{name}"
x = 666
y = 12
size = 13
color = "white"
align = "center"

[[labels]]
text = "Nivel {level}   Exp {exp}/{next_level}"
x = 666
y = 30
size = 11
color = "grey"
align = "center"

[[labels]]
text = "{gold}"
x = 722
y = 390
size = 11
color = "yellow"

[[labels]]
text = "{map_name} ({map},{x},{y})"
x = 668
y = 546
size = 11
color = "white"
align = "center"

[[labels]]
text = "Opciones"
x = 617
y = 570
size = 11
color = "white"
align = "center"

[[labels]]
text = "Mapa"
x = 725
y = 570
size = 11
color = "white"
align = "center"

[[buttons]]
area = [572, 568, 662, 586]
action = "options"

[[buttons]]
area = [569, 24, 759, 40]
action = "skills"

[[buttons]]
area = [680, 568, 770, 586]
action = "map"

[tabs]
inventory = [563, 91, 661, 110]
spells = [667, 91, 767, 110]

[spells]
area = [565, 116, 765, 368]
x = 569
y = 124
width = 192
lines = 12
line_height = 15
empty = "(Vacío)"
buttons = [
  { label = "Lanzar", x = 571, y = 318, width = 70, action = "cast" },
  { label = "Info", x = 647, y = 318, width = 50, action = "info" },
]

[minimap]
area = [666, 420, 766, 520]
picture = "ui/minimap/{map}.png"
follow = false
marker = "#f4f1e8"
markers = { self = "ui/minimap/self.png", creature = "ui/minimap/creature.png", citizen = "ui/minimap/citizen.png", criminal = "ui/minimap/criminal.png" }

[clock]
path = "ui/clock/%d.png"
x = 758
y = 94

[world_map]
x = 184
y = 84
background = "ui/worldmap.png"
picture = "ui/world/{map}.png"
area = [16, 16, 416, 416]
marker = { side = 9, color = "red", border = "white" }
here = { text = "Estás acá", dx = 13, dy = -3, size = 11, color = "white", flip_x = 300, flipped = "Estás acá", flipped_dx = -64 }
close = { area = [408, 424, 428, 444], picture = "ui/close.png" }

[shop]
images = [{ path = "ui/shop.png", x = 160, y = 100 }]
goods = { x = 180, y = 160, columns = 5, rows = 6, slot = 40 }
mine = { x = 412, y = 160, columns = 5, rows = 6, slot = 40 }
labels = [
  { text = "Mercader", x = 400, y = 114, size = 16, color = "yellow", align = "center" },
  { text = "En venta", x = 180, y = 142, size = 11, color = "grey" },
  { text = "Lo tuyo", x = 412, y = 142, size = 11, color = "grey" },
  { text = "{item}", x = 180, y = 446, size = 13, color = "white" },
  { text = "Precio: {price}", x = 412, y = 446, size = 13, color = "yellow" },
]
take = { area = [180, 410, 260, 430], label = "Comprar" }
give = { area = [412, 410, 492, 430], label = "Vender" }
amount = { area = [300, 410, 380, 430] }
close = { area = [612, 104, 636, 124], label = "X" }

[amount]
images = [{ path = "ui/amount.png", x = 290, y = 245 }]
amount = { area = [320, 285, 480, 309] }
name = { text = "{item}", x = 400, y = 262, size = 11, color = "white", align = "center" }
ok = { area = [400, 320, 480, 340], label = "Aceptar" }
all = { area = [310, 320, 390, 340], label = "Todo" }
close = { area = [486, 249, 506, 269], label = "X" }

[create]
images = [{ path = "ui/create.png", x = 0, y = 0 }]
panels = [[24, 24, 404, 576], [420, 24, 776, 576]]
labels = [
  { text = "Un nuevo vecino de Ferrow", x = 214, y = 36, size = 20, color = "yellow", align = "center" },
  { text = "Nombre", x = 48, y = 80, size = 13, color = "grey" },
]
name = { area = [160, 76, 384, 100] }
class = { label = "Clase", label_x = 48, x = 160, y = 150, width = 224 }
race = { label = "Raza", label_x = 48, x = 160, y = 182, width = 224 }
gender = { label = "Género", label_x = 48, x = 160, y = 214, width = 224 }
home = { label = "Hogar", label_x = 48, x = 160, y = 246, width = 224 }
roll = { area = [160, 288, 384, 312], label = "Tirar dados" }
attributes = { x = 80, value_x = 320, y = 336, line_height = 22, color = "white", note = { x = 214, y = 452 } }
skills = { x = 440, value_x = 700, minus_x = 668, plus_x = 720, y = 64, line_height = 24, free = { x = 598, y = 40 }, free_label = "Libres: ", color = "white" }
create = { area = [240, 536, 384, 560], label = "Crear" }
back = { area = [48, 536, 192, 560], label = "Volver" }
message = { x = 214, y = 488 }
message_width = 44
preview = { x = 598, y = 470 }

[connect]
greeting = "Ferrow te espera."
servers = [{ name = "Ferrow (local)", address = "127.0.0.1:7666" }]

[numbers]
thousands = "."
decimal = ","

[[sheets]]
name = "ayuda"
x = 200
y = 140
images = [{ path = "ui/sheet.png", x = 0, y = 0 }]
labels = [
  { text = "Ayuda", x = 200, y = 14, size = 16, color = "yellow", align = "center" },
  { text = "Ferrow: la plaza está al centro; el bosque, al este; la costa, al sur.", x = 20, y = 48, size = 11, color = "white" },
  { text = "Teclas", x = 20, y = 80, size = 13, color = "yellow" },
  { text = "Flechas: caminar · Ctrl: atacar · C: modo de combate", x = 20, y = 102, size = 11, color = "white" },
  { text = "A: agarrar · U: usar · E: equipar · T: tirar", x = 20, y = 120, size = 11, color = "white" },
  { text = "M: mapa del mundo · F5: opciones · F6: meditar", x = 20, y = 138, size = 11, color = "white" },
  { text = "Enter: hablar · F1: esta ayuda · Esc: cerrar o salir", x = 20, y = 156, size = 11, color = "white" },
  { text = "Con el ratón", x = 20, y = 188, size = 13, color = "yellow" },
  { text = "Clic: mirar · Doble clic: interactuar", x = 20, y = 210, size = 11, color = "white" },
  { text = "Clic en el inventario: elegir · Doble clic: usar", x = 20, y = 228, size = 11, color = "white" },
  { text = "¿Perdido? El cartel de la plaza te orienta.", x = 20, y = 270, size = 11, color = "grey" },
]
close = { area = [376, 4, 396, 24], label = "X" }

[options]
width = 360
height = 420
background = "ui/options.png"
items = [
  { kind = "label", text = "Opciones", area = [30, 14, 330, 34], size = 14, align = "center" },
  { kind = "frame", text = "Sonido", area = [20, 44, 340, 190] },
  { kind = "check", text = "Música", area = [34, 62, 200, 80], pref = "music" },
  { kind = "label", text = "Volumen de la música", area = [34, 86, 330, 102] },
  { kind = "slider", area = [34, 104, 326, 120], pref = "music_volume" },
  { kind = "check", text = "Sonidos", area = [34, 128, 200, 146], pref = "sound" },
  { kind = "label", text = "Volumen de los sonidos", area = [34, 150, 330, 166] },
  { kind = "slider", area = [34, 166, 326, 182], pref = "sound_volume" },
  { kind = "frame", text = "Juego", area = [20, 202, 340, 300] },
  { kind = "check", text = "Pantalla completa", area = [34, 220, 240, 238], pref = "fullscreen" },
  { kind = "check", text = "Nombres sobre los personajes", area = [34, 244, 300, 262], pref = "names" },
  { kind = "check", text = "Consejos al entrar", area = [34, 268, 240, 286], pref = "tips" },
  { kind = "button", text = "Cerrar", area = [130, 370, 230, 396], action = "close" },
]
)toml";

// The sheet key ayuda must be the name of a sheet in the layout, here the one in kPanel. That
// sheet also spells these bindings out for the player as fixed text, so a key changed here must be
// changed there too. An entry under lines ties a key to a line of text, here /meditar to F6.
constexpr std::string_view kKeys = R"toml(walk = "latest"

[actions]
walk_north = ["ArrowUp"]
walk_east = ["ArrowRight"]
walk_south = ["ArrowDown"]
walk_west = ["ArrowLeft"]
attack = ["ControlLeft"]
pick_up = ["A"]
use = ["U"]
equip = ["E"]
drop = ["T"]
combat_mode = ["C"]
world_map = ["M"]
options = ["F5"]

[lines]
"/meditar" = ["F6"]

[sheets]
ayuda = ["F1"]
)toml";

// The five gauges under the inventory, one row each.
struct BarRow {
  std::string_view Gauge;
  std::string_view Color;
};
// The place in this list sets the row: stamina at y 411, mana at 434, health at 457, hunger at 480
// and thirst at 503. Panel() draws just five wells for them, so a sixth gauge needs a well there
// too.
constexpr BarRow kBars[] = {{"stamina", "#e8b838"},
                            {"mana", "#4fa0d8"},
                            {"health", "#d86048"},
                            {"hunger", "#7cba4a"},
                            {"thirst", "#2d6aa8"}};

// Crafting windows, picked by title: the forge's stands left of the centre, any other in it.
struct CraftWindow {
  std::string_view Title;  // empty: any crafting window
  // The window's top-left corner on the 800 by 600 screen. A 320 by 240 window is centred at 240
  // and 180: (800 - 320) / 2 and (600 - 240) / 2.
  int X, Y;
};
constexpr CraftWindow kCraftWindows[] = {{"Herrería", 120, 180}, {"", 240, 180}};

// Builds one [[windows]] table per entry of kCraftWindows, alike but for the title and the corner.
std::string CraftSection() {
  std::string t;
  // A window's pieces stand relative to its corner.
  for (const CraftWindow& w : kCraftWindows) {
    t += "\n[[windows]]\nkind = \"craft\"\n";
    // For an empty title the key is left out, not written as an empty string.
    if (!w.Title.empty()) t += fmt::format("title = \"{}\"\n", w.Title);
    // Doubled braces are how fmt writes a single one, so only x and y are filled in. Width and
    // height are those of ui/window.png, and the areas are laid out within them: the rows' area is
    // 90 high and holds five rows of 18.
    t += fmt::format(
        "x = {}\ny = {}\nwidth = 320\nheight = 240\nimages = [{{ path = \"ui/window.png\", x = 0, y = 0 }}]\n"
        "title_at = {{ x = 160, y = 10, size = 14, color = \"yellow\", align = \"center\" }}\n"
        "text = {{ area = [16, 34, 304, 66], color = \"white\" }}\n"
        "rows = {{ area = [16, 70, 304, 160], row_height = 18 }}\n"
        "fields = {{ area = [16, 166, 304, 190], label_width = 90, color = \"white\" }}\n"
        "button_row = [16, 204, 304, 226]\nbutton_width = 96\n"
        "close = {{ area = [296, 4, 316, 24], label = \"X\" }}\n",
        w.X, w.Y);
  }
  return t;
}

// The skills window: the picture ui/skills.png at (230, 80), one row per skill.
std::string SkillsSection(size_t skills) {
  // The corner centres the 340 by 440 picture: (800 - 340) / 2 = 230 and (600 - 440) / 2 = 80.
  // kFirst is the top of the first row, counted from the screen's edge and not the window's.
  constexpr int kX = 230, kY = 80, kFirst = 138, kLine = 24;
  // Positions here are on the screen, unlike those in a crafting window, so each is kX or kY plus
  // its place in the picture. The accept button comes to [430, 484, 530, 508] and the close button
  // to [544, 86, 564, 106]. The text stops inside the places array, which the rows below fill.
  std::string t = fmt::format(
      "\n[skills]\nimages = [{{ path = \"ui/skills.png\", x = {}, y = {} }}]\n"
      "labels = [{{ text = \"Habilidades\", x = {}, y = {}, size = 16, color = \"yellow\", align = "
      "\"center\" }}]\n"
      "free = {{ x = {}, y = {} }}\nfree_label = \"Puntos libres: \"\ncolor = \"white\"\n"
      "buttons = {{ minus = \"ui/minus.png\", plus = \"ui/plus.png\" }}\n"
      "accept = {{ area = [{}, {}, {}, {}], label = \"Aceptar\" }}\n"
      "close = {{ area = [{}, {}, {}, {}], label = \"X\" }}\nplaces = [\n",
      kX, kY, kX + 170, kY + 14, kX + 24, kY + 36, kX + 200, kY + 404, kX + 300, kY + 428, kX + 314, kY + 6,
      kX + 334, kY + 26);
  for (size_t i = 0; i < skills; ++i) {
    // Row 3, say, stands at 138 + 3 * 24 = 210, with its minus key at [486, 210, 502, 226] and its
    // plus key at [530, 210, 546, 226], 16 square like their pictures. Fourteen rows fit above the
    // accept button at 484; a fifteenth would start at 474 and reach into it.
    const int y = kFirst + int(i) * kLine;
    t += fmt::format(
        "  {{ name = {{ x = {}, y = {} }}, value = {{ x = {}, y = {} }}, minus = [{}, {}, {}, {}], plus = "
        "[{}, "
        "{}, {}, {}] }},\n",
        kX + 24, y, kX + 234, y, kX + 256, y, kX + 272, y + 16, kX + 300, y, kX + 316, y + 16);
  }
  // TOML allows the comma after the last row, and with no skills the array closes empty.
  return t + "]\n";
}

}  // namespace

// The maps must be numbered from 1, as the number sets a map's place in the row of buttons.
void PutLayout(Output& out, const std::vector<SampleMap>& maps, int64_t rainSheet, size_t skills) {
  // kPanel comes first because it opens with keys that belong to no table; after a table header
  // they would be read as part of that table.
  std::string layout(kPanel);
  // Each bar lies one pixel inside its well: Panel() draws the wells 90 by 9 from (568, 410), 23
  // apart, and the bars are 88 by 7 from (569, 411).
  for (size_t i = 0; i < std::size(kBars); ++i)
    layout +=
        fmt::format("\n[[bars]]\ngauge = \"{}\"\nx = 569\ny = {}\nwidth = 88\nheight = 7\ncolor = \"{}\"\n",
                    kBars[i].Gauge, 411 + int(i) * 23, kBars[i].Color);
  layout += SkillsSection(skills);
  layout += CraftSection();
  // Four frames in one row, 128 square and 90 ms each, so the cycle lasts 360 ms.
  layout += fmt::format(
      "\n[rain]\nsheet = {}\nwidth = 128\nheight = 128\nframes = 4\ncolumns = 4\nframe_ms = 90\n", rainSheet);
  // One button per map on the world map, to look at the others, under its picture.
  // Their names are written over the places to click, as labels of the window.
  for (const SampleMap& m : maps)
    layout += fmt::format("\n[[world_map.maps]]\nmap = {}\narea = [{}, 424, {}, 444]\n", m.Number,
                          16 + (m.Number - 1) * 128, 136 + (m.Number - 1) * 128);
  // The names are centred on the buttons: map 2 has its button from x 144 to 264 and its name at
  // 76 + 128 = 204. Three buttons fit before the close button at 408. These tables add to the
  // [world_map] of kPanel, which TOML allows as long as kPanel gives it no maps or labels of its
  // own.
  for (const SampleMap& m : maps)
    layout += fmt::format(
        "\n[[world_map.labels]]\ntext = \"{}\"\nx = {}\ny = 427\nsize = 11\ncolor = \"white\"\nalign = "
        "\"center\"\n",
        m.Server.Info.Name, 76 + (m.Number - 1) * 128);
  out.Put("ui/layout.toml", layout);
  out.Put("ui/keys.toml", std::string(kKeys));
}

}  // namespace tarvik::sample
