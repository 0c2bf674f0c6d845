// The certificate authorities this system trusts, for the client's HTTPS store.
#pragma once

#include <openssl/x509.h>

#include "platform/http/curl_library.h"

namespace tarvik::http {

// Adds the system's trusted authorities to the store: on POSIX the TLS library's default bundle
// and folder as libcurl names them; on Windows, where that library carries none, the system's
// own "ROOT" certificate store. False when there are none or they cannot be read.
bool AddSystemRoots(const detail::Curl& curl, X509_STORE* store);

}  // namespace tarvik::http
