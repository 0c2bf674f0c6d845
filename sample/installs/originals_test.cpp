// An imported base whose originals come from the source archive its manifest names, fetched over
// HTTPS from the file stand-in, unpacked once, and handed to the importer.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include "foundation/files/test_folder.h"
#include "online/install/served_test.h"
#include "online/resource/mirror.h"
#include "sample/artifacts/server.h"
#include "sample/testca/authority.h"
#include "support/bases.h"

namespace tarvik::install {
namespace {

// Builds a zip in memory from name and content pairs, written in the order given. The finished
// archive has to fit the buffer of 1 MiB.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& items) {
  struct archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& [name, content] : items) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size goes into the entry before its header is written, since the header carries it.
    archive_entry_set_size(entry, la_int64_t(content.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, content.data(), content.size());
    archive_entry_free(entry);
  }
  // Closing writes the zip's directory of entries and brings used up to its final value, so the
  // text may be cut from the buffer only after this.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

// The store holds the archive over HTTPS and served_ plays the game server whose manifest names
// it. The library lasts for the whole test, so a second install sees what the first one left.
class OriginalsTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto authority = testca::Make();
    ASSERT_TRUE(authority);
    authority_ = *authority;
    auto store = storestandin::FileServer::Start("127.0.0.1:0", authority_.Server);
    ASSERT_TRUE(store);
    store_ = std::move(*store);
    serve(zipOf({{"game/client/data.txt", "old data"}, {"game/server/world.txt", "old world"}}));
  }
  // A base imported from the archive, which the store holds as "old.zip".
  void serve(const std::string& zip, const std::string& folder = "served") {
    store_->Put("old.zip", zip);
    // The manifest names the archive by this hash as well as by its address, so the hash is taken
    // from the very bytes put in the store.
    const std::string sha = resource::HexOf(resource::HashOf(zip));
    auto built = testsupport::BaseBuilder(root() / folder)
                     .Assets("mode = \"import\"\nimporter = \"own\"")
                     .Tables(fmt::format("[assets.source]\nzip = \"{}/old.zip\"\nsha256 = \"{}\"\nclient = "
                                         "\"game/client\"\nserver = \"game/server\"",
                                         store_->Url(), sha))
                     .Content()
                     .File("shared/imported.json", "{\"old\": 1}")
                     .Build();
    ASSERT_TRUE(built) << built.error().Text();
    served_ = Served::Of(*built, {});
    // The file is dropped from the served list, so the game server does not offer it and it has to
    // come from the importer.
    std::erase_if(served_->Manifest.Files,
                  [](const resource::BaseFile& f) { return f.Path == "shared/imported.json"; });
  }
  // Both kinds of client know the test authority's root, so they differ only in whether they may
  // reach local addresses, which is where the store listens.
  http::ClientOptions trusting(bool allowLocal) const {
    http::ClientOptions options = resource::MirrorClientOptions(allowLocal);
    options.extraRoots = {authority_.RootPem};
    return options;
  }
  // The importer of the tests: it reads the old game's client folder and writes the base's file.
  Importers importers() {
    // The key matches the importer named in the base's manifest. What was read goes into the
    // fixture's member, where a test can check it, and the written text is the same as in the base
    // that was built.
    return {{"own", [this](const Sources& sources, const files::Path& out, files::Writer&) -> Result<void> {
               TRY(read, files::Read(files::FromUtf8(sources.Client) / "data.txt"));
               TRY_VOID(files::MakeFolders(out / "shared"));
               return files::WriteInPlace(out / "shared/imported.json", "{\"old\": 1}");
             }}};
  }
  Result<Installed> install(const install::Setup& setup, const Options& options = {}) {
    TRY(auto session, Session::Connect({}, served_->Dialler(), lib_, setup));
    return session->Install({}, {}, options);
  }

  testca::Authority authority_;
  std::unique_ptr<storestandin::FileServer> store_;
  std::unique_ptr<Served> served_;
  Library lib_{.Dir = root() / "library"};
  std::string read;
};

TEST_F(OriginalsTest, FetchesTheArchiveOnceThroughTheMirrorClientAndUnpacksIt) {
  const auto table = std::make_shared<const Importers>(importers());
  // The mirror client refuses this machine: so does the archive's download.
  const install::Setup guarded{.Mirror = std::make_shared<http::Client>(trusting(false)),
                               .ImporterTable = table};
  const auto refused = install(guarded);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(http::kLocalAddress)) << refused.error().Text();
  // No request at all shows that the address was refused before anything was asked of the store.
  EXPECT_EQ(store_->TotalRequests(), 0);

  const install::Setup setup{.Mirror = std::make_shared<http::Client>(trusting(true)),
                             .ImporterTable = table};
  const auto installed = install(setup);
  ASSERT_TRUE(installed) << installed.error().Text();
  // This proves that the importer was given the unpacked folder "game/client", as the manifest's
  // client entry says.
  EXPECT_EQ(read, "old data");
  EXPECT_EQ(store_->Count("old.zip").Requests, 1);
  const std::string sha = resource::HexOf(resource::HashOf(*store_->Get("old.zip")));
  // The originals lie in a folder named by the archive's hash. The server half is unpacked too,
  // although this importer reads only the client half.
  EXPECT_TRUE(files::Exists(lib_.Originals() / sha / "game/server/world.txt"));
  // The folder with the suffix belongs to an unpacking in progress and must be gone once the
  // install succeeds.
  EXPECT_FALSE(files::Exists(lib_.Originals() / (sha + ".unpacking")));

  // Installed again elsewhere: the archive and the originals are there already.
  const auto again = install(setup, Options{.BaseDir = files::ToUtf8(root() / "play/base")});
  ASSERT_TRUE(again) << again.error().Text();
  // The store's count runs from its start, so 1 here still means the first install's download and
  // none for the second.
  EXPECT_EQ(store_->Count("old.zip").Requests, 1);
}

TEST_F(OriginalsTest, AClientTheCallerGivesIsUsedAsGiven) {
  const auto table = std::make_shared<const Importers>(importers());
  const install::Setup setup{.Mirror = std::make_shared<http::Client>(trusting(false)),
                             .ImporterTable = table};
  // The setup's mirror client would refuse the store's local address, as the test above shows, so
  // success depends on the client passed in the options.
  const auto installed = install(setup, Options{.HTTP = std::make_shared<http::Client>(trusting(true))});
  ASSERT_TRUE(installed) << installed.error().Text();
  EXPECT_EQ(store_->Count("old.zip").Requests, 1);
}

TEST_F(OriginalsTest, AnArchiveThatFailsHalfwayThroughUnpackingLeavesNothingUnpacked) {
  // Its names pass the checks, but a file stands where a later entry needs a folder.
  const std::string zip = zipOf({{"game/client/data.txt", "old data"}, {"game/x", "a"}, {"game/x/y", "b"}});
  serve(zip, "served-broken");
  const install::Setup setup{.Mirror = std::make_shared<http::Client>(trusting(true)),
                             .ImporterTable = std::make_shared<const Importers>(importers())};
  ASSERT_FALSE(install(setup));
  const std::string sha = resource::HexOf(resource::HashOf(zip));
  // Neither the working folder nor the final one may remain: a leftover final folder could be
  // taken for complete originals by a later install.
  EXPECT_FALSE(files::Exists(lib_.Originals() / (sha + ".unpacking")));
  EXPECT_FALSE(files::Exists(lib_.Originals() / sha));
}

}  // namespace
}  // namespace tarvik::install
