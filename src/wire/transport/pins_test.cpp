/*
 * Checks the pin file through its text on disk, then through real TLS connections on the local
 * host. The fixture gives each test its own folder and builds a new PinFile for each call, so what
 * one check leaves for the next is in the file alone. Most tests compare the whole content
 * afterwards, which also shows when nothing was written.
 */
#include "wire/transport/pins.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "platform/net/tls.h"
#include "wire/identity/identity.h"
#include "wire/protocol/session.h"
#include "wire/transport/dial.h"

namespace tarvik::transport {
namespace {

// Made-up fingerprints with the 64 digits of a hexadecimal SHA-256; the check compares them as
// plain text.
const std::string kOld(64, 'a');
const std::string kNew(64, 'b');

class Pins : public files::TestFolder {
 protected:
  // The "library" folder is not created here, so the first check has to make it.
  PinFile pins() const { return PinFile{root() / "library" / "pins"}; }
  // A file that cannot be read gives a text of its own, which keeps it apart from an empty file.
  std::string content() const { return files::Read(pins().Path).value_or(std::string("(missing)")); }
  void write(std::string_view text) const {
    ASSERT_TRUE(files::MakeFolders(pins().Path.parent_path()));
    ASSERT_TRUE(files::WriteInPlace(pins().Path, text, files::kPrivateFileMode));
  }
};

TEST_F(Pins, FirstUsePinsThenHolds) {
  ASSERT_TRUE(pins().Check("host:7666", kOld));
  EXPECT_EQ(content(), "host:7666 " + kOld + "\n");
#ifndef _WIN32  // modes are POSIX's
  EXPECT_EQ(files::Info(pins().Path)->ModeBits & 0777, 0600u);
  EXPECT_EQ(files::Info(pins().Path.parent_path())->ModeBits & 0777, 0700u);
#endif

  ASSERT_TRUE(pins().Check("host:7666", kOld));
  EXPECT_EQ(content(), "host:7666 " + kOld + "\n");

  // A mismatch fails and leaves the old pin in place, so the new certificate is not accepted on a
  // second try either.
  auto changed = pins().Check("host:7666", kNew);
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().Is(kCertificateChanged));
  EXPECT_EQ(changed.error().Text(), "server certificate changed: host:7666; remove its line from " +
                                        files::ToUtf8(pins().Path) + " to trust it");
  EXPECT_EQ(content(), "host:7666 " + kOld + "\n");
}

TEST_F(Pins, WhichLinesDecide) {
  struct Case {
    std::string before;
    std::string fingerprint;
    bool holds;
    std::string after;
  };
  // The name checked is key:01 throughout. Where a line already decides, the content must stay
  // exactly as it was, white space included; just the first and last cases gain a line.
  const Case cases[] = {
      // Three fields do not match: the name is pinned again.
      {"key:01 " + kOld + " extra\n", kNew, true, "key:01 " + kOld + " extra\nkey:01 " + kNew + "\n"},
      // The first of two lines for a name decides.
      {"key:01 " + kOld + "\nkey:01 " + kNew + "\n", kNew, false,
       "key:01 " + kOld + "\nkey:01 " + kNew + "\n"},
      {"  key:01\t" + kOld + "  \n", kOld, true, "  key:01\t" + kOld + "  \n"},
      // White space is Unicode's: a no-break space or an em space parts the fields too.
      {"key:01\u00a0" + kOld + "\n", kNew, false, "key:01\u00a0" + kOld + "\n"},
      {"key:01\u2003" + kOld + "\u3000\n", kOld, true, "key:01\u2003" + kOld + "\u3000\n"},
      // A hand edit without the last line feed: the new pin goes on a line of its own.
      {"other " + kOld, kNew, true, "other " + kOld + "\nkey:01 " + kNew + "\n"},
  };
  for (const Case& c : cases) {
    write(c.before);
    EXPECT_EQ(bool(pins().Check("key:01", c.fingerprint)), c.holds) << c.before;
    EXPECT_EQ(content(), c.after);
  }
}

TEST_F(Pins, PinningAtOnceLosesNoLine) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([this, i] {
      for (int j = 0; j < 5; ++j) EXPECT_TRUE(pins().Check(fmt::format("server{}-{}", i, j), kOld));
    });
  }
  for (auto& thread : threads) thread.join();
  const std::string all = content();
  // Eight threads pin five names each, and as no two names are alike, 40 lines must result. The
  // second round finds them all and adds none.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 40);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(pins().Check(fmt::format("server{}-{}", i, j), kOld));
  }
  EXPECT_EQ(content(), all);
}

