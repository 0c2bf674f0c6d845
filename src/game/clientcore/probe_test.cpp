/*
 * Tests the engine probe against scripted servers, without a network. Where timing or a hang-up
 * matters, a script runs on its own thread at the far end of an in-memory pipe while the test
 * thread probes the near end. Where a particular error kind matters, a stub stream fails the read
 * directly. The cases separate a server that does not tell, which gives kNoEngine, from other
 * failures, which keep their own kind behind the prefix "asking the engine: ".
 */
#include "game/clientcore/probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/errors.h"
#include "platform/net/pipe.h"

namespace tarvik::clientcore {
namespace {

using namespace std::chrono_literals;

// Runs a server script on the far end of a pipe while the probe asks on the near end.
struct ProbeRun {
  // The stream is stored in `far` before the thread starts, because the script reaches it through
  // `this`.
  explicit ProbeRun(std::function<void(net::Stream&)> script) {
    auto [client, server] = net::Pipe();
    conn = transport::NewConn(std::move(client));
    far = std::move(server);
    thread = std::thread([this, script = std::move(script)] { script(*far); });
  }
  // Closing comes before joining: a script still waiting in a read needs the stream closed to
  // return, and without that the join could hang. A script may already have closed the stream
  // itself.
  ~ProbeRun() {
    far->Close();
    thread.join();
  }
  std::unique_ptr<transport::Conn> conn;
  std::unique_ptr<net::Stream> far;
  std::thread thread;
};

// Takes 15 bytes off the stream without looking at their content; false means the stream failed
// before all had come.
bool ReadQuestion(net::Stream& stream) {
  std::array<uint8_t, 15> question{};
  return net::ReadFull(stream, question).has_value();
}

// Builds the answer's bytes: the magic, a byte 1, the JSON length as two bytes with the low one
// first, then the JSON. A JSON of 300 bytes gives 44 and then 1, since 300 = 1 * 256 + 44.
std::string Answer(std::string_view magic, std::string_view json) {
  std::string out(magic);
  out += char(1);
  out += char(json.size() & 0xFF);
  out += char(json.size() >> 8);
  out += json;
  return out;
}

TEST(Probe, ReadsTheEngine) {
  ProbeRun run([](net::Stream& s) {
    if (ReadQuestion(s)) {
      (void)s.Write(Answer("vexal engine", R"({"code":"e-1","commit":"abc","built":"2026","protocol":16})"));
    }
  });
  auto engine = Probe(*run.conn);
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ(engine->Code, "e-1");
  EXPECT_EQ(engine->Commit, "abc");
  EXPECT_EQ(engine->Protocol, 16);
}

// A probe that got its answer leaves no read deadline behind: a byte that comes later than the
// limit still reads.
TEST(Probe, AnswerClearsTheReadDeadline) {
  ProbeRun run([](net::Stream& s) {
    if (!ReadQuestion(s)) return;
    (void)s.Write(Answer("vexal engine", R"({"code":"e-2","commit":"c","built":"b","protocol":3})"));
    // The byte is sent about 200 ms after the 100 ms limit has run out, so a deadline left on the
    // connection would fail the read below.
    std::this_thread::sleep_for(300ms);
    (void)s.Write("x");
  });
  auto engine = ProbeWithin(*run.conn, 100 * clock::kMillisecond);
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ(engine->Built, "b");
  std::array<std::byte, 1> later{};
  auto read = run.conn->Raw().Read(later);
  ASSERT_TRUE(read) << read.error().Text();
  EXPECT_EQ(*read, 1u);
}

TEST(Probe, ServerThatClosesDoesNotTell) {
  ProbeRun run([](net::Stream& s) {
    if (ReadQuestion(s)) s.Close();
  });
  auto engine = Probe(*run.conn);
  ASSERT_FALSE(engine);
  EXPECT_TRUE(engine.error().Is(kNoEngine));
  EXPECT_TRUE(engine.error().Wrap("choosing an engine").Is(kNoEngine));  // also when wrapped
  EXPECT_TRUE(engine.error().Text().starts_with("the server does not tell its engine ("));
  EXPECT_TRUE(engine.error().Text().ends_with(")"));
}

// A stream that takes the question and then fails every read with the given error.
class Failing final : public net::Stream {
 public:
  explicit Failing(Error error) : error_(std::move(error)) {}
  Result<size_t> Read(std::span<uint8_t>) override { return Fail(error_); }
  // Writing and setting deadlines succeed, so that the probe gets as far as its read and the error
  // under test comes from there.
  Result<void> Write(std::span<const uint8_t>) override { return {}; }
  void Close() override {}
  Result<void> SetReadDeadline(net::Deadline) override { return {}; }
  Result<void> SetWriteDeadline(net::Deadline) override { return {}; }
  std::string RemoteAddress() const override { return "failing"; }

 private:
  Error error_;
};

// A reset is how an old server's hang-up often arrives; other failures stay failures.
TEST(Probe, ResetByTheServerDoesNotTell) {
  const auto probed = [](Error error) {
    auto conn = transport::NewConn(std::make_unique<Failing>(std::move(error)));
    return Probe(*conn);
  };
  EXPECT_TRUE(probed(Error(net::kReset, "connection reset by peer")).error().Is(kNoEngine));
  EXPECT_TRUE(probed(Error(kClosed, "closed")).error().Is(kNoEngine));
  const auto refused = probed(Error(net::kNetwork, "no route"));
  EXPECT_FALSE(refused.error().Is(kNoEngine));
  EXPECT_TRUE(refused.error().Text().starts_with("asking the engine: ")) << refused.error().Text();
}

TEST(Probe, OtherMagicIsAFailureToRead) {
  ProbeRun run([](net::Stream& s) {
    // The far end stays open after this answer, so the failure comes from what was read and not
    // from a hang-up.
    if (ReadQuestion(s)) (void)s.Write(Answer("other engine", "{}"));
  });
  auto engine = Probe(*run.conn);
  ASSERT_FALSE(engine);
  EXPECT_FALSE(engine.error().Is(kNoEngine));
  EXPECT_TRUE(engine.error().Text().starts_with("asking the engine: ")) << engine.error().Text();
}

TEST(Probe, SilenceEndsAtTheLimit) {
  // The script returns after the question but the stream stays open, which leaves the read
  // deadline as the one thing that can end the probe.
  ProbeRun run([](net::Stream& s) { ReadQuestion(s); });
  const auto start = std::chrono::steady_clock::now();
  auto engine = ProbeWithin(*run.conn, 200 * clock::kMillisecond);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(engine);
  EXPECT_TRUE(engine.error().Text().starts_with("asking the engine: ")) << engine.error().Text();
  EXPECT_GE(took, 200ms);
  // Leaves room for a slow machine, yet stays well under the 10 seconds of kProbeLimit, so a probe
  // that ignored the given limit would be caught.
  EXPECT_LT(took, 3s);
}

}  // namespace
}  // namespace tarvik::clientcore
