// The update manifest: the program files published for each platform, each by path, size and
// SHA-256 (with an optional gzip form), the choice of the file for this platform, and fetching
// the manifest. The same file record describes the programs of an engine build.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/times.h"
#include "platform/http/client.h"

namespace tarvik::selfupdate {

// Sizes of a published file and of its gzip form: 1 to 512 MiB.
inline constexpr int64_t kMaxFileSize = int64_t(1) << 29;
inline constexpr size_t kMaxManifest = 1 << 20;

// The gzip form of a published file.
struct Packed {
  std::string Path;  // relative to the manifest
  int64_t Size = 0;
  static constexpr auto Fields(auto& f) { return f("path", &Packed::Path), f("size", &Packed::Size); }
};

// One published program file.
struct File {
  std::string Path;    // relative to the manifest
  std::string Sha256;  // of the uncompressed file, 64 hexadecimal digits
  int64_t Size = 0;    // uncompressed
  std::optional<Packed> Gzip;
  static constexpr auto Fields(auto& f) {
    return f("path", &File::Path), f("sha256", &File::Sha256), f("size", &File::Size),
           f("gzip", &File::Gzip, fields::kOmitEmpty);
  }
};

struct Manifest {
  std::string Version;
  text::Time Published;
  text::Time Built;                   // zero: the manifest does not say
  std::map<std::string, File> Files;  // by platform, "windows-amd64"
  static constexpr auto Fields(auto& f) {
    return f("version", &Manifest::Version), f("published", &Manifest::Published),
           f("built", &Manifest::Built, fields::kOmitZero), f("files", &Manifest::Files);
  }

  Result<void> Validate() const;
};

// The download order picked from a manifest.
struct Release {
  std::string Version;
  std::string URL;
  std::string GzipURL;  // empty when there is no gzip form
  File Entry;
};

// The rules of one file entry; the texts name no platform.
Result<void> ValidateFile(const File& file);
// A relative path of clean slash-separated segments, not climbing out: "a/b" but not "../b".
Result<void> ValidPath(std::string_view path);

Result<Manifest> ParseManifest(std::string_view bytes);

// The release for `platform` when the manifest offers another version than `running` (found
// false when the versions match, `running` is empty or the platform has no file).
Result<std::optional<Release>> Pick(const Manifest& manifest, std::string_view manifestUrl,
                                    std::string_view running, std::string_view platform);

// GETs and parses the manifest, through `client` or, when null, a default one. Whichever it is,
// redirects are followed only to trusted addresses.
Result<Manifest> FetchManifest(const tasks::StopToken& stop, http::Client* client, std::string_view url);

}  // namespace tarvik::selfupdate
