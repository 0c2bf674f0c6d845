// "graficos_buscar": the assistant's tool for choosing what to paint. It answers in Spanish from
// the graphics catalogue of the game's data set: the categories, the groups that match a
// category, layer or words, or one group in full with its numbers laid out as in its sheet.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "creator/graficos/catalog.h"
#include "creator/studio/tool.h"

namespace tarvik::graficos {

// The one tool for the data set that the base reference names, its catalogue loaded at each call.
std::vector<studio::Tool> Tools(std::string_view base);
std::vector<studio::Tool> ToolsOf(std::function<Result<const Catalog*>()> catalog);

// The answer to a decoded input, for the tests of its pieces.
struct SearchInput {
  std::string Categoria;
  int64_t Capa = 0;
  std::string Texto;
  int64_t Grafico = 0;
  std::string Grupo;
  int64_t Limite = 0;
  static constexpr auto Fields(auto& f) {
    using S = SearchInput;
    return f("categoria", &S::Categoria), f("capa", &S::Capa), f("texto", &S::Texto),
           f("grafico", &S::Grafico), f("grupo", &S::Grupo), f("limite", &S::Limite);
  }
};
Result<std::string> Answer(const Catalog& catalog, const SearchInput& in);

}  // namespace tarvik::graficos
