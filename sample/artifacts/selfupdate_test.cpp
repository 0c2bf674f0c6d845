// The program's own downloads and updates against the stand-in update server.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/times.h"
#include "online/selfupdate/address.h"
#include "online/selfupdate/download.h"
#include "online/selfupdate/update.h"
#include "sample/artifacts/server_testing.h"
#include "sample/artifacts/store.h"

namespace tarvik::storestandin {
namespace {

using namespace std::chrono_literals;
using selfupdate::Release;

// Serves version v2 of a 300000-byte program in plain and gzip form. Downloads land in root(),
// where entries() can count what they leave behind.
class DownloadTest : public ServedFolder {
 protected:
  void SetUp() override {
    ServedFolder::SetUp();
    if (HasFatalFailure()) return;
    // The content must be filled in before it is published, and before release() takes its digest.
    // The bytes repeat after 251 places and neighbours differ, so lost or shifted bytes change the
    // content, which zeros would not show so well.
    for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>((i * 7919) % 251);
    PublishUpdate(*server, "cliente", "v2", "2026-05-01T00:00:00Z", {{"linux-amd64", program}});
  }
  // Builds by hand the release that a manifest would describe, so that downloads can be tested
  // without the update check. The program is packed again to learn the gzip size, which has to
  // agree with the file the server holds.
  Release release() const {
    const std::string gzip = Gzip(program);
    return Release{"v2", server->Url() + "/cliente/skarnclient-linux-amd64",
                   server->Url() + "/cliente/skarnclient-linux-amd64.gz",
                   selfupdate::File{
                       "skarnclient-linux-amd64", Sha256Hex(program), static_cast<int64_t>(program.size()),
                       selfupdate::Packed{"skarnclient-linux-amd64.gz", static_cast<int64_t>(gzip.size())}}};
  }
  Result<files::Path> download(const Release& r, std::chrono::milliseconds stall = 2s,
                               const tasks::StopToken& stop = {}) {
    // Cleared on every call, so reports tells of the latest download alone.
    reports.clear();
    return selfupdate::Download(
        stop, nullptr, root(), stall, [&](int64_t done, int64_t total) { reports.emplace_back(done, total); },
        r);
  }
  // Counts whatever lies directly in root(), finished downloads and leftovers alike; the empty
  // braces make the end iterator.
  size_t entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(root()), {}));
  }
  std::string program = std::string(300000, '\0');
  std::vector<std::pair<int64_t, int64_t>> reports;
  const std::string plain = "cliente/skarnclient-linux-amd64";
  const std::string packed = "cliente/skarnclient-linux-amd64.gz";
};

