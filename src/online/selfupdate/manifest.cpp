#include "online/selfupdate/manifest.h"

#include "foundation/files/path.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "online/selfupdate/address.h"

namespace tarvik::selfupdate {
namespace {

bool hex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

Result<void> ValidPath(std::string_view path) {
  const bool bad = path.empty() || path.find_first_of("\\:") != std::string_view::npos ||
                   path.starts_with("/") || files::CleanSlash(path) != path || path == "." || path == ".." ||
                   path.starts_with("../");
  if (bad) return Fail(kInvalid, "path {} is not a file next to the manifest", text::Quote(path));
  return {};
}

Result<void> ValidateFile(const File& file) {
  TRY_VOID(ValidPath(file.Path));
  if (file.Gzip) {
    TRY_VOID(ValidPath(file.Gzip->Path));
    if (file.Gzip->Size < 1 || file.Gzip->Size > kMaxFileSize)
      return Fail(kInvalid, "gzip size {}", file.Gzip->Size);
  }
  if (file.Sha256.size() != 64) return Fail(kInvalid, "sha256 {} is not one", text::Quote(file.Sha256));
  if (file.Size < 1 || file.Size > kMaxFileSize) return Fail(kInvalid, "size {}", file.Size);
  if (!hex(file.Sha256)) return Fail(kInvalid, "sha256 {} is not one", text::Quote(file.Sha256));
  return {};
}

Result<void> Manifest::Validate() const {
  if (std::string_view(Version).find_first_not_of(" \t\r\n\f\v") == std::string_view::npos)
    return Fail(kInvalid, "the update manifest names no version");
  for (const auto& [platform, file] : Files) {
    if (auto valid = ValidateFile(file); !valid)
      return Fail(Wrapf(valid.error(), "the update manifest, {}", platform));
  }
  return {};
}

Result<Manifest> ParseManifest(std::string_view bytes) {
  auto manifest = json::Decode<Manifest>(bytes, {.MaxDecoded = json::kFileBudget});
  if (!manifest) return Fail(manifest.error().Wrap("the update manifest"));
  TRY_VOID(manifest->Validate());
  return std::move(*manifest);
}

Result<std::optional<Release>> Pick(const Manifest& manifest, std::string_view manifestUrl,
                                    std::string_view running, std::string_view platform) {
  const auto found = manifest.Files.find(std::string(platform));
  if (running.empty() || running == manifest.Version || found == manifest.Files.end()) return std::nullopt;
  const File& file = found->second;
  Release release{manifest.Version, {}, {}, file};
  TRY(release.URL, Resolve(manifestUrl, file.Path).transform_error(Wrap("the update manifest's address")));
  if (file.Gzip) {
    TRY(release.GzipURL,
        Resolve(manifestUrl, file.Gzip->Path).transform_error(Wrap("the update manifest's address")));
  }
  return release;
}

Result<Manifest> FetchManifest(const tasks::StopToken& stop, http::Client* client, std::string_view url) {
  std::optional<http::Client> own;
  http::Client& use = client ? *client : own.emplace();
  TRY(http::Response response,
      use.Send({.url = std::string(url)}, {.stop = stop, .redirect = TrustedRedirects()}));
  if (response.Status() != 200) return Fail("{}: {}", url, response.StatusLine());
  auto bytes = response.ReadAll(kMaxManifest);
  if (!bytes) {
    if (bytes.error().Is(http::kBodyTooLarge)) return Fail(kInvalid, "the update manifest is too big");
    return Fail(bytes.error().Wrap("the update manifest"));
  }
  return ParseManifest(*bytes);
}

}  // namespace tarvik::selfupdate
