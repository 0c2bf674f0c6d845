/*
 * Builds sample server windows from a fixed table and answers presses in them. WindowOf turns a
 * word or number into a table index and build fills a window from that row; Pressed works only on
 * the window handed to it, so the caller keeps the open one.
 */
#include "sample/standin/windows.h"

#include <array>

#include <fmt/format.h>

namespace tarvik::standin {

using namespace protocol;

namespace {

struct WindowRow {
  std::string_view Word;
  std::string_view Title;
  std::string_view Line;
  bool Rows;    // a list to choose from
  bool Fields;  // something to type
};

// Kinds 1 to 7, in the order the client numbers them.
constexpr std::array<WindowRow, 7> kWindows = {{
    {"craft", "Herrería", "Elige qué forjar y cuántos.", true, true},
    {"trade", "Comercio: Ana", "Ofrece objetos para cambiar.", true, true},
    {"guild", "Clan: Los del Bosque", "Miembros del clan.", true, false},
    {"forum", "Foro: Ferrow", "Mensajes del foro de la plaza.", true, true},
    {"stats", "Estadísticas", "Tus números hasta ahora.", false, false},
    {"gm", "Consejo: peticiones", "Peticiones de ayuda abiertas.", true, false},
    {"text", "Bienvenida", "Ferrow es un pueblo tranquilo entre el bosque y el mar.", false, false},
}};

// The kind sent is the index plus one, so the order of kWindows is part of the protocol: "guild"
// and "3" both reach index 2 and give kind 3.
Window build(size_t index) {
  const WindowRow& row = kWindows[index];
  Window window{
      .Kind = uint8_t(index + 1), .Title = std::string(row.Title), .Lines = {std::string(row.Line)}};
  if (row.Rows) {
    window.Rows = {{.Key = 10, .Text = "Espada corta", .Icon = 0},
                   {.Key = 20, .Text = "Escudo de madera", .Icon = 0},
                   {.Key = 30, .Text = "Casco de hierro", .Icon = 0}};
  }
  if (row.Fields) window.Inputs = {{.Label = "Cantidad", .Value = "1", .Max = 99}};
  // The client draws its own close button under the server's, and closing tells the server.
  if (row.Rows) window.Buttons = {"Aceptar"};
  return window;
}

}  // namespace

std::optional<Window> WindowOf(std::string_view kind) {
  for (size_t i = 0; i < kWindows.size(); ++i) {
    if (kind == kWindows[i].Word || kind == std::to_string(i + 1)) return build(i);
  }
  return std::nullopt;
}

// The kind must match, so a late press meant for another window gets no answer. Windows without
// rows have no buttons, and every press in them gives none. The copy keeps earlier lines, so
// passing each answer back in adds one line per press.
std::optional<Window> Pressed(const Window& open, const WindowAction& action) {
  if (action.Kind != open.Kind || action.Button >= open.Buttons.size()) return std::nullopt;
  Window again = open;
  again.Lines.push_back(fmt::format("Pulsaste «{}» sobre la fila {} con «{}».", open.Buttons[action.Button],
                                    action.Row, fmt::join(action.Values, ", ")));
  return again;
}

}  // namespace tarvik::standin