TEST_F(DownloadTest, TheGzipFormArrivesVerifiedAsAnExecutableTemporary) {
  auto got = download(release());
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_TRUE(files::ToUtf8(got->filename()).starts_with(".vexal-update-"));
  EXPECT_EQ(files::Read(*got).value(), program);
  // The temporary is already executable, so it can take the program's place as it is.
  EXPECT_EQ(files::Info(*got)->ModeBits & 0777, 0755u);
  EXPECT_EQ(server->Count(plain).Requests, 0);
  ASSERT_FALSE(reports.empty());
  // While the gzip form is fetched, progress counts compressed bytes, so the last report has the
  // gzip size as both done and total.
  EXPECT_EQ(reports.back(), std::make_pair(release().Entry.Gzip->Size, release().Entry.Gzip->Size));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(DownloadTest, AFailedGzipFallsBackToThePlainFormCountedAfresh) {
  // Four ways for the gzip form to fail: wrong content, an early end, no file, and a server that
  // falls silent for longer than the 300 ms allowed below.
  const Fault faults[] = {Fault::WrongBytes(), Fault::Cut(100), Fault::Answer(404), Fault::Stall(50)};
  for (const Fault& fault : faults) {
    server->SetFault(packed, fault);
    auto got = download(release(), 300ms);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(files::Read(*got).value(), program);
    // Removed in each round, so anything entries() finds at the end was left by a failed gzip
    // attempt.
    std::filesystem::remove(*got);
    // Compressed counts against the gzip size, then counts from nothing against the plain size.
    const int64_t plainSize = static_cast<int64_t>(program.size());
    // The first report whose total is the plain size marks the change of form. This works because
    // the gzip size is not 300000 too.
    const auto restart =
        std::find_if(reports.begin(), reports.end(), [&](auto& r) { return r.second == plainSize; });
    ASSERT_NE(restart, reports.end());
    // A 404 brings no bytes of the file, so the plain form's reports come first and the distance
    // is 0. The other three faults let some compressed bytes through, so at least one report
    // stands before the restart.
    EXPECT_EQ(restart - reports.begin() > 0, fault.What != Fault::Kind::kStatus);
    for (auto r = reports.begin(); r != restart; ++r) EXPECT_EQ(r->second, release().Entry.Gzip->Size);
    for (auto r = restart; r != reports.end(); ++r) {
      EXPECT_EQ(r->second, plainSize);
      // The first plain report has none of its own form before it. The later ones must rise
      // strictly, which also rules out the same count being reported twice.
      if (r != restart) {
        EXPECT_GT(r->first, (r - 1)->first);
      }
    }
    EXPECT_EQ(reports.back().first, static_cast<int64_t>(program.size()));
  }
  EXPECT_EQ(entries(), 0u);
}

TEST_F(DownloadTest, WhenBothFormsFailBothFailuresAreTold) {
  server->SetFault(packed, Fault::WrongBytes());
  server->SetFault(plain, Fault::Answer(500));
  auto got = download(release());
  ASSERT_FALSE(got);
  const std::string text = got.error().Text();
  // The two failures are joined by a line break, the gzip form's first, each headed by its own
  // address.
  const size_t lineBreak = text.find('\n');
  ASSERT_NE(lineBreak, std::string::npos) << text;
  EXPECT_TRUE(text.starts_with(server->Url() + "/" + packed + ": ")) << text;
  EXPECT_EQ(text.substr(lineBreak + 1), server->Url() + "/" + plain + ": 500 Internal Server Error");
  EXPECT_EQ(entries(), 0u);
}

TEST_F(DownloadTest, SizeAndDigestAreHeldToThePublishedOnes) {
  Release r = release();
  // Without a gzip address just the plain form is tried, so the error is a single line about that
  // address.
  r.GzipURL.clear();
  struct Row {
    const char* name;
    std::function<void(Release&)> change;
    Fault fault;
    std::string want;
  };
  const std::string url = server->Url() + "/" + plain;
  // The first two rows change the published size, not the served file: 299999 published against
  // 300000 served is too big, and 300001 published ends as "300000 bytes of 300001".
  const Row rows[] = {
      {"one byte longer", [](Release& r) { r.Entry.Size -= 1; }, {}, url + " is bigger than published"},
      {"one byte shorter",
       [](Release& r) { r.Entry.Size += 1; },
       {},
       fmt::format("{}: {} bytes of {}", url, program.size(), program.size() + 1)},
      {"endless", [](Release&) {}, Fault::Endless(), url + " is bigger than published"},
      {"wrong bytes", [](Release&) {}, Fault::WrongBytes(), url + ": sha256 "},
      {"upper-case digest",
       [](Release& r) {
         // The digest is compared as text, so the right digest in upper case is refused. The cast
         // to unsigned char is needed because toupper is undefined for negative values.
         for (char& c : r.Entry.Sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       {},
       url + ": sha256 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh copy for every row, so one row's change of size or digest does not carry over to the
    // next.
    Release changed = r;
    row.change(changed);
    server->SetFault(plain, row.fault);
    auto got = download(changed);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Text().starts_with(row.want)) << got.error().Text();
  }
  EXPECT_EQ(entries(), 0u);
}

TEST_F(DownloadTest, AStallHeadsItsMessageButASlowSteadyServerNeverStalls) {
  Release r = release();
  r.GzipURL.clear();
  server->SetFault(plain, Fault::Stall(1000));
  const auto start = std::chrono::steady_clock::now();
  auto stalled = download(r, 300ms);
  ASSERT_FALSE(stalled);
  EXPECT_TRUE(stalled.error().Is(selfupdate::kStalled));
  EXPECT_TRUE(stalled.error().Text().starts_with("the download stopped coming: ")) << stalled.error().Text();
  // Far above the 300 ms limit to allow for a busy machine, yet low enough to show that the
  // download did not wait for the server.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  server->SetFault(plain, Fault::Slow(30000, 100ms));  // a second in all, never 300 ms without a byte
  // The whole download takes about a second, 300000 bytes at 30000 every 100 ms, which is over
  // three times the limit. It passes because the limit runs from the last bytes received and not
  // from the start.
  auto slow = download(r, 300ms);
  ASSERT_TRUE(slow) << slow.error().Text();
}

TEST_F(DownloadTest, CancellingEndsTheDownloadWithinASecondAndTriesNoPlainForm) {
  server->SetFault(packed, Fault::Stall(10));
  tasks::StopSource source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    source.Stop();
  });
  const auto start = std::chrono::steady_clock::now();
  // With 30 s allowed for a stall, nothing but the stop request can end this download within the
  // time checked below.
  auto got = download(release(), 30s, source.Token());
  // Joined before any ASSERT, because a failed one returns from the test and destroying a thread
  // that is still joinable ends the whole program.
  canceller.join();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kCancelled)) << got.error().Text();
  // The stop comes after 200 ms, which leaves one second for the download to notice it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);
  // A stop is not a failure of the gzip form, so it must not lead on to the plain one.
  EXPECT_EQ(server->Count(plain).Requests, 0);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(DownloadTest, RedirectsGoOnlyToTrustedAddresses) {
  Release r = release();
  r.GzipURL.clear();
  server->Put("elsewhere/program", program);
  // The first redirect stays on the server's own address and is followed to the end, digest check
  // included.
  server->SetFault(plain, Fault::Redirect(server->Url() + "/elsewhere/program"));
  auto followed = download(r);
  ASSERT_TRUE(followed) << followed.error().Text();

  // A named host over plain HTTP is refused, and so is another scheme even when it points to this
  // machine: both the scheme and the host count.
  for (const char* to : {"http://downloads.example/program", "ftp://127.0.0.1/program"}) {
    server->SetFault(plain, Fault::Redirect(to, 307));
    auto refused = download(r);
    ASSERT_FALSE(refused) << to;
    EXPECT_TRUE(refused.error().Is(selfupdate::kUntrustedAddress)) << refused.error().Text();
  }
}

