// The system's trusted authorities, and HTTPS through the client against a real TLS 1.3 server:
// the openssl program's s_server in its -www mode, which answers any GET with a page naming the
// protocol and cipher it settled on. The server is started here (on Windows the openssl.exe beside
// this test program), or, when TARVIK_TLS_PEER names "host:port" and TARVIK_TLS_PEER_CERT the PEM
// file of its certificate (made for "localhost"), it is one already running elsewhere: the Windows
// build dials the build machine's own openssl that way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "foundation/files/scratch.h"
#include "platform/http/client.h"
#include "platform/http/roots.h"
#include "platform/net/dial.h"
#include "platform/net/errors.h"
#include "platform/net/openssl_child_testing.h"
#include "platform/net/tls.h"

namespace tarvik::http {
namespace {

using namespace std::chrono_literals;

class HttpsTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* peer = getenv("TARVIK_TLS_PEER");
    const char* peerCert = getenv("TARVIK_TLS_PEER_CERT");
    if (peer && *peer) {
      ASSERT_TRUE(peerCert && *peerCert) << "TARVIK_TLS_PEER without TARVIK_TLS_PEER_CERT";
      std::ifstream file(peerCert, std::ios::binary);
      certificatePem_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      ASSERT_FALSE(certificatePem_.empty()) << "cannot read " << peerCert;
      const std::string address(peer);
      port_ = address.substr(address.rfind(':') + 1);
      return;
    }
    auto certificate = net::MakeSelfSigned("localhost");
    ASSERT_TRUE(certificate) << certificate.error().Text();
    certificatePem_ = certificate->certificatePem;
    std::ofstream(scratch_.Root() / "cert.pem", std::ios::binary) << certificate->certificatePem;
    std::ofstream(scratch_.Root() / "key.pem", std::ios::binary) << certificate->keyPem;
    auto listener = net::ListenTcp("127.0.0.1:0");
    ASSERT_TRUE(listener) << listener.error().Text();
    port_ = std::to_string((*listener)->Port());
    listener->reset();
    server_.emplace(std::vector<std::string>{"s_server", "-accept", "127.0.0.1:" + port_, "-cert",
                                             path("cert.pem"), "-key", path("key.pem"), "-tls1_3", "-www",
                                             "-quiet"});
  }

  std::string path(const char* name) const { return (scratch_.Root() / name).string(); }

  // A GET once the server listens (it may still be starting).
  static Result<Client::Whole> get(Client& client, const std::string& url) {
    Result<Client::Whole> answer = Fail("not sent");
    for (int i = 0; i < 100; ++i) {
      answer = client.Fetch({"GET", url}, {.time = 10s});
      if (answer || net::OpOf(answer.error()) != net::Op::kDial) break;
      std::this_thread::sleep_for(50ms);
    }
    return answer;
  }

  files::ScratchFolder scratch_{"https"};
  std::string certificatePem_;
  std::string port_;
  std::optional<net::OpenSsl> server_;
};

TEST_F(HttpsTest, ATrustedServerAnswersOverTls13AndAnUntrustedOneIsRefused) {
  Client trusting(ClientOptions{.proxy = "", .extraRoots = {certificatePem_}});
  auto answer = get(trusting, "https://localhost:" + port_ + "/");
  ASSERT_TRUE(answer) << answer.error().Text();
  EXPECT_EQ(answer->status, 200);
  EXPECT_NE(answer->body.find("TLSv1.3"), std::string::npos) << answer->body;

  // The same certificate does not name the server's address, and without it among the
  // authorities nothing vouches for the server.
  auto byAddress = trusting.Fetch({"GET", "https://127.0.0.1:" + port_ + "/"}, {.time = 10s});
  ASSERT_FALSE(byAddress);
  EXPECT_TRUE(byAddress.error().Is(kTransport)) << byAddress.error().Text();
  Client plain(ClientOptions{.proxy = ""});
  auto untrusted = plain.Fetch({"GET", "https://localhost:" + port_ + "/"}, {.time = 10s});
  ASSERT_FALSE(untrusted);
  EXPECT_TRUE(untrusted.error().Is(kTransport)) << untrusted.error().Text();
  EXPECT_NE(untrusted.error().Text().find("certificate"), std::string::npos) << untrusted.error().Text();
}

// Public servers are checked against the system's authorities, so there must be some. A Windows
// build's TLS library carries no bundle of its own: there the system's store is read.
TEST(SystemRoots, TheSystemTrustsSomeAuthorities) {
  const auto curl = detail::LoadCurl();
  ASSERT_TRUE(curl) << curl.error().Text();
  X509_STORE* store = X509_STORE_new();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(AddSystemRoots(**curl, store));
  EXPECT_GT(sk_X509_OBJECT_num(X509_STORE_get0_objects(store)), 0);
  X509_STORE_free(store);
}

}  // namespace
}  // namespace tarvik::http
