/*
 * Builds login tickets: the claims are written by hand as JSON, encoded as base64url, signed and
 * joined to the signature by a dot. Writing the JSON directly fixes the order of the claims and
 * their escapes. Nothing is stored here; the caller supplies the issuer's key and the time of
 * issue.
 */
#include <fmt/format.h>

#include "foundation/crypto/random.h"
#include "foundation/files/stream.h"
#include "foundation/text/encoding.h"
#include "foundation/text/utf8.h"
#include "wire/identity/identity.h"

namespace tarvik::identity {

namespace {

// A JSON text with the standard escapes, writing <, > and & (and the two line separators) as
// \u escapes so that a ticket pasted into a page stays inert. Bytes that are not UTF-8 become
// U+FFFD.
void appendJsonText(std::string& out, std::string_view value) {
  out += '"';
  size_t i = 0;
  while (i < value.size()) {
    const auto c = uint8_t(value[i]);
    if (c >= 0x80) {
      const text::Decoded decoded = text::DecodeAt(value, i);
      const size_t size = decoded.Size;
      const std::string_view character = value.substr(i, size);
      if (!decoded.Valid) {
        out += "\\ufffd";
        ++i;
      } else {
        if (character == "\u2028" || character == "\u2029") {
          out += character == "\u2028" ? "\\u2028" : "\\u2029";
        } else {
          out += character;
        }
        i += size;
      }
      continue;
    }
    static constexpr std::string_view kShort[][2] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\r", "\\r"}, {"\t", "\\t"}};
    bool escaped = false;
    for (const auto& [plain, escape] : kShort) {
      if (char(c) == plain[0]) {
        out += escape;
        escaped = true;
      }
    }
    if (!escaped) {
      if (c < 0x20 || c == '<' || c == '>' || c == '&') {
        out += fmt::format("\\u{:04x}", c);
      } else {
        out += char(c);
      }
    }
    ++i;
  }
  out += '"';
}

}  // namespace

Result<std::string> Issue(const crypto::PrivateKey& issuer, std::string_view account, std::string_view name,
                          std::string_view audience, std::string_view serverKeyFingerprint,
                          std::chrono::system_clock::time_point issued) {
  TRY(const auto nonce, crypto::RandomBytes(16));
  // Whole seconds, rounded down, so a fraction never moves the issue time forward.
  const int64_t at = std::chrono::floor<std::chrono::seconds>(issued.time_since_epoch()).count();
  std::string claims = "{";
  const auto field = [&](std::string_view key, std::string_view value) {
    // A size above 1 means that something follows the opening brace, so the first claim gets no
    // comma.
    if (claims.size() > 1) claims += ',';
    appendJsonText(claims, key);
    claims += ':';
    appendJsonText(claims, value);
  };
  field("sub", account);
  field("name", name);
  field("aud", audience);
  field("srv_key", serverKeyFingerprint);
  // The two times are JSON numbers, so they bypass field() and bring their own commas.
  claims += fmt::format(",\"iat\":{},\"exp\":{}", at, at + kTicketSeconds);
  field("nonce", text::Base64Url(nonce));
  claims += '}';
  std::string ticket = text::Base64Url(claims);
  // Signed before the dot is added: a verifier must check exactly the text in front of the dot.
  const crypto::Signature signature = crypto::Sign(issuer, ticket);
  ticket += '.';
  ticket += text::Base64Url(signature.Bytes);
  return ticket;
}

}  // namespace tarvik::identity
