#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/confined.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/reader.h"
#include "foundation/text/dense_testing.h"
#include "foundation/toml/toml.h"
#include "model/base/base.h"
#include "model/base/listing.h"
#include "model/base/manifest.h"

namespace tarvik::base {
namespace {

using text::testing::DenseList;

constexpr std::string_view kManifest =
    "id = \"tarvik/demo\"\nversion = \"1.2.3\"\nengine = \">=1.0\"\nname = \"Demo\"\n[assets]\nmode = "
    "\"bundled\"\n";

// The two files that stand for a base, each in a hostile form: they are read only from the base
// folder itself, and their values are priced before they are parsed.
class BaseOddFiles : public files::TestFolder {
 public:
  files::Path base() const { return root() / "base"; }
  BaseOddFiles() {
    put("base/base.toml", kManifest);
    put("base/assets.manifest", R"({"files": {}})");
    put("elsewhere/base.toml", kManifest);
    put("elsewhere/assets.manifest", R"({"files": {}})");
  }
};

TEST_F(BaseOddFiles, TheManifestAndListingStayInTheBaseAndWithinTheirBudget) {
  if (const auto& why = LinksRefused()) GTEST_SKIP() << *why;
  ASSERT_TRUE(Load(base())) << Load(base()).error().Text();
  struct Row {
    const char* name;
    std::string file;     // beneath the base folder
    std::string content;  // empty: a link to the same file outside the base
    const ErrorKind* kind;
    const char* text;
  };
  const Row rows[] = {
      {"manifest linked outside", "base.toml", "", &files::kOutside,
       "base: open base.toml: leads outside its folder"},
      {"listing linked outside", "assets.manifest", "", &files::kOutside,
       "base: open assets.manifest: leads outside its folder"},
      {"dense manifest", "base.toml", DenseList("tags = [", 1'000'001, "]\n"), &toml::kTooLarge,
       "base: base.toml: toml: "},
      {"dense listing", "assets.manifest", DenseList(R"({"files": {"x": {"sha256": [)", 4'000'001, "]}}}"),
       &json::kTooLarge, "base: assets.manifest: json: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const files::Path file = base() / row.file;
    std::filesystem::remove(file);
    if (row.content.empty()) {
      std::filesystem::create_symlink(root() / "elsewhere" / row.file, file);
    } else {
      put("base/" + row.file, row.content);
    }
    const auto loaded = Load(base());
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().Is(*row.kind)) << loaded.error().Text();
    EXPECT_TRUE(loaded.error().Text().starts_with(row.text)) << loaded.error().Text();
    std::filesystem::remove(file);
    put("base/" + row.file, std::string(row.file == "base.toml" ? kManifest : R"({"files": {}})"));
  }
  // A link that stays in the folder is read.
  put("base/kept/base.toml", kManifest);
  std::filesystem::remove(base() / "base.toml");
  std::filesystem::create_symlink("kept/base.toml", base() / "base.toml");
  EXPECT_TRUE(Load(base())) << Load(base()).error().Text();
}

}  // namespace
}  // namespace tarvik::base
