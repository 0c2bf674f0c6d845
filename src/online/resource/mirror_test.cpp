/*
 * Tests address checking, the two questions to the game server, and the download itself. The first
 * two groups need no network: they call MirrorURL directly or answer through a scripted
 * connection. The download tests run real clients against loopback servers, so they use a client
 * that allows local addresses, except where the refusal itself is tested. The fixture's server
 * answers from a map of contents, while the stall and stop tests bring servers of their own that
 * hold an answer back.
 */
#include "online/resource/mirror.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "online/resource/scripted_conn.h"
#include "platform/http/server.h"
#include "platform/net/dial.h"

namespace tarvik::resource {
namespace {

using protocol::Message;
using protocol::MessageRef;

// In the good cases only trailing slashes go: an upper-case scheme, a port and an inner path come
// back as written.
TEST(MirrorURL, AcceptsHttpsAndLoopbackHttpOnly) {
  const std::pair<std::string_view, std::string_view> good[] = {
      {"", ""},
      {"https://m.example/", "https://m.example"},
      {"https://m.example/store///", "https://m.example/store"},
      {"HTTPS://m.example:8443/a", "HTTPS://m.example:8443/a"},
      {"http://localhost:8080/", "http://localhost:8080"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9"},
      {"http://127.5.0.1", "http://127.5.0.1"},
      {"http://[::1]:80/x", "http://[::1]:80/x"},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:127.0.0.1]"},
  };
  for (const auto& [in, out] : good) {
    const auto got = MirrorURL(in);
    ASSERT_TRUE(got) << in << ": " << got.error().Text();
    EXPECT_EQ(*got, out);
  }
  for (const std::string_view bad :
       {"https://m.example/?", "https://m.example/?a=1", "https://m.example/#x", "https://u:p@m.example/",
        "http://m.example/", "http://10.0.0.1/", "http://[::2]/", "http://localhost.example/",
        "ftp://m.example/", "m.example", "https:m.example", "https://", "https://:80/",
        "http://127.0.0.1:x/"}) {
    const auto got = MirrorURL(bad);
    ASSERT_FALSE(got) << bad;
    EXPECT_TRUE(got.error().Is(kNotHTTPS));
    // The error quotes the address as it was given, trailing slash included.
    EXPECT_EQ(got.error().Text(), fmt::format("{}: \"{}\"", kNotHTTPS.name, bad));
  }
}

TEST(Artifacts, AsksForTheMirrorAndReopenComparesTheBase) {
  // The script captures this by reference, so each later assignment changes the server's next
  // answer.
  std::string url = "https://m.example/";
  ScriptedConn conn([&](const MessageRef& asked, std::vector<Message>& out) {
    if (asked.Opcode() == protocol::GetArtifacts::kOp) {
      out.emplace_back(protocol::Artifacts{.URL = url});
    } else {
      out.emplace_back(protocol::Manifest{.Base = "b@1", .Hash = "h2", .Pages = 3});
    }
  });
  // The "?" fallback tells a failure apart from an accepted empty address, which the next case
  // expects.
  EXPECT_EQ(Artifacts(conn).value_or("?"), "https://m.example");
  url = "";
  EXPECT_EQ(Artifacts(conn).value_or("?"), "");
  url = "http://far.example/";
  EXPECT_TRUE(Artifacts(conn).error().Is(kNotHTTPS));

  EXPECT_TRUE(Reopen(conn, Fetched{.Base = "b@1", .Hash = "h2"}));
  // Hash and base are changed one at a time, since either difference alone must count as a changed
  // base.
  EXPECT_TRUE(Reopen(conn, Fetched{.Base = "b@1", .Hash = "h1"}).error().Is(kChanged));
  EXPECT_TRUE(Reopen(conn, Fetched{.Base = "b@2", .Hash = "h2"}).error().Is(kChanged));
  EXPECT_EQ(conn.asked.back(), "GetManifest");

  // The same failure reads differently in the two calls: Artifacts treats it as an unexpected
  // message, while Reopen recognises code 10 as busy.
  ScriptedConn refusing(
      [](const MessageRef&, std::vector<Message>& out) { out.emplace_back(protocol::Failure{10}); });
  EXPECT_EQ(Artifacts(refusing).error().Text(), "resource: Failure in place of the artifacts");
  EXPECT_TRUE(Reopen(refusing, Fetched{}).error().Is(kBusy));
}

// A mirror over loopback HTTP that holds some contents and counts the requests it answers.
class MirrorTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto server = http::Server::Start({}, [this](const http::ServerRequest& request) {
      // Counted before the lookup, so requests answered with 404 count too.
      ++requests;
      const std::string hex = request.path.substr(request.path.rfind('/') + 1);
      const auto found = byHex.find(hex);
      // The whole path is compared, so a right hash under a wrong two-digit folder also gets 404.
      if (found == byHex.end() || request.path != "/files/" + hex.substr(0, 2) + "/" + hex) {
        return http::ServerResponse{.status = 404, .body = "no"};
      }
      return http::ServerResponse{.body = found->second + (longer.contains(hex) ? "!" : "")};
    });
    ASSERT_TRUE(server);
    server_ = std::move(*server);
    mirror = fmt::format("http://127.0.0.1:{}", server_->Port());
  }
  // Call this before the download starts: the server's handler reads the map without a lock.
  BaseFile hold(std::string path, const std::string& bytes) {
    byHex[HexOf(HashOf(bytes))] = bytes;
    return {.Path = std::move(path), .Hash = HashOf(bytes), .Size = uint32_t(bytes.size())};
  }
  // The content is not registered with the server, so asking for it gives 404. The same n gives
  // the same hash, which lets two paths share one missing content.
  static BaseFile absent(std::string path, uint8_t n) {
    return {.Path = std::move(path), .Hash = Hash{n, 1}, .Size = 3};
  }
  static std::vector<std::string> paths(const std::vector<BaseFile>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) out.push_back(file.Path);
    return out;
  }

  std::map<std::string, std::string> byHex;
  std::set<std::string> longer;  // served one byte longer than they are
  std::atomic<int> requests{0};
  std::string mirror;
  const Cache cache{root()};
  // Declared last and so destroyed first, before the maps and the counter that its handler uses.
  std::unique_ptr<http::Server> server_;
};

