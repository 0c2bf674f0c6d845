// The stand-in's TLS certificate, made once and kept in its folder so that a client that pinned
// it meets the same one on every start, and its server key.
#pragma once

#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "platform/net/tls.h"

namespace tarvik::standin {

struct KeptCertificate {
  net::Certificate Pem;
  std::string Fingerprint;  // SHA-256 of the DER bytes, lower-case hexadecimal
};

// The certificate kept in `folder` (certificate.pem, certificate.key), made and stored when
// missing; with `fresh`, a new one that is not stored.
Result<KeptCertificate> KeepCertificate(const files::Path& folder, bool fresh);

// The fingerprint of a PEM certificate's DER bytes.
Result<std::string> PemFingerprint(std::string_view pem);

}  // namespace tarvik::standin
