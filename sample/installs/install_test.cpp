// Installing a base and its mods from the stand-in game server over TLS, and from an HTTPS
// mirror under the test authority, with the content faults switched on the real sockets.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/files/walk.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/chunks.h"
#include "online/resource/mirror.h"
#include "sample/artifacts/server.h"
#include "sample/installs/served.h"
#include "sample/standin/standin.h"
#include "sample/testca/authority.h"
#include "support/bases.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

// A test starts the server with built content, then installs into lib_, which lasts for the whole
// test: a later run finds what an earlier one cached unless the test removes the folder.
class InstallFromStandinTest : public files::TestFolder {
 protected:
  Content build(std::string_view big) {
    // The base's folder reads builds_ and the mod's folder below raises it, so both carry the same
    // number and the next build in the test gets fresh folders.
    auto base = testsupport::BaseBuilder(root() / ("served-" + std::to_string(builds_)))
                    .Content()
                    .File("client/main.lua", "print(1)")
                    .File("shared/big.json", "\"" + std::string(big) + "\"")
                    .Build();
    auto mod = testsupport::ModBuilder(root() / ("mod-" + std::to_string(builds_++)) / "m", "m")
                   .File("client/main.lua", "print(2)")
                   .Build();
    EXPECT_TRUE(base && mod);
    return contentOf(*base, {*mod});
  }
  void start(Content content) {
    Options options;
    options.Folder = root() / "server";
    options.Content = std::move(content);
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }
  install::Dial dialler() {
    // The address is read at each dial rather than when the dialler is made, and each dial is
    // counted, so a test can tell how often an install went back to the game server.
    return [this]() -> Result<std::unique_ptr<resource::Conn>> {
      ++dials_;
      TRY(auto conn, transport::Dial(server_->Address(), transport::PinFile{.Path = lib_.Pins()}));
      return resource::OverTransport(std::move(conn));
    };
  }
  Result<install::Installed> installOnce(const tasks::StopToken& stop = {},
                                         const install::OnProgress& progress = {}) {
    TRY(auto session, install::Session::Connect(stop, dialler(), lib_, setup_));
    return session->Install(stop, progress, install::Options{.Server = "standin"});
  }
  size_t cached() const {
    size_t n = 0;
    (void)files::Walk(lib_.Cache().Dir, [&](const files::WalkEntry& e) -> Result<files::WalkStep> {
      // Only files whose names parse as cache names count, so anything else lying in the cache
      // folder is left out. The walk's own result is dropped: if it stops early, the number covers
      // what it saw until then.
      n += e.Type == files::FileType::kFile && resource::CachedName(e.Full.filename().string()).has_value();
      return files::WalkStep::kContinue;
    });
    return n;
  }

  clock::SystemWall wall_;
  std::unique_ptr<Server> server_;
  install::Library lib_{.Dir = root() / "library"};
  install::Setup setup_;
  int dials_ = 0;
  int builds_ = 0;
};

TEST_F(InstallFromStandinTest, InstallsOverTheGameConnectionThroughEveryChunkFault) {
  // The two quotes around the text make big.json 5 x 16384 + 2 bytes, so it takes six chunks and a
  // fault can strike with part of the file already received.
  start(build(std::string(5 * resource::kChunkBytes, 'b')));
  ContentFaults& faults = server_->Contents();
  struct Row {
    std::string name;
    std::atomic<int64_t>* fault;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"failure 2", &faults.FailChunk, "resource: the base changed on disk since the server started"},
      {"reordered", &faults.Reorder, "resource: Chunk out of place"},
      {"short", &faults.Short, "resource: Chunk out of place"},
      {"oversized", &faults.Oversized, "resource: a file does not match its hash"},
  };
  faults.ChunkCode = 2;
  // The server's chunk count runs on across the rows, so each fault is set two past the present
  // count instead of at a fixed number, and put back to -1 before the next row.
  for (const Row& row : rows) {
    *row.fault = faults.ChunksSent + 2;
    const size_t before = cached();
    const auto installed = installOnce();
    ASSERT_FALSE(installed) << row.name;
    EXPECT_NE(installed.error().Text().find(row.text), std::string::npos)
        << row.name << ": " << installed.error().Text();
    *row.fault = -1;
    EXPECT_GE(cached(), before) << row.name;  // what was stored before the fault stays
    // A failed install must not be recorded under the server's name; the record appears only after
    // the clean run below.
    EXPECT_FALSE(lib_.Server("standin").second) << row.name;
  }
  // Then a clean run completes, fetching only what had not arrived whole.
  const int64_t bytesBefore = faults.ChunkBytes;
  const auto installed = installOnce();
  ASSERT_TRUE(installed) << installed.error().Text();
  EXPECT_TRUE(lib_.Server("standin").second);
  EXPECT_LT(faults.ChunkBytes - bytesBefore, 6 * int64_t(resource::kChunkBytes));
}

