#include "sample/layout.h"

#include <fmt/format.h>

#include <string>

namespace tarvik::sample {
namespace {

// The panel that the picture ui/panel.png frames: an 800 by 600 screen, the view at (4, 136).
constexpr std::string_view kPanel = R"toml(screen = { width = 800, height = 600 }
view = { x = 4, y = 136 }
images = [{ path = "ui/panel.png", x = 0, y = 0 }]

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

[[bars]]
gauge = "stamina"
x = 569
y = 411
width = 88
height = 7
color = "#e8b838"

[[bars]]
gauge = "mana"
x = 569
y = 434
width = 88
height = 7
color = "#4fa0d8"

[[bars]]
gauge = "health"
x = 569
y = 457
width = 88
height = 7
color = "#d86048"

[[bars]]
gauge = "hunger"
x = 569
y = 480
width = 88
height = 7
color = "#7cba4a"

[[bars]]
gauge = "thirst"
x = 569
y = 503
width = 88
height = 7
color = "#2d6aa8"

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

[[buttons]]
area = [687, 454, 777, 472]
action = "options"

[[buttons]]
area = [569, 24, 759, 40]
action = "skills"

[[buttons]]
area = [687, 478, 777, 496]
action = "world_map"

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
markers = { self = "#f4f1e8", creature = "#d86048", citizen = "#4fa0d8", criminal = "#a8383a" }

[clock]
path = "ui/clock/{hour}.png"
x = 758
y = 94

[world_map]
x = 184
y = 84
background = "ui/world/{map}.png"
area = [200, 100, 600, 500]
close = { area = [584, 88, 604, 108] }

[rain]
sheet = "ui/rain.png"
width = 128
height = 128
frames = 4
columns = 4
frame_ms = 90

[shop]
images = [{ path = "ui/shop.png", x = 160, y = 100 }]
goods = { x = 180, y = 160, columns = 5, rows = 6, slot = 40 }
mine = { x = 412, y = 160, columns = 5, rows = 6, slot = 40 }
close = { area = [612, 104, 636, 124], label = "X" }

[amount]
images = [{ path = "ui/amount.png", x = 290, y = 245 }]
amount = { area = [320, 285, 480, 309] }
ok = { area = [400, 320, 480, 340], label = "Aceptar" }
close = { area = [486, 249, 506, 269], label = "X" }

[[windows]]
kind = "craft"
title = "Herrería"
x = 240
y = 180
width = 320
height = 240
images = [{ path = "ui/window.png", x = 240, y = 180 }]

[[windows]]
kind = "craft"
x = 240
y = 180
width = 320
height = 240
images = [{ path = "ui/window.png", x = 240, y = 180 }]

[[sheets]]
name = "ayuda"
x = 200
y = 140
images = [{ path = "ui/sheet.png", x = 200, y = 140 }]
labels = [{ text = "Ferrow: la plaza está al centro; el bosque, al este; la costa, al sur.", x = 220, y = 170, size = 11, color = "white" }]
close = { area = [576, 144, 596, 164], label = "X" }

[options]
width = 360
height = 420
background = "ui/options.png"
items = [
  { kind = "check", text = "Música", area = [30, 40, 200, 58], pref = "music" },
  { kind = "check", text = "Sonidos", area = [30, 64, 200, 82], pref = "sound" },
  { kind = "button", text = "Cerrar", area = [130, 370, 230, 396], action = "close" },
]
)toml";

constexpr std::string_view kKeys = R"toml(walk = "latest"

[actions]
walk_north = ["ArrowUp"]
walk_east = ["ArrowRight"]
walk_south = ["ArrowDown"]
walk_west = ["ArrowLeft"]
attack = ["ControlLeft"]
pick_up = ["KeyA"]
use = ["KeyU"]
equip = ["KeyE"]
drop = ["KeyT"]
combat_mode = ["KeyC"]
world_map = ["KeyM"]
options = ["F5"]

[lines]
"/meditar" = ["F6"]

[sheets]
ayuda = ["F1"]
)toml";

}  // namespace

void PutLayout(Output& out, const std::vector<SampleMap>& maps) {
  std::string layout(kPanel);
  // One button per map on the world map, to look at the others.
  for (const SampleMap& m : maps)
    layout += fmt::format("\n[[world_map.maps]]\nmap = {}\narea = [{}, 506, {}, 526]\n", m.Number,
                          200 + (m.Number - 1) * 134, 320 + (m.Number - 1) * 134);
  out.Put("ui/layout.toml", layout);
  out.Put("ui/keys.toml", std::string(kKeys));
}

}  // namespace tarvik::sample
