// Every kind of stream under the same cases: a connected pair of each, and the behaviours that
// the one-reader-many-writers use depends on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/net/pipe.h"
#include "platform/net/tls.h"

namespace tarvik::net {
namespace {

using namespace std::chrono_literals;

struct Pair {
  std::unique_ptr<Stream> client;
  std::unique_ptr<Stream> server;
};

// Accepts one connection on a thread while the client dials.
Pair connectThrough(Listener& listener, const std::function<Result<std::unique_ptr<Stream>>()>& dial) {
  Result<std::unique_ptr<Stream>> accepted = Fail("not accepted");
  std::thread acceptor([&] { accepted = listener.Accept(); });
  auto client = dial();
  acceptor.join();
  EXPECT_TRUE(client.has_value()) << client.error().Text();
  EXPECT_TRUE(accepted.has_value()) << accepted.error().Text();
  return {std::move(*client), std::move(*accepted)};
}

Pair tcpPair() {
  auto listener = ListenTcp("127.0.0.1:0");
  EXPECT_TRUE(listener) << listener.error().Text();
  return connectThrough(**listener, [&] { return DialTcp((*listener)->Address(), After(5s)); });
}

// Why this system makes no local sockets here, or nothing when it does; probed once. (Wine does
// not offer them.)
const std::optional<std::string>& localSocketsRefused() {
  static const std::optional<std::string> refused = []() -> std::optional<std::string> {
    const std::string path = fmt::format("{}/tarvik-net-probe-{}.sock",
                                         std::filesystem::temp_directory_path().string(), std::rand());
    auto listener = ListenLocal(path);
    if (listener) {
      listener->reset();
      std::filesystem::remove(path);
      return std::nullopt;
    }
    return "this system makes no local sockets: " + listener.error().Text();
  }();
  return refused;
}

Pair localPair() {
  const std::string path = fmt::format(
      "{}/tarvik-net-{}-{}.sock", std::filesystem::temp_directory_path().string(), getpid(), std::rand());
  auto listener = ListenLocal(path);
  EXPECT_TRUE(listener) << listener.error().Text();
  return connectThrough(**listener, [&] { return DialLocal(path, After(5s)); });
}

Pair tlsPair() {
  auto certificate = MakeSelfSigned("localhost");
  EXPECT_TRUE(certificate) << certificate.error().Text();
  auto listener = ListenTls("127.0.0.1:0", *certificate);
  EXPECT_TRUE(listener) << listener.error().Text();
  TlsClientOptions options;
  options.check = [](std::span<const std::vector<uint8_t>> chain) -> Result<void> {
    if (chain.empty()) return Fail("no certificate");
    return {};
  };
  Pair pair;
  std::thread acceptor([&] {
    auto accepted = (*listener)->Accept();
    ASSERT_TRUE(accepted) << accepted.error().Text();
    pair.server = std::move(*accepted);
    // The server's handshake runs within its first operation: an empty write drives it.
    EXPECT_TRUE(pair.server->Write(std::string_view()));
  });
  auto dialled = DialTls((*listener)->Address(), options, After(5s));
  acceptor.join();
  EXPECT_TRUE(dialled) << dialled.error().Text();
  if (dialled) pair.client = std::move(*dialled);
  return pair;
}

Pair pipePair() {
  auto [a, b] = Pipe();
  return {std::move(a), std::move(b)};
}

struct Kind {
  const char* name;
  Pair (*make)();
};

class StreamTest : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam().make == localPair && localSocketsRefused()) GTEST_SKIP() << *localSocketsRefused();
    pair_ = GetParam().make();
    ASSERT_TRUE(pair_.client && pair_.server);
  }
  Pair pair_;
};

std::string readExactly(Stream& stream, size_t size) {
  std::string out(size, '\0');
  auto done = ReadFull(stream, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  EXPECT_TRUE(done) << done.error().Text();
  return out;
}

TEST_P(StreamTest, BothDirectionsAtOnceWithLargeWrites) {
  // Each side writes 1 MiB before reading anything: the buffers fill both ways, so this only
  // ends when a reader can run while a writer of the same stream waits.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  std::string fromClient, fromServer;
  std::thread serverReader([&] { fromClient = readExactly(*pair_.server, big.size()); });
  std::thread clientReader([&] { fromServer = readExactly(*pair_.client, big.size()); });
  std::thread serverWriter([&] { EXPECT_TRUE(pair_.server->Write(big)); });
  EXPECT_TRUE(pair_.client->Write(big));
  serverWriter.join();
  serverReader.join();
  clientReader.join();
  EXPECT_TRUE(fromClient == big);
  EXPECT_TRUE(fromServer == big);
}

TEST_P(StreamTest, SeveralWritersAtOnceLoseNothing) {
  // Writers that do not order their writes may interleave them, but every byte must arrive and
  // the session (TLS above all) must survive them.
  constexpr int kWriters = 4, kWrites = 200, kSize = 100;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string chunk(kSize, static_cast<char>('a' + w));
      for (int i = 0; i < kWrites; ++i) ASSERT_TRUE(pair_.client->Write(chunk));
    });
  }
  const std::string all = readExactly(*pair_.server, size_t{kWriters} * kWrites * kSize);
  for (auto& writer : writers) writer.join();
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(std::count(all.begin(), all.end(), 'a' + w), kWrites * kSize);
}

