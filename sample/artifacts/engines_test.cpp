// The engine store against the stand-in artifact store, signed with the sample's test key.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "online/engines/store.h"
#include "platform/os/system_name.h"
#include "sample/artifacts/server_testing.h"
#include "sample/artifacts/store.h"
#include "sample/testca/authority.h"

namespace tarvik::storestandin {
namespace {

using namespace std::chrono_literals;

// Serves engine A, signed with the test key, before each test. Stores made by store() keep what
// they fetch in the "engines" folder below root(), so two stores made in one test share what is
// kept there.
class EngineStoreTest : public ServedFolder {
 protected:
  void SetUp() override {
    ServedFolder::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here, before server is dereferenced.
    if (HasFatalFailure()) return;
    PublishEngine(*server, build(code));
  }
  // The program bytes name both the platform and the engine code, so a test that compares contents
  // notices a mix-up of either. The default build time in March lies between the minimums that the
  // retirement test publishes.
  static EngineBuild build(const std::string& code, std::string built = "2026-03-01T00:00:00Z") {
    return EngineBuild{
        code,
        std::string(40, 'b'),
        std::move(built),
        {{"linux-amd64", "linux program of " + code}, {"windows-amd64", "windows program of " + code}}};
  }
  // The keyring holds the test key alone, which is why a stranger's signature is refused. Logf
  // appends to the fixture's logged through this, so the store must not be used after the test
  // ends.
  engines::Store store(std::string platform = "linux-amd64") {
    return engines::Store{.URL = server->Url() + "/",
                          .Dir = root() / "engines",
                          .Platform = std::move(platform),
                          .Logf = [this](std::string_view line) { logged.emplace_back(line); },
                          .Keys = artifacts::Keyring{{KeyId(TestKey().Public), TestKey().Public}}};
  }
  // Passes an empty stop token and no progress callback, since these tests look at neither.
  Result<files::Path> get(const engines::Store& s, std::string_view c) { return s.Get({}, c, nullptr); }
  std::vector<std::string> logged;
  const std::string code = Sha256Hex("engine A");
  const std::string other = Sha256Hex("engine B");
};

TEST_F(EngineStoreTest, BringsAnotherEngineOnceAndKeepsItForBothPlatformNames) {
  // Both rounds use one server and one engines folder, so the second starts with what the first
  // has kept.
  for (const std::string& platform : {std::string(os::SystemName()), std::string("windows-amd64")}) {
    SCOPED_TRACE(platform);
    const engines::Store s = store(platform);
    auto program = get(s, code);
    ASSERT_TRUE(program) << program.error().Text();
    EXPECT_EQ(*program, s.Program(code));
    const std::string name =
        platform == "windows-amd64" ? "skarnclient-windows-amd64.exe" : "skarnclient-linux-amd64";
    EXPECT_EQ(program->filename(), name);
    EXPECT_EQ(files::Read(*program).value(), *server->Get("motor/" + code + "/" + name));
    EXPECT_TRUE(files::Exists(root() / "engines" / code / "manifest"));
    // The compressed form is enough when it arrives whole; the plain form is then never asked for.
    EXPECT_EQ(server->Count("motor/" + code + "/" + name + ".gz").Requests, 1);
    EXPECT_EQ(server->Count("motor/" + code + "/" + name).Requests, 0);

    // Kept: the next call reads nothing of the engine from the store, and marks the folder used.
    std::filesystem::last_write_time(root() / "engines" / code,
                                     std::filesystem::file_time_type::clock::now() - 48h);
    // The count so far is recorded instead of expecting a fixed number, because requests from an
    // earlier round are included in it.
    const int64_t manifests = server->Count("motor/" + code + "/manifest.json").Requests;
    ASSERT_TRUE(get(s, code));
    EXPECT_EQ(server->Count("motor/" + code + "/manifest.json").Requests, manifests);
    // The folder's time was set back 48 hours, so an age below one hour can come only from the
    // second get having renewed it.
    EXPECT_LT(std::filesystem::file_time_type::clock::now() -
                  std::filesystem::last_write_time(root() / "engines" / code),
              1h);
    // Downloads go through temporary files with this prefix; none may stay beside the finished
    // program.
    for (const auto& entry : std::filesystem::directory_iterator(root() / "engines" / code))
      EXPECT_FALSE(files::ToUtf8(entry.path().filename()).starts_with(".vexal-update-"));
  }
  EXPECT_TRUE(logged.empty());
}

TEST_F(EngineStoreTest, OverHttpsCertifiedByTheTestAuthority) {
  auto authority = testca::Make();
  ASSERT_TRUE(authority) << authority.error().Text();
  auto secure = FileServer::Start("127.0.0.1:0", authority->Server);
  ASSERT_TRUE(secure) << secure.error().Text();
  PublishEngine(**secure, build(code));
  // The test authority's root is trusted by this client alone, through extraRoots. The client is
  // declared before the store that points to it and so outlives it.
  http::Client client({.extraRoots = {authority->RootPem}});
  engines::Store s = store();
  s.URL = (*secure)->Url();
  s.Client = &client;
  auto program = get(s, code);
  ASSERT_TRUE(program) << program.error().Text();
  EXPECT_EQ(files::Read(*program).value(), "linux program of " + code);
  // Without this removal the kept program could be returned with no connection made, and the
  // refusal of the certificate would not be seen.
  std::filesystem::remove_all(root() / "engines");
  s.Client = nullptr;  // the default client knows no test authority
  EXPECT_FALSE(get(s, code));
}

TEST_F(EngineStoreTest, AManifestThatCannotBeKeptIsOnlyLogged) {
  // A folder with something in it stands where the manifest file should go, so writing the
  // manifest fails while the program beside it can still be stored.
  std::filesystem::create_directories(root() / "engines" / code / "manifest" / "in the way");
  auto program = get(store(), code);
  ASSERT_TRUE(program) << program.error().Text();
  EXPECT_TRUE(files::Exists(*program));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(
      logged[0].starts_with(fmt::format("engines: keeping the manifest of engine {}: ", code.substr(0, 12))))
      << logged[0];
}

TEST_F(EngineStoreTest, CodesAreCheckedBeforeAnyFileOrNetwork) {
  // In turn: upper-case letters at the right length, a character outside the hex digits, a letter
  // outside ASCII, nothing at all, and one character more than the 64 of a SHA-256 in hex.
  for (const std::string& bad : {std::string(64, 'A'), std::string("a_b"), std::string("\xc3\xa9"),
                                 std::string(), std::string(65, 'a')}) {
    auto got = get(store(), bad);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Is(engines::kNotCode)) << got.error().Text();
  }
  // No request and no engines folder together show that the code was refused before anything was
  // fetched or written.
  EXPECT_EQ(server->TotalRequests(), 0);
  EXPECT_FALSE(files::Exists(root() / "engines"));
}

TEST_F(EngineStoreTest, SignaturesAndCodesOfTheStoreAreHeldToTheirRules) {
  const std::string head =
      fmt::format("engines: the manifest of engine {}: the engine's manifest: ", code.substr(0, 12));
  struct Row {
    const char* name;
    Signing signing;
    // The engine code the manifest is made to claim; empty in the rows that test the signature
    // alone.
    std::string claimed;
    // Null where the error has no kind to check and its text alone is compared.
    const ErrorKind* kind;
    std::string text;
  };
  // The first four rows fail on the signature. The last is signed properly but speaks of engine B,
  // so it gets past the signature and must be caught by comparing the codes.
  const Row rows[] = {
      {"unsigned", Signing::kUnsigned, "", &artifacts::kUnsigned, head + "it is not signed"},
      {"a stranger's", Signing::kStranger, "", &artifacts::kBadSignature,
       head + "its signature is not valid (key"},
      {"changed", Signing::kChanged, "", &artifacts::kBadSignature, head + "its signature is not valid (key"},
      {"of another kind", Signing::kOtherKind, "", &artifacts::kBadSignature,
       head + "its signature is not valid (key"},
      {"another engine's", Signing::kGood, other, nullptr,
       fmt::format("engines: the manifest of engine {} is engine {}'s", code.substr(0, 12),
                   other.substr(0, 12))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EngineBuild b = build(code);
    b.ClaimedCode = row.claimed;
    // Publishes over the files of the row before. As a refused engine leaves no folder, each row
    // has to fetch the manifest again and cannot lean on a kept one.
    PublishEngine(*server, b, row.signing);
    auto got = get(store(), code);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Text().starts_with(row.text)) << got.error().Text();
    if (row.kind) {
      EXPECT_TRUE(got.error().Is(*row.kind));
    }
    EXPECT_FALSE(files::Exists(root() / "engines" / code));
  }
}

TEST_F(EngineStoreTest, ARetiredEngineIsRefusedFetchedOrKept) {
  ASSERT_TRUE(get(store(), code));  // kept, built in March
  // Engine B is built in January, before the February minimum, and is refused without leaving a
  // folder. Engine A, from March, passes the same minimum.
  PublishEngine(*server, build(other, "2026-01-01T00:00:00Z"));
  PublishMinimum(*server, "2026-02-01T00:00:00Z");
  auto old = get(store(), other);
  ASSERT_FALSE(old);
  EXPECT_TRUE(old.error().Is(engines::kRetired));
  EXPECT_NE(old.error().Text().find("was built 2026-01-01T00:00:00Z, before 2026-02-01T00:00:00Z"),
            std::string::npos);
  EXPECT_FALSE(files::Exists(root() / "engines" / other));
  EXPECT_TRUE(get(store(), code));  // March is not before February
  EXPECT_TRUE(files::Exists(root() / "engines" / "minimum"));

  // A newer minimum retires the kept build without removing it; an older one changes nothing.
  PublishMinimum(*server, "2026-04-01T00:00:00Z");
  EXPECT_TRUE(get(store(), code).error().Is(engines::kRetired));
  EXPECT_TRUE(files::Exists(store().Program(code)));
  // The April minimum is the one kept by now. The one of 15 January published next is older, so it
  // must neither replace these bytes nor bring the March build back.
  const std::string kept = *files::Read(root() / "engines" / "minimum");
  PublishMinimum(*server, "2026-01-15T00:00:00Z");
  EXPECT_TRUE(get(store(), code).error().Is(engines::kRetired));
  EXPECT_EQ(*files::Read(root() / "engines" / "minimum"), kept);

  // With the store out of reach, the kept minimum still holds; with the kept manifest gone, the
  // build may be retired and cannot be told.
  engines::Store away = store();
  away.URL = "http://store.example";
  EXPECT_TRUE(get(away, code).error().Is(engines::kRetired));
  // The kept manifest is what tells when the program was built. Without it and without a store
  // there is no time to compare with the minimum, so the get fails instead of guessing.
  std::filesystem::remove(root() / "engines" / code / "manifest");
  auto unknown = get(away, code);
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().Text().find("may be, and its manifest is not at hand"), std::string::npos);
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(EngineStoreTest, MinimumTroublesAreLoggedAndNeverFailAGet) {
  ASSERT_TRUE(get(store(), code));
  EXPECT_TRUE(logged.empty());  // no minimum in the store at all: silent
  // This minimum lies after the March build and would retire it if it were believed. Being
  // unsigned, it costs one log line and the get succeeds.
  PublishMinimum(*server, "2027-01-01T00:00:00Z", Signing::kUnsigned);
  ASSERT_TRUE(get(store(), code));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("engines: the minimum of the store: ")) << logged[0];

