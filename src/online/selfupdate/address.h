// The addresses that program files come from: which ones may be trusted, a redirect check that
// holds every hop to that rule, and published file paths resolved against the address of the
// manifest that names them.
#pragma once

#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "platform/http/client.h"

namespace tarvik::selfupdate {

inline constexpr ErrorKind kUntrustedAddress{"selfupdate: an address that may not be trusted"};

// HTTPS anywhere, or plain HTTP to this machine's loopback ("localhost", 127.0.0.0/8, ::1).
bool Trusted(std::string_view address);

// Follows at most 10 redirects, each only to a trusted address; an untrusted one stops the
// transfer with kUntrustedAddress.
http::RedirectCheck TrustedRedirects();

// The file path `path` (a relative path of slash-separated segments, escaped here so that a
// blank, "?" or "#" stays part of it) resolved against `base` as a relative reference.
Result<std::string> Resolve(std::string_view base, std::string_view path);

}  // namespace tarvik::selfupdate