TEST_P(StreamTest, CloseWakesABlockedRead) {
  std::atomic<bool> returned = false;
  Result<size_t> got = 0;
  std::thread reader([&] {
    uint8_t buffer[16];
    got = pair_.client->Read(buffer);
    returned = true;
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned);
  const auto start = std::chrono::steady_clock::now();
  pair_.client->Close();
  reader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kClosed)) << got.error().Text();
  EXPECT_EQ(OpOf(got.error()), Op::kRead);
  // Writing on a closed stream fails the same way.
  auto wrote = pair_.client->Write(std::string_view("x"));
  ASSERT_FALSE(wrote);
  EXPECT_TRUE(wrote.error().Is(kClosed)) << wrote.error().Text();
}

TEST_P(StreamTest, ReadDeadlinePassesThenMoves) {
  ASSERT_TRUE(pair_.client->SetReadDeadline(After(150ms)));
  const auto start = std::chrono::steady_clock::now();
  uint8_t buffer[4];
  auto got = pair_.client->Read(buffer);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kTimeout)) << got.error().Text();
  EXPECT_TRUE(got.error().Is(kNetwork));
  EXPECT_GE(took, 140ms);
  EXPECT_LT(took, 2s);
  // Clearing the deadline makes the stream usable again.
  ASSERT_TRUE(pair_.client->SetReadDeadline(kNoDeadline));
  ASSERT_TRUE(pair_.server->Write(std::string_view("ping")));
  EXPECT_EQ(readExactly(*pair_.client, 4), "ping");
}

TEST_P(StreamTest, MovingTheDeadlineWakesABlockedRead) {
  Result<size_t> got = 0;
  std::thread reader([&] {
    uint8_t buffer[4];
    got = pair_.client->Read(buffer);
  });
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(pair_.client->SetReadDeadline(After(-1s)));
  reader.join();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kTimeout)) << got.error().Text();
}

TEST_P(StreamTest, PeerCloseEndsTheStreamAndWritesFailWithoutSignal) {
  ASSERT_TRUE(pair_.server->Write(std::string_view("last")));
  pair_.server->Close();
  EXPECT_EQ(readExactly(*pair_.client, 4), "last");
  uint8_t buffer[4];
  auto end = pair_.client->Read(buffer);
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().Is(kEndOfStream)) << end.error().Text();
  EXPECT_EQ(end.error().Text(), "EOF");
  // Writing to a peer that is gone must fail (sooner or later), never raise SIGPIPE.
  std::string chunk(64 * 1024, 'x');
  bool failed = false;
  for (int i = 0; i < 200 && !failed; ++i) failed = !pair_.client->Write(chunk).has_value();
  EXPECT_TRUE(failed);
}

TEST_P(StreamTest, ReadFullTellsEndFromUnexpectedEnd) {
  ASSERT_TRUE(pair_.server->Write(std::string_view("abc")));
  pair_.server->Close();
  uint8_t four[4];
  auto partial = ReadFull(*pair_.client, four);
  ASSERT_FALSE(partial);
  EXPECT_TRUE(partial.error().Is(kUnexpectedEnd)) << partial.error().Text();
  auto nothing = ReadFull(*pair_.client, four);
  ASSERT_FALSE(nothing);
  EXPECT_TRUE(nothing.error().Is(kEndOfStream)) << nothing.error().Text();
}

// A half-closed socket: the peer reads the end while answers still come back the other way.
TEST(HalfClose, TheWritingSideEndsAndTheReadingSideStays) {
  for (Pair (*make)() : {tcpPair, localPair}) {
    if (make == localPair && localSocketsRefused()) continue;  // said below
    Pair pair = make();
    ASSERT_TRUE(pair.client->Write(std::string_view("ask")));
    ASSERT_TRUE(pair.client->CloseWrite());
    EXPECT_EQ(readExactly(*pair.server, 3), "ask");
    uint8_t buffer[4];
    auto end = pair.server->Read(buffer);
    ASSERT_FALSE(end);
    EXPECT_TRUE(end.error().Is(kEndOfStream)) << end.error().Text();
    ASSERT_TRUE(pair.server->Write(std::string_view("answer")));
    EXPECT_EQ(readExactly(*pair.client, 6), "answer");
    EXPECT_FALSE(pair.client->Write(std::string_view("more")));
  }
  Pair pipes = pipePair();
  auto refused = pipes.client->CloseWrite();
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kInvalid));
  if (localSocketsRefused()) GTEST_SKIP() << "TCP and pipes only: " << *localSocketsRefused();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamTest,
                         testing::Values(Kind{"Tcp", tcpPair}, Kind{"Local", localPair}, Kind{"Tls", tlsPair},
                                         Kind{"Pipe", pipePair}),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace tarvik::net