  // A record of exactly 1 MiB is read, one byte more is too big.
  std::string record = "{\"format\": 1, \"built\": \"2026-04-01T00:00:00Z\"}";
  // Spaces after the object keep the JSON valid while bringing it to exactly 1048576 bytes. The
  // signature below is made over the padded record, so the padding has to come first.
  record.resize(1 << 20, ' ');
  server->Put("motor/minimum.json", record);
  server->Put("motor/minimum.sig", SignatureLine(TestKey(), buildinfo::MinimumEngineDomain(), record));
  EXPECT_TRUE(get(store(), code).error().Is(engines::kRetired));
  // The signature is not renewed for the longer record; the logged message is about the size, not
  // the signature.
  server->Put("motor/minimum.json", record + " ");
  logged.clear();
  // The April minimum kept by the get above would go on retiring the build, so it is removed
  // before the oversized record is tried.
  std::filesystem::remove(root() / "engines" / "minimum");
  ASSERT_TRUE(get(store(), code));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("minimum.json is too big"), std::string::npos) << logged[0];

  // A broken kept minimum is logged and left for the store's.
  ASSERT_TRUE(files::WriteInPlace(root() / "engines" / "minimum", "\n{}"));
  logged.clear();
  ASSERT_TRUE(get(store(), code));
  // Only the first line is looked at, since the oversized record is still in the store and may be
  // logged as well.
  EXPECT_TRUE(logged.at(0).starts_with("engines: the minimum kept in ")) << logged[0];
}

