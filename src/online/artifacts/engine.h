// What one engine build consists of (its manifest, signed by the store's publisher), and the
// oldest engine build still allowed (the minimum record).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/text/times.h"
#include "online/selfupdate/manifest.h"

namespace tarvik::artifacts {

inline constexpr std::string_view kServerArchive = "server-linux.tar.gz";

struct EngineManifest {
  int Format = 0;
  std::string Code;    // 64 lower-case hexadecimal digits
  std::string Commit;  // 40
  text::Time Built;
  text::Time Published;
  std::map<std::string, selfupdate::File> Clients;      // the required platforms
  std::map<std::string, selfupdate::File> MoreClients;  // optional ones
  selfupdate::File Server;
  static constexpr auto Fields(auto& f) {
    return f("format", &EngineManifest::Format), f("code", &EngineManifest::Code),
           f("commit", &EngineManifest::Commit), f("built", &EngineManifest::Built),
           f("published", &EngineManifest::Published, fields::kOmitZero),
           f("clients", &EngineManifest::Clients),
           f("more_clients", &EngineManifest::MoreClients, fields::kOmitEmpty),
           f("server", &EngineManifest::Server);
  }

  Result<void> Validate() const;
  // The entry of `clients`, else of `more_clients`.
  std::optional<selfupdate::File> Client(std::string_view platform) const;
};

Result<EngineManifest> ParseEngineManifest(std::string_view bytes);

// The client program's file name in the store for a platform, from the required table and
// then the optional one.
std::optional<std::string> EngineProgram(std::string_view platform);

struct MinimumEngine {
  int Format = 0;
  text::Time Built;  // engine builds made before it are retired
  std::string Why;   // for people, at most 500 bytes
  static constexpr auto Fields(auto& f) {
    return f("format", &MinimumEngine::Format), f("built", &MinimumEngine::Built),
           f("why", &MinimumEngine::Why, fields::kOmitZero);
  }

  // The record as published: UTC, two-space indentation, one final LF.
  Result<std::string> Encode() const;
};

// Strict: a key the record does not define fails. Bytes after the first JSON value are ignored.
Result<MinimumEngine> ParseMinimum(std::string_view bytes);

}  // namespace tarvik::artifacts