TEST_F(Pins, ServerWithoutCertificate) {
  auto none = CheckServerCertificates({}, "key:01", pins());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "the server sent no certificate");
  // The empty chain is refused before the pin file is touched, so the file does not exist yet.
  EXPECT_EQ(content(), "(missing)");
  // Two certificates of different content: the pin must be the fingerprint of the first, the leaf,
  // and the second plays no part.
  const std::vector<std::vector<uint8_t>> chain{{1, 2, 3}, {4, 5}};
  ASSERT_TRUE(CheckServerCertificates(chain, "key:01", pins()));
  EXPECT_EQ(content(), "key:01 " + identity::Fingerprint(std::string_view("\x01\x02\x03")) + "\n");
}

// A TLS server that accepts one connection per certificate and answers one Pong.
struct Server {
  std::unique_ptr<net::Listener> listener;
  std::thread thread;
  explicit Server(const net::Certificate& certificate, int connections) {
    listener = *net::ListenTls("127.0.0.1:0", certificate);
    thread = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        auto stream = listener->Accept();
        // A failed Accept ends the thread, which is how closing the listener stops a server that
        // still waits for a client.
        if (!stream) return;
        auto conn = NewConn(std::move(*stream));
        (void)conn->Send({protocol::Pong{7}});
        (void)conn->Receive();  // until the client goes
      }
    });
  }
  ~Server() {
    // The listener closes before the join, or a thread still in Accept would never return. A
    // thread in Receive needs its client to go first, so declare connections after the Server:
    // they are then destroyed before it.
    listener->Close();
    thread.join();
  }
};

TEST_F(Pins, DialPinsOnFirstUseAndRefusesAnotherCertificate) {
  // Both certificates carry the same host name, so only the fingerprint can tell them apart.
  const auto first = net::MakeSelfSigned("localhost");
  const auto second = net::MakeSelfSigned("localhost");
  ASSERT_TRUE(first && second);
  std::string pinnedPrint;
  {
    Server server(*first, 2);
    auto conn = DialAs(server.listener->Address(), "key:00ff", pins());
    ASSERT_TRUE(conn) << conn.error().Text();
    // Copied out because the fingerprint is needed after this connection is gone.
    pinnedPrint = (*conn)->Fingerprint();
    EXPECT_EQ(pinnedPrint.size(), 64u);
    EXPECT_EQ(content(), "key:00ff " + pinnedPrint + "\n");
    auto pong = (*conn)->Receive();
    ASSERT_TRUE(pong) << pong.error().Text();
    (*conn)->Close();
    // The server handles one client at a time and stays in Receive until that client leaves, so
    // the first connection had to be closed before its thread could accept this one.
    auto again = DialAs(server.listener->Address(), "key:00ff", pins());
    ASSERT_TRUE(again) << again.error().Text();
    EXPECT_EQ((*again)->Fingerprint(), pinnedPrint);
  }
  Server other(*second, 2);
  // The address is new but the pin name is the old one, so the stored fingerprint applies and the
  // second certificate is refused.
  auto refused = DialAs(other.listener->Address(), "key:00ff", pins());
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kCertificateChanged)) << refused.error().Text();
  EXPECT_NE(refused.error().Text().find("server certificate changed: key:00ff; remove its line from "),
            std::string::npos)
      << refused.error().Text();
  EXPECT_EQ(content(), "key:00ff " + pinnedPrint + "\n");
  // Dial pins under the address.
  auto byAddress = Dial(other.listener->Address(), pins());
  // The certificate just refused passes here, because no line names this address yet and the dial
  // counts as a first use.
  ASSERT_TRUE(byAddress) << byAddress.error().Text();
  EXPECT_NE(content().find(other.listener->Address() + " "), std::string::npos);
}

}  // namespace
}  // namespace tarvik::transport
