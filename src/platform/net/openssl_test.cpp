// Interoperation with a real TLS 1.3 peer: the openssl program's s_server and s_client (on
// Windows the openssl.exe built with the outside libraries, beside this test program).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/files/scratch.h"
#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/net/openssl_child_testing.h"
#include "platform/net/tls.h"

namespace tarvik::net {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Gives each test a new self-signed certificate, in memory for our side and as PEM files for the
// openssl side. der_ holds the same certificate in binary form, to compare with what a handshake
// delivers.
class OpenSslTest : public testing::Test {
 protected:
  void SetUp() override {
    auto certificate = MakeSelfSigned("localhost");
    ASSERT_TRUE(certificate);
    certificate_ = *certificate;
    std::ofstream(folder_ / "cert.pem") << certificate_.certificatePem;
    std::ofstream(folder_ / "key.pem") << certificate_.keyPem;
    // The openssl program does the conversion, so der_ does not depend on our own encoding. The
    // child must have ended before its output file is read.
    OpenSsl der({"x509", "-in", path("cert.pem"), "-outform", "DER", "-out", path("cert.der")});
    der.Wait();
    std::ifstream file(folder_ / "cert.der", std::ios::binary);
    der_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The exit status above is dropped; a conversion that failed shows up here as an empty or very
    // short file.
    ASSERT_GT(der_.size(), 100u);
  }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  // Binds port 0 so that the system picks a number, then lets the listener go on return so that
  // the child can bind it. Gives 0 when listening fails.
  static int freePort() {
    auto listener = ListenTcp("127.0.0.1:0");
    return listener ? (*listener)->Port() : 0;
  }

  // Dials the openssl server as soon as it listens.
  static Result<std::unique_ptr<Stream>> dialOnceListening(int port, const TlsClientOptions& options) {
    Result<std::unique_ptr<Stream>> stream = Fail("not dialled");
    for (int i = 0; i < 100; ++i) {
      stream = DialTls(fmt::format("127.0.0.1:{}", port), options, After(5s));
      // Only a refused connect is tried again, as the child needs time to start: up to 100 tries
      // with 50 ms between them, about 5 s. Another error, such as a failed handshake, goes
      // straight back to the test.
      if (stream || !stream.error().Is(kRefused)) break;
      std::this_thread::sleep_for(50ms);
    }
    return stream;
  }

  // Must stay above folder_, which refers into it: members are initialised in the order they are
  // declared.
  files::ScratchFolder scratch_{"openssl"};
  const fs::path& folder_ = scratch_.Root();
  Certificate certificate_;
  std::vector<uint8_t> der_;
};

TEST_F(OpenSslTest, DialsSServerPinsItsCertificateAndTalks) {
  const int port = freePort();
  OpenSsl server({"s_server", "-accept", fmt::format("127.0.0.1:{}", port), "-cert", path("cert.pem"), "-key",
                  path("key.pem"), "-tls1_3", "-rev", "-quiet"});
  std::vector<uint8_t> seen;
  TlsClientOptions options;
  // Runs during the dial and accepts whatever it is shown; the comparison with der_ waits until
  // the dial has returned.
  options.check = [&](std::span<const std::vector<uint8_t>> chain) -> Result<void> {
    if (!chain.empty()) seen = chain[0];
    return {};
  };
  auto stream = dialOnceListening(port, options);
  ASSERT_TRUE(stream) << stream.error().Text();
  EXPECT_EQ(seen, der_);
  EXPECT_EQ((*stream)->PeerCertificates().at(0), der_);
  // -rev answers each line reversed.
  ASSERT_TRUE((*stream)->Write(std::string_view("tarvik\n")));
  ASSERT_TRUE((*stream)->SetReadDeadline(After(5s)));
  std::string answer;
  // One Read may bring only part of the line, so pieces are gathered up to the newline. The
  // deadline is a fixed moment set once, so it bounds the whole loop.
  while (answer.find('\n') == std::string::npos) {
    uint8_t buffer[64];
    auto got = (*stream)->Read(buffer);
    ASSERT_TRUE(got) << got.error().Text();
    answer.append(reinterpret_cast<char*>(buffer), *got);
  }
  EXPECT_EQ(answer, "kivrat\n");
}

TEST_F(OpenSslTest, SClientReachesOurServer) {
  auto listener = ListenTls("127.0.0.1:0", certificate_);
  ASSERT_TRUE(listener);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the child opens it as its input.
  std::ofstream(folder_ / "input.txt", std::ios::binary) << "from s_client\n";  // no CR on Windows
  // The listener already exists, so the client can connect before Accept is called. With -ign_eof
  // the client stays connected when its input file ends.
  OpenSsl client({"s_client", "-connect", (*listener)->Address(), "-tls1_3", "-quiet", "-ign_eof"},
                 path("input.txt"));
  auto accepted = (*listener)->Accept();
  ASSERT_TRUE(accepted) << accepted.error().Text();
  ASSERT_TRUE((*accepted)->SetReadDeadline(After(10s)));
  std::string got;
  while (got.find('\n') == std::string::npos) {
    uint8_t buffer[64];
    auto read = (*accepted)->Read(buffer);
    ASSERT_TRUE(read) << read.error().Text();
    got.append(reinterpret_cast<char*>(buffer), *read);
  }
  EXPECT_EQ(got, "from s_client\n");
}

TEST_F(OpenSslTest, ATls12OnlyServerIsRefused) {
  const int port = freePort();
  OpenSsl server({"s_server", "-accept", fmt::format("127.0.0.1:{}", port), "-cert", path("cert.pem"), "-key",
                  path("key.pem"), "-tls1_2", "-quiet"});
  TlsClientOptions options;
  // Accepts any certificate, so the failure expected below cannot come from the check.
  options.check = [](std::span<const std::vector<uint8_t>>) -> Result<void> { return {}; };
  auto stream = dialOnceListening(port, options);
  ASSERT_FALSE(stream);
  // The TCP connect itself succeeds, so the error has to name the handshake and not the dial.
  EXPECT_EQ(OpOf(stream.error()), Op::kHandshake) << stream.error().Text();
}

}  // namespace
}  // namespace tarvik::net