// Adds a running program to the served release: v1 made in April, with v2 from May on offer, so an
// update is due unless a test changes something.
class UpdaterTest : public DownloadTest {
 protected:
  selfupdate::Updater updater() {
    // Every call writes the running program anew, which undoes an update installed earlier in the
    // same test.
    put("skarnclient", "running program");
    return selfupdate::Updater{.ManifestURL = server->Url() + "/cliente/latest.json",
                               .Current = "v1",
                               .Built = *text::ParseRfc3339("2026-04-01T00:00:00Z"),
                               .Platform = "linux-amd64",
                               .Exe = root() / "skarnclient",
                               .Aside = true};
  }
  Result<selfupdate::UpdateResult> run(const selfupdate::Updater& u) {
    stages.clear();
    return u.Run({}, [&](const selfupdate::Progress& p) {
      // Progress is reported many times within a stage; keeping just the changes gives the order
      // of the stages.
      if (stages.empty() || stages.back() != p.Stage) stages.push_back(p.Stage);
    });
  }
  std::vector<selfupdate::Stage> stages;
};

TEST_F(UpdaterTest, TheThirdAddressAnswersAndItsFilesAreTaken) {
  auto u = updater();
  // The update lies under "descargas" only; the first address answers 500, the second is closed.
  PublishUpdate(*server, "descargas", "v2", "2026-05-01T00:00:00Z", {{"linux-amd64", program}});
  // With the files of the first folder gone, the update can succeed only if the program's address
  // is taken from beside the manifest that answered.
  server->Drop("cliente/skarnclient-linux-amd64");
  server->Drop("cliente/skarnclient-linux-amd64.gz");
  server->SetFault("cliente/latest.json", Fault::Answer(500));
  // Nothing is expected to listen on port 1, so this address fails on connecting, while the first
  // fails with a status.
  u.Fallback = {"http://127.0.0.1:1/latest.json", server->Url() + "/descargas/latest.json"};
  auto result = run(u);
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_TRUE(result->Updated);
  EXPECT_EQ(result->Reason, "");
  EXPECT_EQ(result->Release.Version, "v2");
  EXPECT_EQ(result->Release.URL, server->Url() + "/descargas/skarnclient-linux-amd64");
  EXPECT_EQ(files::Read(root() / "skarnclient").value(), program);
  // Aside is set, so the replaced program is kept under its name with ".old" added.
  EXPECT_EQ(files::Read(root() / "skarnclient.old").value(), "running program");
  const std::vector<selfupdate::Stage> want = {selfupdate::Stage::kChecking, selfupdate::Stage::kDownloading,
                                               selfupdate::Stage::kInstalling};
  EXPECT_EQ(stages, want);

  // With every address failing, each failure is told on a line of its own.
  server->SetFault("descargas/latest.json", Fault::Answer(404));
  auto failed = run(u);
  ASSERT_FALSE(failed);
  const std::string text = failed.error().Text();
  // Three addresses make three failures, and so two line breaks between them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_TRUE(text.starts_with(u.ManifestURL + ": ")) << text;
}

