// The assistant's tools over a game's maps: reading and painting tiles, placing creatures,
// objects and exits, map information, terrains with their edges, restoring, and prefabs. Each
// tool turns its Spanish-keyed input into one map request, sends it through a Caller, and turns
// the reply into Spanish sentences for the assistant. The server carries the edits out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/remote.h"
#include "creator/studio/request.h"
#include "creator/studio/tool.h"
#include "foundation/json/json.h"
#include "model/prefabs/prefab.h"

namespace tarvik::studio {

// "mapa_leer" to "mapa_info", then "mapa_terreno" and "mapa_restaurar".
std::vector<Tool> MapTools(Caller call);
// Tells whether the game can draw every library id of the list.
using Drawable = std::function<bool(const std::vector<biblioteca::ID>&)>;
// "prefab_buscar", "mapa_prefab", "mapa_trazo" and "mapa_relleno". Without a drawable test
// the search keeps what the base id allows.
std::vector<Tool> GamePrefabTools(const Caller& call, const std::string& base, const Drawable& drawable = {});

std::string AreaText(const MapArea& area);
std::string TerrainText(int64_t map, bool removing, const Reply& reply);
std::string PrefabLine(const prefabs::Prefab& prefab);
std::string LaidText(int64_t map, const Reply& reply);

// What the map tools share: the input read with keys in any case and unknown ones ignored
// (a failure is "entrada mal formada: ..."), and one map request, whose refusal by the server
// becomes an error with its text unchanged.
template <class T>
Result<T> ReadInput(std::string_view input) {
  return json::Decode<T>(input.empty() ? std::string_view("{}") : input).transform_error([](const Error& e) {
    return Error::Caused(fmt::format("entrada mal formada: {}", e.Text()), {e});
  });
}
// The search tools' reading: keys as written, an unknown one an error ("entrada inválida: ..."),
// and an empty input every member zero.
template <class T>
Result<T> ReadStrict(std::string_view input) {
  if (input.empty()) return T{};
  return json::Decode<T>(input, {.Strict = true}).transform_error([](const Error& e) {
    return Error::Caused(fmt::format("entrada inválida: {}", e.Text()), {e});
  });
}
Result<Reply> AskMap(const Caller& call, std::string_view op, MapRequest area);
// The tile pairs as the request carries them.
std::vector<Pair> Pairs(const std::vector<std::vector<int64_t>>& given);

// The member descriptions and the paragraphs that several tools repeat.
extern const std::string_view kLayersText;
extern const std::string_view kTriggersText;

}  // namespace tarvik::studio