TEST_F(MirrorTest, FetchesWhatItHoldsAndHandsBackTheRestSortedWithEveryPath) {
  const auto local = NewMirrorClient(true);
  // Both absent files use 1 and so share one hash: the mirror is asked for it once, yet both paths
  // must come back.
  const std::vector<BaseFile> files = {hold("z/a", "alpha"),
                                       absent("m/missing", 1),
                                       hold("b", "beta"),
                                       absent("a/missing-too", 1),
                                       hold("c", std::string(100000, 'c')),
                                       hold("long", "longer")};
  // "longer" is recorded as 6 bytes but served as 7, so its declared length does not match.
  longer.insert(HexOf(files.back().Hash));
  int64_t bytes = 0;
  std::vector<std::string> done;
  const auto left = TakeHTTP(
      {}, *local, mirror, cache, [&](int64_t n) { bytes += n; },
      [&](const BaseFile& file) { done.push_back(file.Path); }, files);
  ASSERT_TRUE(left) << left.error().Text();
  EXPECT_EQ(paths(*left), (std::vector<std::string>{"a/missing-too", "long", "m/missing"}));
  EXPECT_EQ(bytes, 5 + 4 + 100000);  // the declared length of "long" is refused before its body
  // Files are reported in the order their downloads finish, which varies, so the list is sorted
  // before it is compared.
  std::ranges::sort(done);
  EXPECT_EQ(done, (std::vector<std::string>{"b", "c", "z/a"}));
  EXPECT_FALSE(cache.Has(files.back().Hash));

  // Cached contents are reported before any request, and not fetched again.
  const int before = requests;
  done.clear();
  ASSERT_TRUE(TakeHTTP(
      {}, *local, mirror, cache, {}, [&](const BaseFile& file) { done.push_back(file.Path); },
      std::span(files).first(1)));
  EXPECT_EQ(requests, before);
  EXPECT_EQ(done, (std::vector<std::string>{"z/a"}));

  // The same mirror through a client that refuses local addresses: nothing comes, no error.
  const auto guarded = NewMirrorClient(false);
  const BaseFile fresh = hold("fresh", "fresh");
  const auto refused = TakeHTTP({}, *guarded, mirror, cache, {}, {}, std::span(&fresh, 1));
  ASSERT_TRUE(refused);
  EXPECT_EQ(paths(*refused), (std::vector<std::string>{"fresh"}));
  // The unchanged count shows that the refusal came before any request reached the server.
  EXPECT_EQ(requests, before);
}

