/*
 * Assembles the tools for one game and writes its skill documents. Tools starts with the map and
 * prefab tools and then tries each optional one in turn; one that can't be loaded is left out, and
 * the others still come. The pack table read first is shared by the prefab filter and the library
 * search, so it has to be loaded before both.
 */
#include "creator/gametools/tools.h"

#include <fmt/format.h>

#include "creator/gametools/library_tool.h"
#include "creator/gametools/look_tool.h"
#include "creator/graficos/catalog.h"
#include "creator/graficos/draw.h"
#include "creator/graficos/search_tool.h"
#include "creator/sdk/sdk.h"
#include "creator/studio/maptools.h"
#include "foundation/buildinfo/buildinfo.h"
#include "foundation/text/quote.h"
#include "model/packs/table.h"

namespace tarvik::gametools {
namespace {

void logLine(const Setup& setup, std::string_view line) {
  if (setup.Log) setup.Log(line);
}

}  // namespace

// Returns null both when no folder is found and when opening fails, but only the failure is
// logged.
std::shared_ptr<biblioteca::Library> Library(const Setup& setup) {
  const std::vector<files::Path> dirs =
      setup.LibraryDirs ? setup.LibraryDirs() : biblioteca::DefaultDirs(std::nullopt);
  const files::Path dir = biblioteca::Locate(dirs);
  if (dir.empty()) return nullptr;
  auto opened = biblioteca::Library::Open(dir);
  if (!opened) {
    logLine(setup, fmt::format("studio: no biblioteca_buscar: {}", opened.error().Text()));
    return nullptr;
  }
  return std::shared_ptr<biblioteca::Library>(std::move(*opened));
}

std::vector<studio::Tool> Tools(const Setup& setup, const studio::Caller& call, const std::string& base,
                                const files::Path& folder) {
  // Stays null without a folder or when the table can't be loaded, and nothing is logged for that.
  // The library tool then searches by the base's data set.
  std::shared_ptr<const packs::Table> table;
  if (!folder.empty())
    if (auto loaded = packs::LoadTable(folder))
      table = std::make_shared<const packs::Table>(std::move(*loaded));

  std::vector<studio::Tool> tools = studio::MapTools(call);
  studio::Drawable drawable;
  // Captures the pointer by value, so the table outlives this call. Without a table the function
  // stays empty.
  if (table) drawable = [table](const std::vector<biblioteca::ID>& ids) { return table->Draws(ids); };
  for (auto& t : studio::GamePrefabTools(call, base, drawable)) tools.push_back(std::move(t));

  if (auto library = Library(setup)) tools.push_back(BibliotecaGameTool(std::move(library), base, table));

  if (!folder.empty()) {
    auto art = graficos::LoadArt(folder);
    if (art) {
      tools.push_back(LookTool(call, std::move(*art)));
    } else {
      logLine(setup, fmt::format("studio: no mapa_ver: {}", art.error().Text()));
    }
  }

  // The loaded catalogue only serves as a check; graficos::Tools gets just the base.
  if (auto catalog = graficos::Load(graficos::BaseID(base)); !catalog) {
    logLine(setup,
            fmt::format("studio: no graficos_buscar for {}: {}", text::Quote(base), catalog.error().Text()));
    return tools;
  }
  for (auto& t : graficos::Tools(base)) tools.push_back(std::move(t));
  return tools;
}

SkillWriter OwnSkills() {
  return {.References = [] { return sdk::References(); }, .Write = sdk::WriteSkills};
}

Result<void> Skills(const SkillWriter& writer, const files::Path& folder) {
  const std::string_view engine = buildinfo::EngineCode();
  const std::map<std::string, std::string> references =
      writer.References ? writer.References() : std::map<std::string, std::string>{};
  // The count of written documents isn't passed on; only a failure is.
  TRY(const int written, writer.Write(folder, references, engine.empty() ? "dev" : engine));
  (void)written;
  return {};
}

}  // namespace tarvik::gametools
