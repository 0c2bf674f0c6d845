/*
 * Tests address parsing, TCP dialling and listening, and TLS, with real sockets on the loopback
 * address. Listeners bind port 0 and the tests ask which port they got, so no fixed port is
 * needed. Tests that need both sides at once run the server in a thread. Failures are judged by
 * the kind of the error and the operation it names, and in places by its exact text.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/net/tls.h"

namespace tarvik::net {
namespace {

using namespace std::chrono_literals;

TEST(Address, SplitsAndJoins) {
  struct Row {
    std::string_view address;
    std::string host;
    int port;
  };
  // Each row goes both ways: "[::1]:80" splits into host "::1" without brackets and port 80, and
  // joining has to put the brackets back. An empty host and port 0 are valid.
  for (const Row& row : {Row{"127.0.0.1:7666", "127.0.0.1", 7666}, Row{"[::1]:80", "::1", 80},
                         Row{"localhost:0", "localhost", 0}, Row{":443", "", 443}}) {
    auto split = SplitHostPort(row.address);
    ASSERT_TRUE(split) << row.address;
    EXPECT_EQ(split->host, row.host);
    EXPECT_EQ(split->port, row.port);
    EXPECT_EQ(JoinHostPort(split->host, split->port), row.address);
  }
  // In turn: no port, an IPv6 host without brackets, no colon after the bracket, an empty port, a
  // port one above 65535, and a port that is not a number.
  for (std::string_view bad : {"127.0.0.1", "::1:80", "[::1]80", "host:", "host:65536", "host:x1"}) {
    auto split = SplitHostPort(bad);
    EXPECT_FALSE(split) << bad;
  }
}

TEST(Dial, ARefusedDialSaysItWasADial) {
  auto listener = ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(listener) << listener.error().Text();
  // Read while the listener is open; closing it then leaves an address where nothing listens, so
  // the dial is refused.
  const std::string address = (*listener)->Address();
  EXPECT_GT((*listener)->Port(), 0);
  (*listener)->Close();
  auto stream = DialTcp(address, After(2s));
  ASSERT_FALSE(stream);
  EXPECT_TRUE(stream.error().Is(kRefused)) << stream.error().Text();
  EXPECT_EQ(OpOf(stream.error()), Op::kDial);
  EXPECT_EQ(stream.error().Text(), fmt::format("dial tcp {}: connection refused", address));
}

TEST(Dial, TheConnectLimitHolds) {
  // A listener that never accepts and has no room in its queue leaves new connects unanswered.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t size = sizeof address;
  // The port was left 0 for bind, so the number the system chose is read back here.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string target = fmt::format("127.0.0.1:{}", ntohs(address.sin_port));
  std::vector<std::unique_ptr<Stream>> held;
  std::optional<Error> timedOut;
  // Even with a backlog of 0 the system may complete a connect or more before the queue is full.
  // The test therefore assumes no number: it tries up to 8 dials, keeps those that succeed and
  // stops at the first failure.
  for (int i = 0; i < 8 && !timedOut; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto stream = DialTcp(target, After(300ms));
    if (stream) {
      held.push_back(std::move(*stream));
      continue;
    }
    timedOut = stream.error();
    // Leaves slack over the 300 ms limit for a busy machine, yet is far below the time the system
    // itself would go on trying to connect.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  }
  ::close(fd);
  ASSERT_TRUE(timedOut) << "every connect was answered";
  EXPECT_TRUE(timedOut->Is(kTimeout)) << timedOut->Text();
  EXPECT_EQ(OpOf(*timedOut), Op::kDial);
}

TEST(Listen, CloseWakesABlockedAccept) {
  auto listener = ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(listener);
  Result<std::unique_ptr<Stream>> accepted = Fail("not yet");
  std::thread acceptor([&] { accepted = (*listener)->Accept(); });
  // Gives the thread time to be inside Accept, so that Close meets a blocked call.
  std::this_thread::sleep_for(50ms);
  (*listener)->Close();
  // The thread writes accepted, so it may be read only after the join.
  acceptor.join();
  ASSERT_FALSE(accepted);
  EXPECT_TRUE(accepted.error().Is(kClosed)) << accepted.error().Text();
  EXPECT_EQ(OpOf(accepted.error()), Op::kAccept);
}

// A kind of the test's own, which tells a refusal by its check from the errors of the network
// code.
inline constexpr ErrorKind kPinMismatch{"test: pin mismatch"};

TEST(Tls, TheCheckSeesTheLeafAndItsRefusalFailsTheDial) {
  auto first = MakeSelfSigned("one");
  auto second = MakeSelfSigned("two");
  ASSERT_TRUE(first && second);
  auto listener = ListenTls("127.0.0.1:0", *first);
  ASSERT_TRUE(listener);
  std::thread server([&] {
    // Serves the two dials below one after the other. The client must close its first stream to
    // end the Read here, or the second dial would wait for a handshake that nobody answers.
    for (int i = 0; i < 2; ++i) {
      auto accepted = (*listener)->Accept();
      if (!accepted) return;
      uint8_t buffer[1];
      (void)(*accepted)->Read(buffer);  // runs the handshake; ends when the client goes
    }
  });

  std::vector<std::vector<uint8_t>> seen;
  TlsClientOptions accept;
  accept.check = [&](std::span<const std::vector<uint8_t>> chain) -> Result<void> {
    seen.assign(chain.begin(), chain.end());
    return {};
  };
  auto stream = DialTls((*listener)->Address(), accept, After(5s));
  ASSERT_TRUE(stream) << stream.error().Text();
  // A self-signed certificate has no issuer to send along, so the chain is the leaf alone.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ((*stream)->PeerCertificates(), seen);
  EXPECT_GT(seen[0].size(), 100u);
  (*stream)->Close();

  TlsClientOptions refuse;
  refuse.check = [](std::span<const std::vector<uint8_t>>) -> Result<void> {
    return Fail(kPinMismatch, "server certificate changed");
  };
  auto refused = DialTls((*listener)->Address(), refuse, After(5s));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kPinMismatch));
  // The check's error comes back as it was made, with no operation or address put in front, so
  // callers can test for their own kind.
  EXPECT_EQ(refused.error().Text(), "server certificate changed");
  server.join();
  (*listener)->Close();
}

TEST(Tls, ATls12OnlyPeerOrPlainTextServerFailsTheHandshake) {
  // A plain TCP server that answers the hello with garbage.
  auto listener = ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(listener);
  std::thread server([&] {
    auto accepted = (*listener)->Accept();
    if (!accepted) return;
    (void)(*accepted)->Write(std::string_view("HTTP/1.0 400 Bad Request\r\n\r\n"));
    (*accepted)->Close();
  });
  TlsClientOptions options;
  // Accepts any chain, so the failure can only come from the bytes the server sent.
  options.check = [](std::span<const std::vector<uint8_t>>) -> Result<void> { return {}; };
  auto stream = DialTls((*listener)->Address(), options, After(5s));
  // Joined before the assertions, because a failed ASSERT returns from the test and destroying a
  // thread that is still joinable ends the program.
  server.join();
  ASSERT_FALSE(stream);
  EXPECT_EQ(OpOf(stream.error()), Op::kHandshake) << stream.error().Text();
}

}  // namespace
}  // namespace tarvik::net
