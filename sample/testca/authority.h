// A certificate authority made at start for the stand-ins' HTTPS: a root that only the tests'
// clients trust (http::ClientOptions::extraRoots) and a server certificate it signed for this
// machine's loopback names ("localhost", 127.0.0.1, ::1) and any others asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/tls.h"

namespace tarvik::testca {

struct Authority {
  std::string RootPem;      // the root certificate, to trust
  net::Certificate Server;  // the server's certificate and key, for net::ListenTls
};

// A fresh root and server certificate, valid from an hour ago for a day. `names` are further
// host names or IP addresses the server certificate covers.
Result<Authority> Make(const std::vector<std::string>& names = {});

}  // namespace tarvik::testca
