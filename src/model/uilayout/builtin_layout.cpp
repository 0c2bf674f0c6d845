// The classic client's interface on an 800 x 600 screen, without pictures: what a base without
// its own ui/layout.toml shows.
#include "model/uilayout/layout.h"

namespace tarvik::uilayout {

// The raw string needs its own delimiter: texts such as "(Vacío)" contain a closing parenthesis
// followed by a quote, which would end a plain raw string. In TOML, `screen` and `view` must stay
// above the first table header, or they would become keys of that table. Positions depend on each
// other, so move them together: the console's 7 lines of 14 run from y 4 to 102, above chat_y 112,
// and the 12 spell lines of 15 run from 124 to 304, above the buttons at 318. Names in braces must
// be in kPlaceholders, and a label's `when` in kWhens.
const std::string_view kBuiltinLayoutText = R"toml(
screen = { width = 800, height = 600 }
view = { x = 4, y = 136 }

[console]
x = 6
y = 4
lines = 7
line_height = 14
width = 88
chat_y = 112

[inventory]
x = 586
y = 156
columns = 5
rows = 4
slot = 32
item_name = { text = "{item}", x = 664, y = 326, size = 11, color = "white", align = "center" }

[[bars]]
gauge = "stamina"
x = 570
y = 412
width = 86
height = 5
color = "#c8be28"

[[bars]]
gauge = "mana"
x = 570
y = 435
width = 86
height = 5
color = "#28aadc"

[[bars]]
gauge = "health"
x = 571
y = 456
width = 86
height = 5
color = "#c81e1e"

[[bars]]
gauge = "hunger"
x = 570
y = 479
width = 86
height = 5
color = "#32aa32"

[[bars]]
gauge = "thirst"
x = 570
y = 501
width = 86
height = 5
color = "#3c5adc"

[[labels]]
text = "{name}"
x = 664
y = 8
size = 13
color = "white"
align = "center"

[[labels]]
text = "Nivel {level}   Exp {exp}/{next_level}"
x = 664
y = 28
size = 11
color = "grey"
align = "center"

[[labels]]
text = "Fuerza {strength}  Agilidad {agility}"
x = 664
y = 42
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
text = "MODO COMBATE"
x = 664
y = 58
size = 11
color = "red"
align = "center"
when = "combat"

[[labels]]
text = "{map_name} ({map},{x},{y})"
x = 668
y = 550
size = 11
color = "white"
align = "center"

[[buttons]]
area = [687, 454, 777, 472]
action = "options"

[[buttons]]
area = [687, 502, 777, 520]
action = "line:clanes"

[[buttons]]
area = [687, 478, 777, 496]
action = "line:estadisticas"

[[buttons]]
area = [569, 24, 759, 40]
action = "skills"

[[buttons]]
area = [699, 386, 789, 408]
action = "drop_gold"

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
  { label = "↑", x = 703, y = 318, width = 26, action = "up" },
  { label = "↓", x = 733, y = 318, width = 26, action = "down" },
]

[create]
images = [{ path = "ui/bosquefinal.jpg", x = 0, y = 0 }]
panels = [[40, 20, 410, 575], [430, 20, 760, 575]]
labels = [
  { text = "Crear personaje", x = 225, y = 28, size = 20, color = "yellow", align = "center" },
  { text = "Nombre", x = 60, y = 64, size = 13, color = "grey" },
]
name = { area = [180, 60, 390, 84] }
class = { label = "Clase", label_x = 60, x = 180, y = 140, width = 210 }
race = { label = "Raza", label_x = 60, x = 180, y = 172, width = 210 }
gender = { label = "Género", label_x = 60, x = 180, y = 204, width = 210 }
home = { label = "Hogar", label_x = 60, x = 180, y = 236, width = 210 }
roll = { area = [180, 280, 390, 304], label = "Tirar dados" }
attributes = { x = 120, value_x = 320, y = 320, line_height = 20, note = { x = 225, y = 425 } }
skills = { x = 460, value_x = 695, minus_x = 660, plus_x = 710, y = 60, line_height = 22, free = { x = 595, y = 30 } }
create = { area = [250, 530, 400, 554], label = "Crear" }
back = { area = [60, 530, 210, 554], label = "Volver" }
message = { x = 225, y = 460 }
message_width = 48
)toml";

}  // namespace tarvik::uilayout
