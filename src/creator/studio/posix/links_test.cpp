// The workspace follows no link: a link anywhere on a path, in the base or in the draft, refuses
// the read and the write before anything is touched.
#include <gtest/gtest.h>

#include <filesystem>

#include "creator/studio/workspace.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::studio {
namespace {

class LinksTest : public files::TestFolder {};

TEST_F(LinksTest, ALinkOnThePathIsRefused) {
  put("outside/secret.toml", "a = 1\n");
  put("base/text/es.toml", "a = 1\n");
  std::filesystem::create_directory_symlink(root() / "outside", root() / "base" / "rules");
  std::filesystem::create_directories(root() / "state" / "pending");
  std::filesystem::create_directory_symlink(root() / "outside", root() / "state" / "pending" / "text");
  Workspace w;
  w.Dir = root() / "base";
  w.State = root() / "state";
  w.Check = [](std::string_view, std::string_view) { return std::vector<Problem>{}; };
  const struct {
    std::string path;
  } cases[] = {{"rules/secret.toml"}, {"rules/new.toml"}, {"text/es.toml"}};
  for (const auto& c : cases) {
    const auto read = w.Read(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().Text(), c.path + " pasa por un enlace simbólico: Studio no lo sigue");
    EXPECT_FALSE(w.Write("a", c.path, "a = 2\n", Sum("a = 1\n"))) << c.path;
  }
  EXPECT_EQ(files::Read(root() / "outside" / "secret.toml").value(), "a = 1\n");
  EXPECT_FALSE(std::filesystem::exists(root() / "outside" / "new.toml"));
  EXPECT_FALSE(std::filesystem::exists(root() / "state" / "history.jsonl"));
}

}  // namespace
}  // namespace tarvik::studio