TEST_F(InstallFromStandinTest, RefusesBusyServersHostileManifestsAndAChangedBase) {
  start(build("x"));
  ContentFaults& faults = server_->Contents();
  faults.FailPage = 1;
  auto busy = installOnce();
  ASSERT_FALSE(busy);
  EXPECT_TRUE(busy.error().Is(resource::kBusy));
  // Each switch goes back before the next case, because all of them act on the same server and a
  // leftover one could decide the next result.
  faults.FailPage = -1;

  faults.HostilePath = true;
  auto hostile = installOnce();
  EXPECT_EQ(hostile.error().Text(), "resource: the manifest places a file at \"../escape\"");
  // From the library folder, "../escape" would land beside it, directly under root().
  EXPECT_FALSE(files::Exists(root() / "escape"));
  faults.HostilePath = false;

  faults.Pages = 1025;
  EXPECT_EQ(installOnce().error().Text(), "resource: the manifest is too long");
  faults.Pages = 0;

  // The server restarts with another base between the manifest and the chunks.
  auto session = install::Session::Connect({}, dialler(), lib_, setup_);
  ASSERT_TRUE(session);
  // Connect and Install are called apart here, since installOnce() leaves no gap for a restart.
  // The session still holds the manifest of base "x", whose big.json the server no longer has once
  // it serves "y".
  server_->Restart(build("y"));
  const auto changed = (*session)->Install({}, {}, {});
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().Is(resource::kChanged)) << changed.error().Text();
}

TEST_F(InstallFromStandinTest, TakesFromAnHttpsMirrorAndDialsAgainOnlyForWhatItLacks) {
  auto authority = testca::Make();
  ASSERT_TRUE(authority);
  auto mirror = storestandin::FileServer::Start("127.0.0.1:0", authority->Server);
  ASSERT_TRUE(mirror);
  http::ClientOptions options = resource::MirrorClientOptions(true);
  // The mirror's certificate comes from the test authority, so the client has to be given that
  // root to accept it.
  options.extraRoots = {authority->RootPem};
  setup_.Mirror = std::make_shared<http::Client>(options);

  Content content = build(std::string(3 * resource::kChunkBytes, 'm'));
  content.ArtifactsURL = (*mirror)->Url() + "/";
  for (const ContentFile& file : content.Files) {
    const std::string hex = resource::HexOf(resource::HashOf(file.Bytes));
    // A file lies under its own hash, in a folder named by the first two digits: a hash starting
    // "ab12" goes to "files/ab/ab12...". Leaving out big.json forces one fetch from the game
    // server.
    if (file.Path != "shared/big.json") (*mirror)->Put("files/" + hex.substr(0, 2) + "/" + hex, file.Bytes);
  }
  start(content);
  const auto installed = installOnce();
  ASSERT_TRUE(installed) << installed.error().Text();
  // The first dial serves the manifest, the second the file left out above.
  EXPECT_EQ(dials_, 2);                          // the mirror lacked one file
  EXPECT_EQ(server_->Contents().ChunksSent, 4);  // 3 x 16384 + 2 bytes
  EXPECT_GT((*mirror)->TotalRequests(), 5);

  // The same mirror through a client that refuses local addresses gives nothing; every file then
  // comes over the game connection.
  std::filesystem::remove_all(lib_.Dir);
  // The library was removed first, as cached files would otherwise satisfy the install without
  // asking either source. An unchanged request count then shows that the refusal came before
  // anything reached the mirror.
  options.refuseLocal = true;
  setup_.Mirror = std::make_shared<http::Client>(options);
  const int64_t requests = (*mirror)->TotalRequests();
  ASSERT_TRUE(installOnce());
  EXPECT_EQ((*mirror)->TotalRequests(), requests);
}

TEST_F(InstallFromStandinTest, CancellingWhileChunksComeClosesTheConnectionWithinASecond) {
  start(build(std::string(2000 * resource::kChunkBytes, 'c')));
  tasks::StopSource stop;
  std::chrono::steady_clock::time_point stopped;
  const auto installed = installOnce(stop.Token(), [&](const install::Progress& p) {
    // The threshold is 100 x 16384 = 1638400 bytes, about a twentieth of the file, so plenty is
    // left to cancel. Checking Stopped() keeps later reports from moving the start of the measured
    // second.
    if (p.Stage == "files" && p.BytesDone > 100 * int64_t(resource::kChunkBytes) && !stop.Stopped()) {
      stopped = std::chrono::steady_clock::now();
      stop.Stop();
    }
  });
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().Is(kCancelled));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
  // The whole file would take 2001 chunks, so a count below 2000 shows that the server stopped
  // sending early.
  EXPECT_LT(server_->Contents().ChunksSent, 2000);
}

}  // namespace
}  // namespace tarvik::standin
