// What this build is: the source revision it was made from, and the settings it was made with
// (service addresses, trusted keys, engine code). Every text that was left empty reads "dev"
// through Or(); the raw accessors give the empty text for callers that must tell the two apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
std::string_view UpdateUrl();
std::string_view ArtifactsUrl();

// Trusted Ed25519 public keys, lower-case hex.
std::vector<std::string> TrustedKeys();

// "dev" in place of an empty text.
std::string_view Or(std::string_view text, std::string_view fallback = "dev");

namespace detail {
extern const char* const kRevision;
extern const bool kModified;
extern const char* const kRevisionTime;
extern const char* const kEngineCode;
extern const char* const kIdUrl;
extern const char* const kUpdateUrl;
extern const char* const kArtifactsUrl;
extern const char* const kTrustedKeys;
}  // namespace detail

}  // namespace tarvik::buildinfo
