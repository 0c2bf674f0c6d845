/*
 * Checks a signed login ticket made of two base64url parts joined by a dot. The signature is
 * verified before any claim is decoded; the claims are then read from JSON and compared with what
 * the caller expects. The first check that fails ends the call with its own error.
 */
#include "sample/standin/tickets.h"

#include <nlohmann/json.hpp>

#include "foundation/text/encoding.h"

namespace tarvik::standin {

Result<Claims> CheckTicket(std::string_view ticket, const crypto::PublicKey& issuer,
                           std::string_view audience, std::string_view serverKey, int64_t nowUnix) {
  const size_t dot = ticket.find('.');
  if (dot == std::string_view::npos) return Fail("ticket: no signature");
  const std::string_view signed_ = ticket.substr(0, dot);
  auto signatureBytes = text::ParseBase64Url(ticket.substr(dot + 1));
  if (!signatureBytes) return Fail("ticket: the signature is not base64url");
  auto signature = crypto::Signature::From(*signatureBytes);
  // The signature covers the encoded text as it arrived, so it is checked against signed_ and not
  // the decoded JSON.
  if (!signature || !crypto::Verify(issuer, signed_, *signature)) return Fail("ticket: bad signature");

  auto json = text::ParseBase64Url(signed_);
  if (!json) return Fail("ticket: the claims are not base64url");
  // With exceptions turned off, malformed JSON gives a discarded value, which the object test
  // below refuses.
  const auto root = nlohmann::json::parse(text::AsText(*json), nullptr, false);
  if (!root.is_object()) return Fail("ticket: the claims are not a JSON object");
  Claims claims;
  // A claim that is absent or of another type keeps its default, so the checks further down must
  // refuse defaults.
  const auto text = [&](const char* key, std::string& out) {
    const auto it = root.find(key);
    if (it != root.end() && it->is_string()) out = it->get<std::string>();
  };
  const auto number = [&](const char* key, int64_t& out) {
    const auto it = root.find(key);
    if (it != root.end() && it->is_number_integer()) out = it->get<int64_t>();
  };
  text("sub", claims.Sub);
  text("name", claims.Name);
  text("aud", claims.Aud);
  text("srv_key", claims.SrvKey);
  text("nonce", claims.Nonce);
  number("iat", claims.Iat);
  number("exp", claims.Exp);
  if (claims.Aud != audience) return Fail("ticket: for {:?}, not this server", claims.Aud);
  if (claims.SrvKey != serverKey) return Fail("ticket: names another server key");
  // The expiry second itself is too late: with exp 1000 a ticket holds at 999 and fails at 1000.
  if (claims.Exp <= nowUnix) return Fail("ticket: expired");
  if (claims.Nonce.empty() || claims.Sub.empty()) return Fail("ticket: no nonce or account");
  return claims;
}

}  // namespace tarvik::standin
