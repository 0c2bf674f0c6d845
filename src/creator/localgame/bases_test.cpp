/*
 * Builds small bases in a temporary folder and checks what Find lists, in which order and with
 * which reason. Roots is tested on paths alone, none of which has to exist.
 */
#include "creator/localgame/bases.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

// TestFolder supplies root(), under which each test lays out its own roots and library.
class BasesTest : public files::TestFolder {
 protected:
  // The folder can differ from the id, to make a base that Find must pass over. A failed
  // ASSERT_TRUE leaves only this helper, not the test that called it.
  void whole(const files::Path& root, const std::string& id, std::string folder = "") {
    if (folder.empty()) folder = id;
    ASSERT_TRUE(
        testsupport::BaseBuilder(root / folder, id).Content().File("scripts/main.lua", "print(1)").Build());
  }
  // One string per base, "mirrak+" for ready and "zeta-" for not, so order and state are compared
  // together.
  static std::vector<std::string> ids(const std::vector<Source>& sources) {
    std::vector<std::string> out;
    for (const Source& s : sources) out.push_back(s.ID + (s.Ready ? "+" : "-"));
    return out;
  }
};

TEST_F(BasesTest, NothingHereListsTheKnownBasesNotReady) {
  // The root does not exist and the library is empty, so neither may cause an error.
  const auto sources = Find({root() / "nada"}, "");
  EXPECT_EQ(ids(sources), (std::vector<std::string>{"ferrow-", "hollin-legacy-", "mirrak-", "quessel-public-",
                                                    "doltane-"}));
  for (const Source& s : sources) EXPECT_EQ(s.Why, "No está en esta máquina.");
}

TEST_F(BasesTest, FoundBasesComeFirstAndPlayersCopiesSayWhy) {
  whole(root() / "uno", "mirrak");
  whole(root() / "uno", "propia");
  whole(root() / "dos", "mirrak");  // the earlier root wins
  whole(root() / "dos", "ferrow");
  // Its id is otra but its folder is not, so it must be missing from the result.
  whole(root() / "dos", "otra", "nombre-distinto");
  ASSERT_TRUE(
      testsupport::BaseBuilder(root() / "dos" / "doltane", "doltane").Content().Build());  // no server half
  // Zeta is known only from the library, doltane is also a known base, and Mal is not a valid id
  // and must not be listed.
  std::filesystem::create_directories(root() / "lib/bases/zeta@1.0.0");
  std::filesystem::create_directories(root() / "lib/bases/doltane@2.0.0");
  std::filesystem::create_directories(root() / "lib/bases/Mal@1");
  const auto sources = Find({root() / "uno", root() / "dos"}, root() / "lib");
  EXPECT_EQ(ids(sources), (std::vector<std::string>{"ferrow+", "mirrak+", "propia+", "hollin-legacy-",
                                                    "quessel-public-", "doltane-", "zeta-"}));
  EXPECT_EQ(sources[1].Dir, root() / "uno" / "mirrak");
  const std::string played =
      "Tenés solo lo que baja un jugador: la parte del servidor (reglas, scripts y criaturas) no se reparte "
      "todavía.";
  // Doltane is a known base, yet having been downloaded decides its reason.
  EXPECT_EQ(sources[5].Why, played);
  EXPECT_EQ(sources[6].Why, played);
  EXPECT_EQ(sources[3].Why, "No está en esta máquina.");
}

TEST(Roots, SourcesBuildAndBesideTheProgram) {
  const auto roots = Roots("/opt/tarvik/bin/skarnclient");
  ASSERT_EQ(roots.size(), 5u);
  // The first root comes from basesrc::RootOf and is not pinned here.
  EXPECT_EQ(roots[1], files::Path("build") / "bases");
  EXPECT_EQ(roots[2], files::Path("/opt/tarvik/bin/bases"));
  EXPECT_EQ(roots[3], files::Path("/opt/tarvik/bases-src"));
  EXPECT_EQ(roots[4], files::Path("/opt/tarvik/bases"));
  // With no program path just the two roots relative to the working folder remain.
  EXPECT_EQ(Roots("").size(), 2u);
}

}  // namespace
}  // namespace tarvik::localgame
