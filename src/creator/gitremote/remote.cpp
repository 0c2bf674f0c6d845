/*
 * Takes a project address apart and decides which session goes with it. ParseRemote turns the text
 * into an Address or nothing, and SessionFor then compares the address's host with the saved
 * service's to choose between the saved session and one without a token.
 */
#include "creator/gitremote/remote.h"

#include <vector>

#include "online/repos/manifest.h"

namespace tarvik::gitremote {
namespace {

constexpr std::string_view kScheme = "tarvik://";

// The host of a service address: what lies between "://" and the next "/", without user
// information; the whole text when it names no scheme.
std::string hostOf(std::string_view address) {
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) {
    address.remove_prefix(scheme + 3);
  }
  address = address.substr(0, address.find('/'));
  if (const size_t at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
  return std::string(address);
}

}  // namespace

std::optional<Address> ParseRemote(std::string_view address) {
  if (!address.starts_with(kScheme)) return std::nullopt;
  address.remove_prefix(kScheme.size());
  if (address.ends_with('/')) address.remove_suffix(1);
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t slash = address.find('/', start);
    // On the last piece `slash` is npos, and substr clamps the huge count to the end of the text.
    pieces.emplace_back(address.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  Address parsed;
  if (pieces.size() == 3) {
    parsed.Host = pieces.front();
    pieces.erase(pieces.begin());
    if (parsed.Host.empty()) return std::nullopt;
  }
  if (pieces.size() != 2 || !repos::IsName(pieces[0]) || !repos::IsName(pieces[1])) return std::nullopt;
  parsed.Owner = pieces[0];
  parsed.Name = pieces[1];
  return parsed;
}

Session SessionFor(const Address& address, const Session& saved) {
  if (address.Host.empty()) return saved;
  if (!saved.Service.empty() && hostOf(saved.Service) == address.Host) return saved;
  return Session{.Service = "https://" + address.Host, .Token = ""};
}

}  // namespace tarvik::gitremote
