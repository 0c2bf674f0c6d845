// The relay in this process, between in-memory pipes and a real host.
#include "creator/bridge/relay.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "creator/bridge/host.h"
#include "creator/bridge/lines.h"
#include "creator/bridge/sockets_testing.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "platform/net/errors.h"
#include "platform/net/pipe.h"

namespace tarvik::bridge {
namespace {

using namespace std::chrono_literals;

// Each test gets a listening host and two in-memory pipes. What the test writes to `feed_` the
// relay reads from `in_`; what the relay writes to `out_` the test reads from `read_`, line by
// line through `lines_`. The tool "eco" returns its arguments untouched, and "espera" runs until
// its call is stopped.
class RelayTest : public files::TestFolder {
 protected:
  void SetUp() override {
    if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
    auto host =
        Host::Open({{.Name = "eco",
                     .Run = [](const tasks::StopToken&,
                               std::string_view input) { return Result<std::string>(std::string(input)); }},
                    {.Name = "espera",
                     .Run =
                         [this](const tasks::StopToken& stop, std::string_view) {
                           while (!stop.Done()) std::this_thread::sleep_for(1ms);
                           // Reached only once the stop has been seen, so the count tells a call
                           // that ended from one left running.
                           ++stopped_;
                           return Result<std::string>("");
                         }}},
                   {.Log =
                        [this](std::string_view line) {
                          // Each line replaces the one before, so `logged()` gives the last. Both
                          // take the lock, as the line may be written while the test's thread
                          // reads it.
                          const std::lock_guard lock(mutex_);
                          logged_ = std::string(line);
                        },
                    .Temp = root()});
    ASSERT_TRUE(host) << host.error().Text();
    host_ = std::move(*host);
    auto [in, feed] = net::Pipe(1 << 20);
    auto [out, read] = net::Pipe(1 << 20);
    in_ = std::move(in), feed_ = std::move(feed), out_ = std::move(out), read_ = std::move(read);
    (void)read_->SetReadDeadline(net::After(20s));
    // A reply can outgrow its request: eco's text comes back encoded once more, each quote and
    // backslash gaining a backslash. The limit here is therefore above kMaxLine.
    lines_ = std::make_unique<Lines>(*read_, 4 * kMaxLine);
  }
  // The host's tasks end before what they use goes.
  void TearDown() override {
    // TearDown runs even when SetUp skipped or failed, and then there is no host to close.
    if (host_) {
      ASSERT_TRUE(host_->Close());
    }
  }
  std::string logged() {
    const std::lock_guard lock(mutex_);
    return logged_;
  }
  // The token is captured by value because the task outlives this call. With std::launch::async
  // the relay starts at once, and the future's destructor waits for it, so a test that stops early
  // still holds the fixture until Relay returns.
  std::future<Result<void>> relay(const std::string& token) {
    return std::async(std::launch::async,
                      [this, token] { return Relay(in_, *out_, host_->Socket(), token); });
  }
  // The next line with its line feed; empty at the end.
  std::string next() {
    // The line feed put back keeps a blank line ("\n") apart from no line at all ("").
    auto line = lines_->Next();
    return line ? *line + "\n" : "";
  }

  std::unique_ptr<Host> host_;
  std::shared_ptr<net::Stream> in_;
  std::unique_ptr<net::Stream> feed_, out_, read_;
  std::unique_ptr<Lines> lines_;
  std::atomic<int> stopped_{0};
  std::mutex mutex_;
  std::string logged_;
};

TEST_F(RelayTest, CarriesBytesUnchangedBothWays) {
  auto relayed = relay(host_->Token());
  // A long line with bytes of every kind the JSON text may hold, and two lines in one write.
  const std::string text = std::string(300'000, 'x') + "\\u00e9 \xc3\xa9 \\n";
  // The arguments are a JSON string, not an object, and eco gets their raw text with quotes and
  // escapes. The expected reply encodes that text as it stands, so decoding an escape anywhere on
  // the way would show as a difference.
  const std::string ask =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"eco","arguments":")" + text +
      "\"}}\n";
  ASSERT_TRUE(feed_->Write(ask + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\r\n"));
  // The call runs on a task of its own, so the ping may well answer first.
  const std::string echoed = R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":)" +
                             json::Encode("\"" + text + "\"").value() + R"(}],"isError":false}})" + "\n";
  const std::string pong = "{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n";
  std::string one = next(), two = next();
  if (one == pong) std::swap(one, two);
  EXPECT_TRUE(one == echoed) << one.size() << " bytes: " << one.substr(0, 120);  // too long to print whole
  EXPECT_EQ(two, pong);
  // The end of the input starts the normal close: the relay half-closes the socket, the host
  // closes its side, and the copy to `out_` ends, which lets Relay return.
  feed_->Close();
  ASSERT_EQ(relayed.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(relayed.get());
}

TEST_F(RelayTest, TheEndOfInputHalfClosesAndRunningCallsStillAnswer) {
  auto relayed = relay(host_->Token());
  ASSERT_TRUE(feed_->Write(
      std::string_view(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"espera"}})"
                       "\n")));
  // Gives the call time to be running when the input ends, which is the case under test.
  std::this_thread::sleep_for(50ms);
  feed_->Close();
  const std::string last = next();
  // The tool itself returns an empty success, so `isError` true shows that the host answers a
  // stopped call as an error whatever the tool gave. Only the two ends are compared, leaving the
  // wording of the message free.
  EXPECT_TRUE(last.starts_with(R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":")"))
      << last;
  EXPECT_TRUE(last.ends_with("\"}],\"isError\":true}}\n")) << last;
  ASSERT_EQ(relayed.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(relayed.get());
  EXPECT_EQ(stopped_.load(), 1);
}

TEST_F(RelayTest, AWrongTokenEndsNormallyHavingCarriedNothing) {
  auto relayed = relay(std::string(64, 'f'));
  ASSERT_TRUE(feed_->Write(std::string_view(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                                            "\n")));
  // `feed_` is still open here: Relay returns because the host closed the connection, not because
  // the input ended.
  ASSERT_EQ(relayed.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(relayed.get());
  // Without this close the next read would wait for the deadline instead of finding the end.
  out_->Close();
  EXPECT_EQ(next(), "");
  EXPECT_EQ(logged(), "studio bridge: a connection without the turn's token");
}

TEST_F(RelayTest, FailsWithoutItsSettingsOrItsGame) {
  const struct {
    std::string socket, token, error;
  } cases[] = {
      {"", "abc", "bridge: no socket or token: this program is run by Claude Code, for Tarvik Studio"},
      {host_->Socket(), "",
       "bridge: no socket or token: this program is run by Claude Code, for Tarvik Studio"},
      {files::ToUtf8(root() / "nada"), "abc", "bridge: the game is not there: dial unix "},
  };
  // Relay runs on the test's own thread, as each case must fail before any copying starts. The
  // last error is compared by its beginning only, since a path and the system's own words follow.
  for (const auto& each : cases) {
    auto relayed = Relay(in_, *out_, each.socket, each.token);
    ASSERT_FALSE(relayed);
    EXPECT_TRUE(relayed.error().Text().starts_with(each.error)) << relayed.error().Text();
  }
}

}  // namespace
}  // namespace tarvik::bridge