TEST_F(EngineStoreTest, NoStoreNoPlatformNoFolderFormAndNoLeftovers) {
  engines::Store away = store();
  away.URL = "http://store.example";
  EXPECT_TRUE(get(away, code).error().Is(engines::kNoStore));
  // With no minimum known, a present program is returned untested even without a store.
  ASSERT_TRUE(files::MakeFolders(root() / "engines" / other));
  // One byte that matches no published engine: being present is enough here, and the content is
  // not compared with anything.
  ASSERT_TRUE(files::WriteInPlace(away.Program(other), "x"));
  EXPECT_TRUE(get(away, other));

  EXPECT_EQ(get(store("plan9-amd64"), code).error().Text(), "engines: no engine has a game for plan9-amd64");
  // For a platform without a program name, Program gives the engine's folder itself.
  EXPECT_EQ(store("plan9-amd64").Program(code), root() / "engines" / code);

  const std::string third = Sha256Hex("engine C");
  EngineBuild foldered = build(third);
  PublishEngine(*server, foldered);
  // Rewrite the manifest in the folder form, which validates but is not taken here.
  std::string manifest = *server->Get("motor/" + third + "/manifest.json");
  // The names are searched with their opening quote but no closing one, so a longer name that
  // begins the same, such as one ending in .gz, gets the folder too.
  for (const char* name :
       {"skarnclient-linux-amd64", "skarnclient-windows-amd64.exe", "server-linux.tar.gz"}) {
    const std::string quoted = std::string("\"") + name;
    // The insertion is 65 characters long, the 64 of the code and a slash, and starts after the
    // quote. Going on from at + 70 lands past it, inside the name just handled.
    for (size_t at = manifest.find(quoted); at != std::string::npos; at = manifest.find(quoted, at + 70))
      manifest.insert(at + 1, third + "/");
  }
  server->Put("motor/" + third + "/manifest.json", manifest);
  // The manifest's bytes have changed, so it needs a new signature; with the old one the get would
  // fail on that and never reach the missing game.
  server->Put("motor/" + third + "/manifest.sig",
              SignatureLine(TestKey(), buildinfo::EngineManifestDomain(), manifest));
  EXPECT_EQ(get(store(), third).error().Text(),
            fmt::format("engines: engine {} has no game for linux-amd64", third.substr(0, 12)));

  // Both forms must fail for the get to fail, since a bad compressed download is followed by a try
  // of the plain one.
  server->SetFault("motor/" + code + "/skarnclient-linux-amd64.gz", Fault::WrongBytes());
  server->SetFault("motor/" + code + "/skarnclient-linux-amd64", Fault::Cut(3));
  auto failed = get(store(), code);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(
      failed.error().Text().starts_with(fmt::format("engines: the game of engine {}: ", code.substr(0, 12))));
  EXPECT_FALSE(files::Exists(root() / "engines" / code));
}

