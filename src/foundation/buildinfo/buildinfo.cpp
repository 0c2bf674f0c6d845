/*
 * Hands out the constants of detail, whose definitions are settled at link time, as string views.
 * Each view ends at its constant's first null byte.
 */
#include "foundation/buildinfo/buildinfo.h"

namespace tarvik::buildinfo {

std::string_view Revision() { return detail::kRevision; }
bool Modified() { return detail::kModified; }
std::string_view RevisionTime() { return detail::kRevisionTime; }
std::string_view EngineCode() { return detail::kEngineCode; }
std::string_view IdUrl() { return detail::kIdUrl; }
std::string_view ArtifactsUrl() { return detail::kArtifactsUrl; }
std::string_view AssistantPage() { return detail::kAssistantPage; }

std::string_view TrustedKey() { return detail::kTrustedKey; }
std::string_view EngineManifestDomain() { return detail::kDomainEngineManifest; }
std::string_view MinimumEngineDomain() { return detail::kDomainMinimumEngine; }
std::string_view LatestEngineDomain() { return detail::kDomainLatestEngine; }

SignedTextTags Tags() {
  // Filled by position, in the order SignedTextTags declares; all are string views, so a swapped
  // pair would still compile.
  return {detail::kTagRegister, detail::kTagRegisterEngine, detail::kTagRegisterUnlisted, detail::kTagBeat,
          detail::kTagCharacters};
}

std::string_view Or(std::string_view text, std::string_view fallback) {
  // Returns one of the two views without copying, so the chosen text must outlive the result.
  return text.empty() ? fallback : text;
}

}  // namespace tarvik::buildinfo