TEST_F(UpdaterTest, EachAddressHasItsTimeAndACancelledCheckTriesNoOther) {
  auto u = updater();
  u.CheckTimeout = 300ms;
  server->SetFault("cliente/latest.json", Fault::Stall(5));
  const auto start = std::chrono::steady_clock::now();
  // No fallback is set yet, so the timeout of the one address is the result of the whole run.
  auto late = run(u);
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().Is(kTimeout)) << late.error().Text();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);

  PublishUpdate(*server, "descargas", "v2", "2026-05-01T00:00:00Z", {{"linux-amd64", program}});
  // Raised so that the check is still waiting on the stalled address when the stop arrives; at 300
  // ms the timeout could come close to it and hide which of the two ended the check.
  u.CheckTimeout = 30s;
  u.Fallback = {server->Url() + "/descargas/latest.json"};
  tasks::StopSource source;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    source.Stop();
  });
  // Called directly because run() passes an empty stop token. A null progress callback is
  // accepted.
  auto cancelled = u.Run(source.Token(), nullptr);
  canceller.join();
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled)) << cancelled.error().Text();
  // The fallback holds a good update, so a request there would mean the stop was taken for an
  // ordinary failure.
  EXPECT_EQ(server->Count("descargas/latest.json").Requests, 0);
  EXPECT_EQ(files::Read(root() / "skarnclient").value(), "running program");
}

TEST_F(UpdaterTest, ReasonsNotToInstall) {
  struct Row {
    const char* name;
    std::string version, built, tried, platform;
    // When the running program was made; a default Time stands for unknown.
    text::Time running;
    std::string reason;  // empty: installed
  };
  const text::Time april = *text::ParseRfc3339("2026-04-01T00:00:00Z");
  // An update must be strictly newer: the same instant is refused, and so is a manifest that gives
  // no time. When the running program's own time is unknown there is nothing to compare, and the
  // last row installs. The row with v2 as Tried is refused because the program still calls itself
  // v1, which would otherwise bring the same update round again.
  const Row rows[] = {
      {"same version", "v1", "2026-05-01T00:00:00Z", "", "linux-amd64", april, "up to date"},
      {"no program", "v2", "2026-05-01T00:00:00Z", "", "windows-amd64", april,
       "no program of version v2 for windows-amd64"},
      {"same instant", "v2", "2026-04-01T00:00:00Z", "", "linux-amd64", april,
       "version v2 is older than v1 (made 2026-04-01T00:00:00Z, this one 2026-04-01T00:00:00Z); not going "
       "back"},
      {"no time said", "v2", "", "", "linux-amd64", april,
       "version v2 is older than v1 (made before manifests said when, this one 2026-04-01T00:00:00Z); not "
       "going "
       "back"},
      {"tried before", "v2", "2026-05-01T00:00:00Z", "v2", "linux-amd64", april,
       "the update to v2 brought a program of version v1; not trying again"},
      {"own time unknown", "v2", "", "", "linux-amd64", text::Time(), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PublishUpdate(*server, "cliente", row.version, row.built, {{"linux-amd64", program}});
    // Made inside the loop so that every row starts with the old program in place.
    auto u = updater();
    u.Tried = row.tried;
    u.Platform = row.platform;
    u.Built = row.running;
    auto result = run(u);
    ASSERT_TRUE(result) << result.error().Text();
    EXPECT_EQ(result->Reason, row.reason);
    EXPECT_EQ(result->Updated, row.reason.empty());
    // The file itself is checked as well as the result: a refusal must leave the old program's
    // bytes alone.
    EXPECT_EQ(files::Read(root() / "skarnclient").value(), row.reason.empty() ? program : "running program");
  }
}

TEST_F(UpdaterTest, AManifestOfOneMebibyteIsReadAndOneByteMoreIsNot) {
  std::string manifest = *server->Get("cliente/latest.json");
  while (manifest.back() == '\n') manifest.pop_back();
  // Spaces after the JSON do not change its meaning, so the manifest stays valid at exactly
  // 1048576 bytes and its size is the one thing tested.
  manifest.resize(1 << 20, ' ');
  server->Put("cliente/latest.json", manifest);
  auto read = selfupdate::FetchManifest({}, nullptr, server->Url() + "/cliente/latest.json");
  ASSERT_TRUE(read) << read.error().Text();
  // One more space gives 1048577 bytes. The content would still parse, so the refusal comes from
  // the size.
  server->Put("cliente/latest.json", manifest + " ");
  auto big = selfupdate::FetchManifest({}, nullptr, server->Url() + "/cliente/latest.json");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().Text(), "the update manifest is too big");
}

}  // namespace
}  // namespace tarvik::storestandin
