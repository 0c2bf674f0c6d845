// Certificate pinning on first use: a text file of one line per server, "name fingerprint",
// where the fingerprint is the lower-case hexadecimal SHA-256 of the server's leaf certificate.
// The first connection to a name pins its certificate; later ones must present the same.
#pragma once

#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::transport {

// The one cause of every pin mismatch, which callers test for with Is().
inline constexpr ErrorKind kCertificateChanged{"server certificate changed"};

struct PinFile {
  files::Path Path;

  // Passes when the first line of exactly two fields that names `name` holds `fingerprint`;
  // fails with "server certificate changed: NAME; remove its line from PATH to trust it" when it
  // holds another. With no such line the pin is appended (the folder made 0700, a new file
  // 0600), under an exclusive lock so that two processes pinning at once lose no line.
  Result<> Check(std::string_view name, std::string_view fingerprint) const;
};

}  // namespace tarvik::transport
