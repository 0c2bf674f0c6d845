#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "model/base/listing.h"
#include "online/install/served_test.h"
#include "online/install/session.h"
#include "support/bases.h"

namespace tarvik::install {
namespace {

// The one file the importer has to make: it is part of the served base but is struck from the list
// of files handed out.
constexpr std::string_view kImported = "shared/imported.json";

// A base made by an importer: the server holds the whole base, but hands out only the files its
// authors made; the importer of the tests writes the rest from the player's originals.
class ImportTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto built = testsupport::BaseBuilder(root() / "served")
                     .Assets("mode = \"import\"\nimporter = \"own\"")
                     .Tables("[assets.source]\nclient = \"game/client\"\nserver = \"game/server\"")
                     .Content()
                     .File(std::string(kImported), "{\"old\": 1}")
                     .Build();
    ASSERT_TRUE(built) << built.error().Text();
    served = Served::Of(*built, {});
    // Erased only after Served::Of has taken the whole base, so the server's hash still covers
    // this file. An install therefore matches only if the importer writes the very same bytes.
    std::erase_if(served->Manifest.Files, [](const resource::BaseFile& f) { return f.Path == kImported; });
    // The server folder named in the manifest is not made: Install only joins the paths, and the
    // importer used here reads neither.
    ASSERT_TRUE(files::MakeFolders(root() / "originals/game/client"));
  }
  Result<install::Installed> run(const Options& options, const Importers& table) {
    const install::Setup setup{.ImporterTable = std::make_shared<const Importers>(table)};
    TRY(auto session, Session::Connect({}, served->Dialler(), lib, setup));
    return session->Install({}, record, options);
  }
  // The path and bytes are captured by value because the importer runs after this call has
  // returned. It makes the parent folder itself, since the importer runs before the server's files
  // are laid into the base.
  Importer writing(const std::string& path, const std::string& bytes) {
    return [this, path, bytes](const Sources& sources, const files::Path& out,
                               files::Writer& log) -> Result<void> {
      seen = sources;
      TRY_VOID(log.Write(files::AsBytes("converting\n")));
      TRY_VOID(files::MakeFolders((out / path).parent_path()));
      return files::WriteInPlace(out / path, bytes);
    };
  }

  Library lib{.Dir = root() / "library"};
  std::unique_ptr<Served> served;
  Sources seen;
  std::vector<std::string> stages;
  // Keeps one entry for a run of equal stages, as placing reports once at the start and again
  // after each file.
  OnProgress record = [this](const Progress& p) {
    if (stages.empty() || stages.back() != p.Stage) stages.push_back(p.Stage);
  };
};

TEST_F(ImportTest, RunsTheImporterOverTheOriginalsAndMarksOnlyHandedFiles) {
  files::StringWriter log;
  const std::string originals = files::ToUtf8(root() / "originals");
  const auto installed = run(Options{.Originals = originals, .Sources = {.NoAudio = true}, .Log = &log},
                             {{"own", writing(std::string(kImported), "{\"old\": 1}")}});
  ASSERT_TRUE(installed) << installed.error().Text();
  // The importer gets the manifest's two source paths joined to the given originals, not paths
  // from the caller's Sources.
  EXPECT_EQ(files::FromUtf8(seen.Client), root() / "originals/game/client");
  EXPECT_EQ(files::FromUtf8(seen.Server), root() / "originals/game/server");
  // Install turns Strict on itself, while NoAudio is carried over from the options.
  EXPECT_TRUE(seen.Strict);
  EXPECT_TRUE(seen.NoAudio);
  EXPECT_EQ(stages, (std::vector<std::string>{"files", "place", "import"}));
  // Only the start is compared, as Install adds its own summary after the importer's output.
  EXPECT_TRUE(log.Text().starts_with("importing demo from " + originals + "\nconverting\n")) << log.Text();
  const auto listing = base::ReadFiles(files::FromUtf8(installed->BaseDir) / base::kListingFile);
  ASSERT_TRUE(listing);
  // Hand is true only where the manifest lists the path with the same hash, so the importer's file
  // gets false even though it is identical to the served base's.
  EXPECT_FALSE(listing->at(std::string(kImported)).Hand);
  EXPECT_TRUE(listing->at("shared/anim.json").Hand);
}

TEST_F(ImportTest, FailsClearlyWithoutAnImporterOriginalsOrAClearField) {
  const std::string originals = files::ToUtf8(root() / "originals");
  // The manifest asks for "own". The lookup comes before the originals are resolved, so this fails
  // whatever the originals hold.
  const auto unknown = run(Options{.Originals = originals}, {{"other", writing("x", "")}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Text(), "demo: no importer called \"own\"");

  // With no originals given and no archive in the manifest's source table, there is nothing to
  // import from.
  const auto noArchive = run(Options{}, {{"own", writing(std::string(kImported), "{\"old\": 1}")}});
  ASSERT_FALSE(noArchive);
  ASSERT_NE(noArchive.error().Kind(), nullptr);
  EXPECT_EQ(noArchive.error().Kind(), &kNoArchive);  // the value itself, not wrapped
  EXPECT_EQ(noArchive.error().Text(), kNoArchive.name);

  // The importer and the server write the same path: nothing is installed.
  const auto collision = run(Options{.Originals = originals}, {{"own", writing("shared/anim.json", "{}")}});
  // The importer's output leaves the base folder not empty, so the placed files are moved in one
  // by one, and the first whose target exists stops the install.
  ASSERT_FALSE(collision);
  EXPECT_TRUE(
      collision.error().Text().ends_with(": shared/anim.json would overwrite what the importer wrote"))
      << collision.error().Text();
  // Originals that are not the server's: the built base differs.
  const auto other =
      run(Options{.Originals = originals}, {{"own", writing(std::string(kImported), "{\"old\": 2}")}});
  ASSERT_FALSE(other);
  // The built base agrees with its own listing, which was scanned from the same files, so only the
  // comparison with the server's hash catches the different bytes.
  EXPECT_TRUE(other.error().Text().starts_with("install: what was built (hash ")) << other.error().Text();
  EXPECT_TRUE(std::filesystem::is_empty(lib.Bases()));  // no install, no staging left
}

}  // namespace
}  // namespace tarvik::install
