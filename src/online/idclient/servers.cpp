// What a game server sends about itself: its registration, heartbeats and character reports,
// each signed with the server's key over a text that begins with the tag of its kind.
#include <fmt/format.h>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/text/encoding.h"
#include "online/idclient/client.h"
#include "online/idclient/wire.h"
#include "platform/http/escape.h"

namespace tarvik::idclient {
namespace {

using namespace wire;

// Joins the parts with newlines, with none at the end. An empty part after the first text still
// keeps its line: "t", "" and "b" give "t\n\nb". Empty parts at the very start would vanish, so
// the callers put the tag first.
std::string lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) {
    if (!out.empty()) out += '\n';
    out += part;
  }
  return out;
}

std::string signature(const crypto::PrivateKey& key, std::string_view message) {
  return text::Hex(crypto::Sign(key, message).Bytes);
}

// Makes a single attempt. The same time goes into the body and into the signed text, as the two
// have to agree. The session is empty because the key and the signature in the body speak for the
// server.
Result<std::string> registerOnce(const Client& client, const Context& context, const crypto::PrivateKey& key,
                                 const Listing& listing, int64_t at) {
  RegisterBody body{.Address = listing.Address,
                    .At = at,
                    .Base = listing.Base,
                    .Flags = listing.Flags,
                    .Hash = listing.Hash,
                    .Key = text::Hex(crypto::PublicKeyOf(key).Bytes),
                    .Name = listing.Name};
  // Left unset for a listed server without an engine, whose signed text has no engine line. An
  // unlisted one sets it even when empty, since its text always has that line.
  if (listing.Unlisted || !listing.Engine.empty()) body.Engine = listing.Engine;
  body.Unlisted = listing.Unlisted;
  body.Signature = signature(key, RegistrationMessage(listing, at));
  IDAnswer answer;
  TRY_VOID(client.callAs(context, "", "POST", "/v1/servers", body, answer));
  return answer.ID;
}

}  // namespace

// The formatted time is a temporary that the list only views; it lives until the whole return
// expression is done, which covers the call to lines.
std::string RegisterMessage(const Listing& l, int64_t at) {
  return lines(
      {buildinfo::Tags().Register, l.Name, l.Address, l.Base, l.Hash, l.Flags, fmt::format("{}", at)});
}

std::string RegisterEngineMessage(const Listing& l, int64_t at) {
  return lines({buildinfo::Tags().RegisterEngine, l.Name, l.Address, l.Base, l.Hash, l.Flags, l.Engine,
                fmt::format("{}", at)});
}

// Nine parts, against eight with an engine and seven without: the engine and the fixed word come
// between the flags and the time.
std::string RegisterUnlistedMessage(const Listing& l, int64_t at) {
  return lines({buildinfo::Tags().RegisterUnlisted, l.Name, l.Address, l.Base, l.Hash, l.Flags, l.Engine,
                "unlisted", fmt::format("{}", at)});
}

// Unlisted is tested first, so an unlisted server with an engine gets the unlisted text. The
// choice has to match the fields that registerOnce puts into the body.
std::string RegistrationMessage(const Listing& listing, int64_t at) {
  if (listing.Unlisted) return RegisterUnlistedMessage(listing, at);
  if (!listing.Engine.empty()) return RegisterEngineMessage(listing, at);
  return RegisterMessage(listing, at);
}

std::string BeatMessage(std::string_view server, int players, std::string_view hash, int64_t at) {
  return lines({buildinfo::Tags().Beat, server, fmt::format("{}", players), hash, fmt::format("{}", at)});
}

// Here the time stands before the last part, which is the JSON of the whole list of reports.
std::string CharactersMessage(std::string_view server, std::string_view account,
                              std::span<const CharacterReport> reports, int64_t at) {
  const std::vector<CharacterReport> list(reports.begin(), reports.end());
  // Records of texts and integers always encode.
  return lines(
      {buildinfo::Tags().Characters, server, account, fmt::format("{}", at), EncodeBody(list).value()});
}

Result<std::string> Client::Register(const Context& context, const crypto::PrivateKey& key,
                                     const Listing& listing) const {
  auto first = registerOnce(*this, context, key, listing, now());
  // Only a listed server with an engine gets a second attempt; any other result is returned as it
  // is.
  if (first || listing.Engine.empty() || listing.Unlisted) return first;
  // Null when the failure holds no Error of the service; then, as with a status other than 400,
  // the first result stands.
  const Error* refused = first.error().Find<Error>();
  if (!refused || refused->Status != 400) return first;
  // A service that does not know engine codes yet: the same listing without one.
  Listing plain = listing;
  // Clearing the engine changes both sides at once: the body loses its key and RegistrationMessage
  // picks the text without it. The second attempt is signed anew with a fresh time.
  plain.Engine.clear();
  return registerOnce(*this, context, key, plain, now());
}

Result<void> Client::Beat(const Context& context, const crypto::PrivateKey& key, std::string_view server,
                          int players, std::string_view hash) const {
  BeatBody body{.At = now(), .Hash = std::string(hash), .Players = players};
  // Signs body.At and does not ask the clock again, as a second reading could differ from the time
  // sent.
  body.Signature = signature(key, BeatMessage(server, players, hash, body.At));
  // The identifier goes into this path as it is.
  return callAs(context, "", "POST", fmt::format("/v1/servers/{}/beat", server), body, nullptr);
}

Result<void> Client::ReportCharacters(const Context& context, const crypto::PrivateKey& key,
                                      std::string_view server, std::string_view account,
                                      std::span<const CharacterReport> reports) const {
  CharactersBody body{
      .Account = std::string(account), .At = now(), .Characters = {reports.begin(), reports.end()}};
  body.Signature = signature(key, CharactersMessage(server, account, reports, body.At));
  return callAs(context, "", "POST",
                fmt::format("/v1/servers/{}/characters", http::EscapePathSegment(server)), body, nullptr);
}

}  // namespace tarvik::idclient
