/*
 * Checks which tools a game gets under different conditions, and what is logged about those left
 * out. The fixture supplies a temporary folder, an editor caller that always fails and a log kept
 * in memory. Names and log lines are compared in order, so moving a step inside Tools can break
 * these tests.
 */
#include "creator/gametools/tools.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::gametools {
namespace {

class ToolsTest : public files::TestFolder {
 protected:
  std::vector<std::string> names(const std::vector<studio::Tool>& tools) {
    std::vector<std::string> out;
    for (const auto& t : tools) out.push_back(t.Name);
    return out;
  }
  // The lambda writes to the fixture's log_, so the Setup must not outlive the test.
  gametools::Setup setup(const std::vector<files::Path>& dirs) {
    return {.LibraryDirs = [dirs] { return dirs; },
            .Log = [this](std::string_view l) { log_.emplace_back(l); }};
  }
  // Fails on every request, which shows that the tools can be put together without an answer from
  // a server.
  studio::Caller call_ = [](const studio::Request&) -> Result<studio::Reply> { return Fail("sin servidor"); };
  std::vector<std::string> log_;
};

// The order counts: whole vectors are compared, and the optional tools are expected after these.
const std::vector<std::string> kAlways = {
    "mapa_leer",   "mapa_pintar", "mapa_bloquear", "mapa_poner_criatura", "mapa_poner_objeto",
    "mapa_salida", "mapa_info",   "mapa_terreno",  "mapa_restaurar",      "prefab_buscar",
    "mapa_prefab", "mapa_trazo",  "mapa_relleno"};

std::vector<std::string> with(std::vector<std::string> list, std::initializer_list<std::string> more) {
  list.insert(list.end(), more);
  return list;
}

TEST_F(ToolsTest, EachToolComesOnlyWithWhatItNeedsAndSaysWhyNot) {
  // No base folder, no library: the graphics search alone beside the map and prefab tools.
  EXPECT_EQ(names(Tools(setup({root() / "none"}), call_, "ferrow@1.2", {})),
            with(kAlways, {"graficos_buscar"}));
  // A library folder that doesn't exist and an empty base folder are ordinary cases, so neither
  // leaves a line.
  EXPECT_TRUE(log_.empty());

  // A base folder whose animation table loads, and a base without a catalogue.
  put("base/shared/anim.json", R"({"graphics":{}})");
  // The empty list still sets LibraryDirs, so the default folders aren't consulted and a library
  // on the machine can't change the result.
  EXPECT_EQ(names(Tools(setup({}), call_, "mirrak@3", root() / "base")), with(kAlways, {"mapa_ver"}));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0],
            "studio: no graficos_buscar for \"mirrak@3\": no hay catálogo de gráficos para la base "
            "\"mirrak\" (hay: "
            "ferrow)");

  // A base folder whose table is broken, and a library folder whose root record is.
  log_.clear();
  put("other/shared/anim.json", "[");
  put("lib/biblioteca.json", "{");
  // Both loads fail here, yet the graphics search still comes. The library is tried before the map
  // picture, which fixes the order of the two log lines.
  EXPECT_EQ(names(Tools(setup({root() / "lib"}), call_, "ferrow", root() / "other")),
            with(kAlways, {"graficos_buscar"}));
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_TRUE(log_[0].starts_with("studio: no biblioteca_buscar: ")) << log_[0];
  EXPECT_TRUE(log_[1].starts_with("studio: no mapa_ver: shared/anim.json: ")) << log_[1];
  EXPECT_EQ(Library(setup({root() / "none", root() / "nada"})), nullptr);
}

TEST_F(ToolsTest, SkillsAreWrittenWithTheReferencesUnderTheBuildsVersion) {
  std::string version;
  files::Path folder;
  std::map<std::string, std::string> given;
  SkillWriter writer{
      .References = [] { return std::map<std::string, std::string>{{"client-api.md", "# api"}}; },
      .Write = [&](const files::Path& f, const std::map<std::string, std::string>& r,
                   std::string_view v) -> Result<int> {
        folder = f, given = r, version = v;
        return 11;
      }};
  ASSERT_TRUE(Skills(writer, root()));
  EXPECT_EQ(folder, root());
  EXPECT_EQ(given.at("client-api.md"), "# api");
  EXPECT_EQ(version, "dev");  // the tests are a development build
  writer.Write = [](const files::Path&, const std::map<std::string, std::string>&,
                    std::string_view) -> Result<int> { return Fail("sin permiso"); };
  // The writer's error must come through with its text unchanged.
  auto failed = Skills(writer, root());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "sin permiso");

  // Now the real writer runs against the temporary folder, and its manifest shows that the "dev"
  // version reached the disk.
  ASSERT_TRUE(Skills(OwnSkills(), root()));
  auto manifest = files::Read(root() / ".claude" / "skills" / ".engine");
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(manifest->starts_with("# The skills of Tarvik Engine dev: ")) << *manifest;
}

}  // namespace
}  // namespace tarvik::gametools
