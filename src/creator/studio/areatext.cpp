// The reading of a map area as the assistant gets it: the grids are laid out so that a number
// stands under its column and beside its row, whatever the widths of the numbers.
#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "creator/studio/maptools.h"
#include "foundation/text/numbers.h"

namespace tarvik::studio {

namespace {

constexpr int64_t kMaxCells = 100'000;

// The last column or row of a span that starts at a corner from the server, held at the ends of
// the integers rather than wrapping round.
int64_t last(int64_t first, int64_t size) { return text::SatAdd(first, text::SatSub(size, 1)); }

// A grid of w × h cells, cell (column, row) at column + row × w; cells the area lacks are blank.
void grid(std::string& out, const MapArea& a, const std::function<std::string(size_t)>& cell) {
  // The size is the server's word: a grid never lays out more than 100,000 cells.
  const int64_t w = std::clamp<int64_t>(a.W, 0, kMaxCells);
  const int64_t h = w == 0 ? 0 : std::clamp<int64_t>(a.H, 0, kMaxCells / w);
  std::vector<std::string> cells(size_t(w * h));
  size_t width = fmt::format("{}", last(a.X, w)).size();
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = cell(i);
    width = std::max(width, cells[i].size());
  }
  const size_t label = fmt::format("{}", last(a.Y, h)).size();
  out.append(label + 1, ' ');
  for (int64_t c = 0; c < w; ++c) out += fmt::format(" {:>{}}", text::SatAdd(a.X, c), width);
  out += '\n';
  for (int64_t r = 0; r < h; ++r) {
    out += fmt::format("{:>{}}:", text::SatAdd(a.Y, r), label);
    for (int64_t c = 0; c < w; ++c) out += fmt::format(" {:>{}}", cells[size_t(c + r * w)], width);
    out += '\n';
  }
}

std::string layerName(const MapArea& a, size_t index) {
  if (index >= a.Layers.size()) return "";
  const grid::Layer& layer = a.Layers[index];
  if (layer.Pass == "ground")
    return layer.Centered ? "suelo centrado: bordes, transiciones, caminos" : "suelo, debajo de todo";
  if (layer.Pass == "objects") {
    for (size_t i = 0; i < index; ++i)
      if (a.Layers[i].Pass == "objects") return "más objetos";
    return "objetos: árboles, casas, rocas; con los personajes";
  }
  if (layer.Pass == "roof") return "techos: se ocultan con alguien debajo";
  return layer.Pass;
}

template <class T>
void list(std::string& out, std::string_view title, const std::vector<T>& items,
          const std::function<std::string(const T&)>& line) {
  if (items.empty()) {
    out += fmt::format("\n{}: nada en el área.\n", title);
    return;
  }
  out += fmt::format("\n{}:\n", title);
  for (const T& item : items) out += "- " + line(item) + "\n";
}

}  // namespace

std::string AreaText(const MapArea& a) {
  std::string out = fmt::format("Mapa {}{}: {}×{} tiles, {} capas. Área x {} a {}, y {} a {} ({}×{}).\n",
                                a.Map, a.Name.empty() ? "" : " «" + a.Name + "»", a.Width, a.Height,
                                a.Layers.size(), a.X, last(a.X, a.W), a.Y, last(a.Y, a.H), a.W, a.H);
  std::vector<std::string> info{fmt::format("pvp {}", a.Info.Pvp ? "sí" : "no")};
  if (a.Info.Music > 0) info.push_back(fmt::format("música {}", a.Info.Music));
  if (!a.Info.Terrain.empty()) info.push_back("terreno " + a.Info.Terrain);
  if (!a.Info.Zone.empty()) info.push_back("zona " + a.Info.Zone);
  out += fmt::format("Info: {}.\n", fmt::join(info, ", "));

  for (size_t i = 0; i < a.Graphics.size(); ++i) {
    const auto& cells = a.Graphics[i];
    if (std::ranges::all_of(cells, [](int64_t g) { return g == 0; })) {
      out += fmt::format("\nCapa {} ({}): vacía en el área.\n", i + 1, layerName(a, i));
      continue;
    }
    out += fmt::format("\nCapa {} ({}), gráficos (0 vacío):\n", i + 1, layerName(a, i));
    grid(out, a, [&](size_t c) { return c < cells.size() ? fmt::format("{}", cells[c]) : std::string(); });
  }
  out += "\nBloqueados (# bloqueado, . libre):\n";
  grid(out, a, [&](size_t c) { return std::string(c < a.Blocked.size() && a.Blocked[c] ? "#" : "."); });
  if (std::ranges::all_of(a.Triggers, [](int64_t t) { return t == 0; })) {
    out += "\nTriggers: ninguno en el área.\n";
  } else {
    out += "\nTriggers (. ninguno):\n";
    grid(out, a, [&](size_t c) {
      const int64_t t = c < a.Triggers.size() ? a.Triggers[c] : 0;
      return t == 0 ? std::string(".") : fmt::format("{}", t);
    });
  }
  list<MapNPC>(out, "Criaturas", a.NPCs,
               [](const MapNPC& n) { return fmt::format("{},{}: {} {}", n.X, n.Y, n.NPC, n.Name); });
  list<MapObject>(out, "Objetos en el piso", a.Objects, [](const MapObject& o) {
    return fmt::format("{},{}: {} {} ×{}", o.X, o.Y, o.Item, o.Name, o.Amount);
  });
  list<serverdata::Exit>(out, "Salidas", a.Exits, [](const serverdata::Exit& e) {
    return fmt::format("{},{} → mapa {} ({},{})", e.X, e.Y, e.To.Map, e.To.X, e.To.Y);
  });
  return out;
}

}  // namespace tarvik::studio