TEST_F(MirrorTest, GivesUpAfterThirtyTwoFailuresInARowButNotWhileSomeSucceed) {
  const auto client = NewMirrorClient(true);
  std::vector<BaseFile> none;
  // Each i gives a different hash, so these are 120 separate contents and not one with many paths.
  for (uint8_t i = 0; i < 120; ++i) none.push_back(absent(fmt::format("f{:03}", i), i));
  const auto left = TakeHTTP({}, *client, mirror, cache, {}, {}, none);
  ASSERT_TRUE(left);
  // Files that were not requested before the mirror was given up must be handed back as well.
  EXPECT_EQ(left->size(), none.size());
  EXPECT_LT(requests, 64);  // 32 failures, and at most the 31 already handed out beside them

  // The counter still holds the first half's requests.
  requests = 0;
  std::vector<BaseFile> mixed;
  // Even numbers are held and odd ones absent, 40 of each. Eighty requests then show that the
  // mirror was not given up, although the failures total more than 32.
  for (uint8_t i = 0; i < 80; ++i) {
    mixed.push_back(i % 2 ? absent(fmt::format("f{:03}", i), i)
                          : hold(fmt::format("f{:03}", i), fmt::format("{}", i)));
  }
  const auto some = TakeHTTP({}, *client, mirror, cache, {}, {}, mixed);
  ASSERT_TRUE(some);
  EXPECT_EQ(some->size(), 40u);
  EXPECT_EQ(requests, 80);
}

// A mirror that sends the headers and half of the body, then stops sending and stays open.
TEST_F(MirrorTest, CancelsAStalledDownloadAndTakesBackItsBytes) {
  auto listener = net::ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(listener);
  std::atomic<bool> over{false};
  std::thread serve([&] {
    // Each accepted stream stays open inside the loop until the test is over, so the client sees
    // silence and not a closed connection.
    while (auto stream = (*listener)->Accept()) {
      std::array<uint8_t, 4096> request{};
      (void)(*stream)->Read(request);
      (void)(*stream)->Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'x'));
      while (!over) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const auto client = NewMirrorClient(true);
  const BaseFile file{.Path = "slow", .Hash = Hash{9}, .Size = 1000};
  std::vector<int64_t> reports;
  const auto started = std::chrono::steady_clock::now();
  // The last argument shortens the stall limit to 300 ms; with the default of 20 s the time check
  // below would fail.
  const auto left = TakeHTTP(
      {}, *client, fmt::format("http://{}", (*listener)->Address()), cache,
      [&](int64_t n) { reports.push_back(n); }, {}, std::span(&file, 1), 300 * clock::kMillisecond);
  const auto took = std::chrono::steady_clock::now() - started;
  // The flag comes first to free the server from its wait, then closing the listener ends the
  // accept loop, and then the thread can be joined. This precedes the assertions, because an early
  // return with a joinable thread would end the program.
  over = true;
  (*listener)->Close();
  serve.join();
  ASSERT_TRUE(left);
  EXPECT_EQ(left->size(), 1u);
  ASSERT_GE(reports.size(), 2u);
  int64_t sum = 0;
  for (const int64_t n : reports) sum += n;
  // The positive reports add up to the 500 bytes sent, and one final -500 cancels them.
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(reports.back(), -500);
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(MirrorTest, ReturnsTheStopTokensErrorOnceEveryWorkerHasEnded) {
  auto server = http::Server::Start({}, [](const http::ServerRequest& request) {
    // An answer takes up to 5 s (500 waits of 10 ms) unless the server is closing, so finishing
    // within 2 s shows that the stop cut the requests short.
    for (int i = 0; i < 500 && !request.closing.stop_requested(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return http::ServerResponse{.body = "late"};
  });
  ASSERT_TRUE(server);
  std::vector<BaseFile> files;
  // Forty files exceed the 32 workers, so some are still queued when the stop comes.
  for (uint8_t i = 0; i < 40; ++i) files.push_back(absent(fmt::format("f{}", i), i));
  tasks::StopSource stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.Stop();
  });
  const auto client = NewMirrorClient(true);
  const auto started = std::chrono::steady_clock::now();
  const auto left = TakeHTTP(stop.Token(), *client, fmt::format("http://127.0.0.1:{}", (*server)->Port()),
                             cache, {}, {}, files);
  // Joined before the assertions, which may leave the test early.
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  ASSERT_FALSE(left);
  EXPECT_TRUE(left.error().Is(kCancelled));
}

}  // namespace
}  // namespace tarvik::resource
