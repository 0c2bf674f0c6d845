// What this build is: the source revision it was made from, and the settings it was made with
// (service addresses, the trusted key, the signed lines, the engine code). Every text that was
// left empty reads "dev" through Or(); the raw accessors give the empty text for callers that
// must tell the two apart.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::buildinfo {

// The revision of the sources ("" when built outside a checkout).
std::string_view Revision();
// True when the checkout had uncommitted changes to tracked files.
bool Modified();
// The revision's commit time in UTC, "YYYY-MM-DDTHH:MM:SSZ" ("" when unknown).
std::string_view RevisionTime();

// The engine code this build speaks for ("" for a development build).
std::string_view EngineCode();

// Service addresses given at build time ("" when not set).
std::string_view IdUrl();
std::string_view ArtifactsUrl();
// The outside assistant program's download page.
std::string_view AssistantPage();

// The artifact store's publishing key: a 32-byte Ed25519 public key in padded base64, or "" (no
// store is trusted).
std::string_view TrustedKey();

// The lines that the artifact store's publisher signs in front of each kind of file, each one
// ASCII line with its line feed (the build checks their lengths: 24, 23 and 22 bytes).
std::string_view EngineManifestDomain();
std::string_view MinimumEngineDomain();
std::string_view LatestEngineDomain();

// The first lines of the texts a game server signs for the identity service, one per kind,
// distinct (the build checks them), without a line feed.
struct SignedTextTags {
  std::string_view Register;
  std::string_view RegisterEngine;
  std::string_view RegisterUnlisted;
  std::string_view Beat;
  std::string_view Characters;
};
SignedTextTags Tags();

// "dev" in place of an empty text.
std::string_view Or(std::string_view text, std::string_view fallback = "dev");

namespace detail {
extern const char* const kRevision;
extern const bool kModified;
extern const char* const kRevisionTime;
extern const char* const kEngineCode;
extern const char* const kIdUrl;
extern const char* const kArtifactsUrl;
extern const char* const kAssistantPage;
extern const char* const kTrustedKey;
extern const char* const kDomainEngineManifest;
extern const char* const kDomainMinimumEngine;
extern const char* const kDomainLatestEngine;
extern const char* const kTagRegister;
extern const char* const kTagRegisterEngine;
extern const char* const kTagRegisterUnlisted;
extern const char* const kTagBeat;
extern const char* const kTagCharacters;
}  // namespace detail

}  // namespace tarvik::buildinfo
