/*
 * Counts how the maps of a World use their graphics and turns the counts into one JSON text of
 * groups. handGroups supplies the hand-written sets, and shores adds one for each water side that
 * waterSides reads from the edge masks. MakeGraphicsCatalog splits these sets, and the used
 * graphics found in none of them, by sheet. It then sorts and numbers the groups before it looks
 * for neighbours, because neighbours are stored as group IDs.
 */
#include "sample/graphics_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "creator/graficos/catalog.h"
#include "foundation/json/json.h"

namespace tarvik::sample {
namespace {

// A group as written by hand: what its graphics show and how a map uses them.
struct Hand {
  std::vector<int64_t> graphics;
  std::string category, name, note, water;
};

std::vector<int64_t> numbers(std::initializer_list<int64_t> list) { return list; }
template <size_t N>
std::vector<int64_t> numbers(const std::array<int64_t, N>& list) {
  return {list.begin(), list.end()};
}
std::vector<int64_t> pieces(const std::map<uint8_t, int64_t>& set) {
  std::vector<int64_t> out;
  for (const auto& [mask, n] : set) out.push_back(n);
  return out;
}
// Both ends are included. A first of 0 gives an empty list, since the loop stops at once.
std::vector<int64_t> run(int64_t first, int64_t last) {
  std::vector<int64_t> out;
  for (int64_t n = first; n > 0 && n <= last; ++n) out.push_back(n);
  return out;
}

// The sides where the water lies for an edge piece, vertical letter first ("NO", "SE"), or ""
// when its water lies on more sides than a shore has. Bit i of the mask is neighbour i inside
// the ground, clockwise from north; `own`: the piece is a water tile, whose land lies on the
// sides outside the mask and its water on the opposite ones; else an overlay on land, whose
// water lies on the sides inside the mask.
std::string waterSides(uint8_t mask, bool own) {
  const auto in = [&](int bit) { return ((mask >> bit) & 1) != 0; };
  bool n = false, e = false, s = false, o = false;
  for (const auto& [bit, north, east, south, west] :
       {std::tuple{0, 1, 0, 0, 0}, {2, 0, 1, 0, 0}, {4, 0, 0, 1, 0}, {6, 0, 0, 0, 1}}) {
    // With own, mask 124 (bits 2 to 6 set) lacks just bit 0 of the straight sides: land lies
    // north, so the result is "S". For an overlay, mask 1 has its water north and gives "N".
    if (own ? in(bit) : !in(bit)) continue;
    // own: land on this side, the water away from it
    n = n || (own ? south : north);
    e = e || (own ? west : east);
    s = s || (own ? north : south);
    o = o || (own ? east : west);
  }
  if (!n && !e && !s && !o) {
    // No side: a corner piece, with one corner that differs from the rest.
    int corners = 0;
    // Diagonals count when the straight sides gave nothing. With own, mask 253 lacks bit 1: land
    // touches the north-east corner, so the water is "SO". An overlay with mask 2 gives "NE".
    for (const auto& [bit, north, east] : {std::tuple{1, 1, 1}, {3, 0, 1}, {5, 0, 0}, {7, 1, 0}}) {
      if (own ? in(bit) : !in(bit)) continue;
      ++corners;
      n = own ? !north : north, s = !n;
      e = own ? !east : east, o = !e;
    }
    // With no odd corner (mask 255 for a water tile, 0 for an overlay) or several, no single
    // direction can be named.
    if (corners != 1) return "";
  }
  // Land on two opposite sides, or on three, sets an opposite pair and ends here without a side.
  if ((n && s) || (e && o)) return "";
  return std::string(n ? "N" : s ? "S" : "") + (e ? "E" : o ? "O" : "");
}

// One hand group for each side where a shore set's water lies.
void shores(std::vector<Hand>& out, const std::map<uint8_t, int64_t>& set, bool own, std::string_view name,
            std::string_view note) {
  std::map<std::string, std::vector<int64_t>> bySide;
  for (const auto& [mask, n] : set) bySide[waterSides(mask, own)].push_back(n);
  for (auto& [side, graphics] : bySide) {
    const std::string where =
        side.empty() ? "varias direcciones" : fmt::format("agua al {}", graficos::SideNames(side));
    out.push_back(
        {std::move(graphics), "costa", fmt::format("{}, {}", name, where), std::string(note), side});
  }
}

// A change of wording or membership here can change the generated text, which the test compares
// with the carried file, so that file must then be generated again. A graphic that no map uses may
// be listed: MakeGraphicsCatalog leaves it out.
std::vector<Hand> handGroups(const World& world) {
  const Terrain& t = world.Ground;
  const Edges& e = world.Edges;
  std::vector<int64_t> water = run(t.WaterFirst, t.WaterLast);
  water.push_back(t.Water);
  std::vector<Hand> out = {
      {numbers(t.Grass), "pasto", "Pasto",
       "El suelo de casi todo el exterior; las cuatro variantes se mezclan al azar para que no se vea la "
       "repetición."},
      {numbers({t.Flowers}), "flores", "Flores sobre pasto",
       "Capa 2, encima del pasto: salpicar unas pocas."},
      {numbers({t.Tuft}), "flores", "Mata de pasto alto", "Capa 2, encima del pasto; no bloquea."},
      {numbers(t.Path), "camino", "Camino de tierra",
       "Senderos entre el pueblo, el bosque y la costa; sus bordes con el pasto están en el grupo de bordes "
       "de camino."},
      {numbers(t.Cobble), "camino", "Empedrado", "Calles y plaza del pueblo."},
      {numbers(t.Sand), "arena", "Arena de playa", "La franja entre el pasto y el mar en la costa."},
      {numbers(t.Forest), "tierra", "Suelo de bosque", "Tierra con hojas bajo los árboles del bosque."},
      {numbers({t.Floor}), "piso", "Piso de madera", "Interior de las casas, bajo el techo."},
      {water, "agua", "Agua",
       "Mar animado: bloqueado, no se camina. Se pinta con mapa_terreno para que lleve orillas."},
      {numbers({t.Shore}), "costa", "Orilla con espuma", "Agua con la espuma a lo largo del borde norte.",
       "S"},
      {pieces(e.SandGrass.In), "borde", "Arena con borde de pasto",
       "Arena con el pasto entrando por los lados que lo tocan; una pieza por forma del borde."},
      {pieces(e.SandGrass.Out), "borde", "Arena sobre el pasto", "Capa 2 sobre el pasto vecino de la arena."},
      {pieces(e.PathGrass.In), "borde", "Camino con borde de pasto",
       "Camino de tierra redondeado donde toca el pasto; una pieza por forma del borde."},
      {pieces(e.PathGrass.Out), "borde", "Camino sobre el pasto",
       "Capa 2: el camino se asoma al pasto vecino."},
      {numbers({t.Wall, t.WallSide}), "muro", "Muro de entramado",
       "Paredes de las casas del pueblo: bloquean; el frente lleva ventanas y puerta."},
      {world.Fronts.Walls, "muro", "Frentes de edificio",
       "Paredes variadas de los edificios grandes: revoque, piedra, ladrillo, con faroles y hiedra."},
      {numbers({t.Window}), "ventana", "Ventana", "En el frente de las casas, en lugar de un tile de muro."},
      {numbers({t.Door}), "puerta", "Puerta de madera", "La entrada de cada casa: no bloquea."},
      {numbers(t.Roof), "techo", "Techo rojo",
       "Capa 4, se oculta al entrar. Nueve piezas: arriba, medio y alero, cada una izquierda, medio y "
       "derecha."},
      {world.Fronts.Roofs, "techo", "Techos de edificio",
       "Tejas con musgo, chimeneas y buhardillas; capa 4."},
      {numbers({t.Oak}), "arbol", "Roble", "Árbol grande de copa redonda: bloquea el tile del tronco."},
      {numbers({t.Pine}), "arbol", "Pino", "Árbol alto del bosque: bloquea el tile del tronco."},
      {numbers({t.Bush}), "arbusto", "Arbusto", "Mata mediana entre los árboles y al borde de los caminos."},
      {numbers({t.Stump}), "decoracion", "Tocón", "Tronco cortado en el bosque."},
      {numbers({t.Rock}), "piedras", "Roca", "Piedra suelta sobre el pasto o la arena: bloquea."},
      {numbers({t.Ore}), "piedras", "Veta de hierro", "Roca con mineral que se pica con el pico."},
      {numbers({t.Fence}), "valla", "Cerco de madera", "Cerca de madera: bloquea."},
      {numbers({t.Sign}), "cartel", "Cartel", "Letrero de las calles del pueblo."},
      {numbers({t.Barrel}), "mueble", "Barril", "Barriles en fila junto a las casas: bloquean."},
      {numbers({t.Well}), "fuente", "Pozo", "El pozo de la plaza."},
      {numbers({t.Boat}), "barco", "Bote", "Bote sobre el agua, cerca de la orilla: dos tiles de ancho."},
      {numbers({t.Campfire}), "luz", "Fogata", "Fuego animado: da luz y echa chispas."},
  };
  // The In pieces are water tiles and pass true; the Out pieces lie on land and pass false. The
  // wrong flag misreads the mask: 124 gives "S" for a water tile but no side for an overlay.
  shores(out, e.WaterSand.In, true, "Orilla de agua con arena",
         "Agua con la arena entrando por los lados que la tocan; una pieza por forma del borde. mapa_terreno "
         "elige la pieza sola.");
  shores(out, e.WaterGrass.In, true, "Orilla de agua con pasto",
         "Agua con el pasto entrando por los lados que lo tocan; una pieza por forma del borde. mapa_terreno "
         "elige la pieza sola.");
  shores(out, e.WaterGrass.Out, false, "Espuma del agua sobre la tierra",
         "Capa 2 sobre el pasto o la arena que toca el agua: el agua se asoma al tile vecino.");
  return out;
}

// Tallies of one graphic over all maps. The unit is one layer of one tile, so a graphic on two
// layers of a blocked tile adds two to uses and two to blocked.
struct Use {
  int64_t uses = 0, blocked = 0;
  std::map<int64_t, int64_t> layers;  // layer (from 1) -> tiles
  std::set<int64_t> maps;
};

// The still picture of a graphic: the first frame of an animation.
const content::Graphic* still(const content::Anim& anim, int64_t n) {
  // One step is followed, from an animation to its front frame. The result is null when the number
  // or that frame is absent, and otherwise points into anim.Graphics.
  auto it = anim.Graphics.find(n);
  if (it == anim.Graphics.end()) return nullptr;
  if (!it->second.Frames.empty()) it = anim.Graphics.find(it->second.Frames.front());
  return it == anim.Graphics.end() ? nullptr : &it->second;
}

struct Draft {
  graficos::Group group;
  int64_t first = 0;  // the smallest graphic, to order groups of equal uses
};

// Lays the graphics out as they stand in their sheet, with 0 for a cell that has none. The first
// graphic's size is the cell: with 32 by 32 cells, a and b at X 64 and 128 on the same Y fall in
// columns 2 and 4 and give the row a, 0, b. Fewer than two graphics, a missing picture or a span
// of 16 cells or more gives no rows.
std::vector<std::vector<int64_t>> rows(const content::Anim& anim, const std::vector<int64_t>& graphics) {
  if (graphics.size() < 2) return {};
  const content::Graphic* cell = still(anim, graphics.front());
  if (cell == nullptr || cell->W <= 0 || cell->H <= 0) return {};
  std::map<std::pair<int64_t, int64_t>, int64_t> at;  // (row, column) -> graphic
  int64_t r0 = INT64_MAX, c0 = INT64_MAX, r1 = 0, c1 = 0;
  for (const int64_t n : graphics) {
    const content::Graphic* g = still(anim, n);
    if (g == nullptr) return {};
    const int64_t r = g->Y / cell->H, c = g->X / cell->W;
    at[{r, c}] = n;
    r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
  }
  if (r1 - r0 >= 16 || c1 - c0 >= 16) return {};
  std::vector<std::vector<int64_t>> out;
  for (int64_t r = r0; r <= r1; ++r) {
    auto& row = out.emplace_back();
    for (int64_t c = c0; c <= c1; ++c) {
      const auto it = at.find({r, c});
      row.push_back(it == at.end() ? 0 : it->second);
    }
  }
  return out;
}

}  // namespace

Result<std::string> MakeGraphicsCatalog(const World& world) {
  const content::Anim& anim = world.Art.Anim();
  std::map<int64_t, Use> uses;
  for (const auto& map : world.Maps)
    for (const grid::Tile& tile : map.Tiles.Tiles())
      for (size_t l = 0; l < tile.Layers.size(); ++l) {
        if (tile.Layers[l] == 0) continue;
        Use& u = uses[tile.Layers[l]];
        ++u.uses;
        u.blocked += tile.Blocked ? 1 : 0;
        ++u.layers[int64_t(l) + 1];
        u.maps.insert(map.Number);
      }

  // Hand groups first, split by sheet; whatever the maps use besides, by sheet, unclassified.
  std::vector<std::pair<std::vector<int64_t>, const Hand*>> sets;
  // sets keeps pointers into hand, so hand must stay alive and unchanged until the drafts are
  // built.
  const std::vector<Hand> hand = handGroups(world);
  std::set<int64_t> classified;
  for (const Hand& h : hand) {
    sets.emplace_back(h.graphics, &h);
    classified.insert(h.graphics.begin(), h.graphics.end());
  }
  std::vector<int64_t> rest;
  for (const auto& [n, u] : uses)
    if (!classified.contains(n)) rest.push_back(n);
  sets.emplace_back(rest, nullptr);

  std::vector<Draft> drafts;
  for (const auto& [graphics, h] : sets) {
    std::map<int64_t, std::vector<int64_t>> bySheet;
    for (const int64_t n : graphics) {
      const content::Graphic* g = still(anim, n);
      // Unused graphics and those without a picture are dropped before their sheet gets an entry,
      // so no list below is empty. The min_element, max_element and front calls further down need
      // that.
      if (g == nullptr || !uses.contains(n)) continue;
      auto& list = bySheet[g->Sheet];
      if (std::ranges::find(list, n) == list.end()) list.push_back(n);
    }
    for (auto& [sheet, list] : bySheet) {
      Draft d;
      graficos::Group& g = d.group;
      g.Sheet = sheet;
      g.Category = h ? h->category : "sin-clasificar";
      if (h) g.Name = h->name, g.Note = h->note, g.Water = h->water, g.Manual = true;
      // Most used first; equal counts keep the order of the set. The front graphic later gives the
      // group its size in tiles and rows its cell size.
      std::ranges::stable_sort(list, [&](int64_t a, int64_t b) { return uses[a].uses > uses[b].uses; });
      g.Graphics = list;
      d.first = *std::ranges::min_element(list);
      std::map<int64_t, int64_t> layers;
      std::set<int64_t> maps;
      for (const int64_t n : list) {
        const Use& u = uses[n];
        g.Uses += u.uses;
        d.group.Blocked += u.blocked;
        for (const auto& [l, c] : u.layers) layers[l] += c;
        maps.insert(u.maps.begin(), u.maps.end());
        // Looks at the graphic itself, as still would return the frame and hide that it is
        // animated.
        g.Animated = g.Animated || !anim.Graphics.at(n).Frames.empty();
      }
      g.Maps = std::ssize(maps);
      // Turns the blocked count into a rounded percentage, once the loop has summed both counts: 2
      // of 3 gives (200 + 1) / 3 = 67.
      g.Blocked = g.Uses > 0 ? (g.Blocked * 100 + g.Uses / 2) / g.Uses : 0;
      // On a tie max_element keeps the first, which is the lowest layer. With 5 uses on layer 1, 9
      // on 2 and 1 on 4, Layer is 2 and Layers is 2, 1, 4; with a single layer nothing is added to
      // Layers.
      g.Layer = std::ranges::max_element(layers, {}, [](const auto& p) { return p.second; })->first;
      if (layers.size() > 1) {
        g.Layers.push_back(g.Layer);
        for (const auto& [l, c] : layers)
          if (l != g.Layer) g.Layers.push_back(l);
      }
      const content::Graphic* first = still(anim, list.front());
      // Pixels to tiles of 32, rounded up and at least 1: 32 gives 1, 33 gives 2.
      g.W = std::max<int64_t>(1, (first->W + 31) / 32);
      g.H = std::max<int64_t>(1, (first->H + 31) / 32);
      g.Rows = rows(anim, list);
      drafts.push_back(std::move(d));
    }
  }
  std::ranges::sort(drafts, [](const Draft& a, const Draft& b) {
    return a.group.Uses != b.group.Uses ? a.group.Uses > b.group.Uses : a.first < b.first;
  });
  std::map<int64_t, int> perSheet;
  std::map<int64_t, size_t> groupOf;  // graphic -> index in drafts
  for (size_t i = 0; i < drafts.size(); ++i) {
    graficos::Group& g = drafts[i].group;
    const int k = ++perSheet[g.Sheet];
    // Numbered in sorted order: on sheet 12 the most used group is h12 and the next h12.2. A
    // change in the maps can therefore move an ID to another group.
    g.ID = k == 1 ? fmt::format("h{}", g.Sheet) : fmt::format("h{}.{}", g.Sheet, k);
    for (const int64_t n : g.Graphics) groupOf.emplace(n, i);
  }

  // Neighbours: the groups on the same tile's other layers and on the four tiles beside it, each
  // counted once a tile; those met on at least a twentieth of the group's tiles, most met first.
  std::vector<std::map<size_t, int64_t>> met(drafts.size());
  for (const auto& map : world.Maps) {
    const grid::Grid& tiles = map.Tiles;
    for (int64_t y = 1; y <= tiles.Height(); ++y)
      for (int64_t x = 1; x <= tiles.Width(); ++x) {
        const grid::Tile here = tiles.At(x, y);
        std::set<size_t> around;
        const auto add = [&](const grid::Tile& t) {
          for (const uint32_t n : t.Layers)
            if (const auto it = groupOf.find(n); n != 0 && it != groupOf.end()) around.insert(it->second);
        };
        add(here);
        for (const auto& [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}})
          if (tiles.InBounds(x + dx, y + dy)) add(tiles.At(x + dx, y + dy));
        // Runs per layer, as Uses is counted: a group on two layers of this tile adds two for each
        // neighbour, which keeps the count comparable with Uses in the threshold below.
        for (const uint32_t n : here.Layers) {
          const auto it = groupOf.find(n);
          if (n == 0 || it == groupOf.end()) continue;
          for (const size_t other : around)
            if (other != it->second) ++met[it->second][other];
        }
      }
  }
  for (size_t i = 0; i < drafts.size(); ++i) {
    std::vector<std::pair<int64_t, size_t>> order;
    for (const auto& [other, count] : met[i])
      if (count * 20 >= drafts[i].group.Uses) order.emplace_back(-count, other);
    // A group with 200 uses needs a count of 10 to get this far. The counts are negated, so the
    // ascending sort puts the most met first, and equal counts fall back to the group sorted
    // earlier.
    std::ranges::sort(order);
    for (size_t k = 0; k < order.size() && k < 4; ++k)
      drafts[i].group.Near.push_back(drafts[order[k].second].group.ID);
  }

  std::string out = "{\"base\":\"ferrow\",\"groups\":[\n";
  for (size_t i = 0; i < drafts.size(); ++i) {
    TRY(const std::string line, json::Encode(drafts[i].group, json::kCanonical));
    out += line;
    // JSON allows no comma after the last group.
    out += i + 1 < drafts.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

}  // namespace tarvik::sample
