#include "foundation/buildinfo/buildinfo.h"

namespace tarvik::buildinfo {

std::string_view Revision() { return detail::kRevision; }
bool Modified() { return detail::kModified; }
std::string_view RevisionTime() { return detail::kRevisionTime; }
std::string_view EngineCode() { return detail::kEngineCode; }
std::string_view IdUrl() { return detail::kIdUrl; }
std::string_view UpdateUrl() { return detail::kUpdateUrl; }
std::string_view ArtifactsUrl() { return detail::kArtifactsUrl; }

std::vector<std::string> TrustedKeys() {
  std::vector<std::string> keys;
  std::string_view rest = detail::kTrustedKeys;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view key = rest.substr(0, comma);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (!key.empty()) keys.emplace_back(key);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return keys;
}

std::string_view Or(std::string_view text, std::string_view fallback) {
  return text.empty() ? fallback : text;
}

}  // namespace tarvik::buildinfo