using KeptFileTest = files::TestFolder;

TEST_F(KeptFileTest, OneSignatureLineThenTheBytes) {
  const files::Path path = root() / "manifest";
  // The extra line ends after the signature are cut down to one, or the blank lines would be read
  // back as part of the bytes.
  ASSERT_TRUE(engines::WriteKept(path, "{}\n", "vexal-sig 1 k s\n\n\n"));
  EXPECT_EQ(*files::Read(path), "vexal-sig 1 k s\n{}\n");
  for (const auto& entry : std::filesystem::directory_iterator(root()))
    EXPECT_EQ(entry.path().filename(), "manifest");
  auto read = engines::ReadKept(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Signature, "vexal-sig 1 k s\n");
  EXPECT_EQ(read->Bytes, "{}\n");
  // The first line end closes the signature when the file is read, so one with a line end inside
  // could not be read back whole and is refused.
  EXPECT_EQ(engines::WriteKept(path, "", "a\nb").error().Text(), "a signature of more than a line");

  // Writers of one kept file at once leave one whole of theirs.
  for (int round = 0; round < 20; ++round) {
    // Six threads write the same path at once. Writer i writes 200000 + i bytes of the letter 'a'
    // + i, so the size of the file tells whose it is: 200003 bytes must all be 'd'.
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) {
      // The index is captured by value because the loop changes it while the threads run.
      writers.emplace_back([&, i] {
        (void)engines::WriteKept(path, std::string(200000 + i, static_cast<char>('a' + i)), "sig");
      });
    }
    for (auto& writer : writers) writer.join();
    auto whole = engines::ReadKept(path);
    ASSERT_TRUE(whole);
    // Checked before the subtraction, which is unsigned and would wrap round to a huge number for
    // a shorter file.
    ASSERT_GE(whole->Bytes.size(), 200000u);
    const size_t writer = whole->Bytes.size() - 200000;
    EXPECT_EQ(whole->Bytes, std::string(200000 + writer, static_cast<char>('a' + writer)));
  }

  put("unsigned", "\n{}");
  EXPECT_EQ(engines::ReadKept(root() / "unsigned")->Signature, "");
  put("no line", "{}");
  EXPECT_TRUE(engines::ReadKept(root() / "no line").error().Text().ends_with("is not a kept file"));
  // The limit is 2 MiB, 2097152 bytes for the whole file, and this is one byte more. The file is
  // all line ends, so its first byte closes an empty signature and its size is all that can be
  // wrong.
  put("big", std::string(2097153, '\n'));
  EXPECT_TRUE(engines::ReadKept(root() / "big").error().Text().ends_with("big is too big"));
  put("just", std::string(2097152, '\n'));
  EXPECT_TRUE(engines::ReadKept(root() / "just"));
}

}  // namespace
}  // namespace tarvik::storestandin
