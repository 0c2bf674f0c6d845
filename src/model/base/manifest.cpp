/*
 * Turns the bytes of base.toml into a Manifest and back, and lets neither way through without the
 * same field checks. ReadManifest reads the file and hands its bytes to ParseManifest, which
 * decodes and then calls Check; EncodeManifest calls Check before it writes. Check stops at the
 * first problem, so the order of its tests decides which message a user sees. The messages name
 * only the field, and the callers put the file's name in front.
 */
#include "model/base/manifest.h"

#include <algorithm>
#include <span>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"
#include "model/base/patterns.h"

namespace tarvik::base {

namespace {

// The message for a bad mode in Check spells these out by hand, so a new mode must be added there
// too.
constexpr std::array<std::string_view, 3> kModes = {"bundled", "import", "bundled-nc"};
constexpr std::array<std::string_view, 2> kFlags = {"noncommercial", "noderivatives"};

// Exact comparison, case included: "Bundled" is not "bundled".
template <size_t N>
bool oneOf(const std::array<std::string_view, N>& table, std::string_view text) {
  return std::find(table.begin(), table.end(), text) != table.end();
}

bool hasFlag(const Manifest& manifest, std::string_view flag) {
  return std::find(manifest.Flags.begin(), manifest.Flags.end(), flag) != manifest.Flags.end();
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A folder inside an unpacked archive that an installer will join to its own folder, possibly on
// a system where "\" separates too and "C:" names a drive: both separators count when looking
// for a way out, and the text must already be in its clean "/" form.
bool insideSource(std::string_view path) {
  // front() needs a non-empty path; checkSource passes over empty folders before calling this.
  if (isSeparator(path.front())) return false;
  // Setting bit 0x20 folds ASCII capitals, so 'C' (0x43) becomes 'c' (0x63). Only a colon in
  // second place names a drive: "ab:c" goes on.
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'))
    return false;
  size_t start = 0;
  // Compares whole segments, so "a..b" passes. For "a\..", the first segment ends at 1, the next
  // starts at 2 and is "..", which is refused.
  while (start <= path.size()) {
    size_t end = std::find_if(path.begin() + start, path.end(), isSeparator) - path.begin();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  // Refuses "a//b", "./a" and "a/b/", which differ from their clean form. A backslash is no
  // separator to this call, which is why the loop above looks for ".." by itself.
  return files::CleanSlash(path) == path;
}

Result<void> checkSource(const Source& source) {
  // Without a zip the hash is not looked at; with one, address and hash must both hold, and either
  // fault gives the same message.
  if (!source.Zip.empty() && (!source.Zip.starts_with("https://") || !IsSha256(source.SHA256))) {
    return Fail("assets.source.zip: want an https address and the sha256 of the archive");
  }
  const std::pair<std::string_view, const std::string*> folders[] = {{"client", &source.Client},
                                                                     {"server", &source.Server}};
  for (const auto& [name, value] : folders) {
    if (!value->empty() && !insideSource(*value)) {
      return Fail("assets.source.{} {}: want a path inside the source", name, text::Quote(*value));
    }
  }
  return {};
}

}  // namespace

Result<void> Check(const Client& client) {
  for (size_t i = 0; i < client.Permissions.size(); ++i) {
    const std::string& permission = client.Permissions[i];
    if (!oneOf(kPermissions, permission)) {
      return Fail("client.permissions: {} does not exist (want some of {})", text::Quote(permission),
                  text::List(std::span(kPermissions)));
    }
    // Looks only at the entries before this one; the search ends at begin() + i when there is no
    // earlier copy. In ui, keys, ui the third entry finds the first. An unknown name is reported
    // as such before it can count as repeated.
    if (std::find(client.Permissions.begin(), client.Permissions.begin() + i, permission) !=
        client.Permissions.begin() + i) {
      return Fail("client.permissions: {} twice", text::Quote(permission));
    }
  }
  return {};
}

Result<void> Check(const Manifest& m) {
  if (!IsId(m.ID)) return Fail("id {}: want lower case words, optionally author/name", text::Quote(m.ID));
  if (!IsVersion(m.Version)) return Fail("version {}: want major.minor.patch", text::Quote(m.Version));
  if (!IsEngineRange(m.Engine)) {
    return Fail("engine {}: want a version range such as \">=1.0, <2.0\"", text::Quote(m.Engine));
  }
  if (m.Name.empty()) return Fail("name is missing");
  if (!oneOf(kModes, m.Assets.Mode)) {
    return Fail("assets.mode {}: want bundled, import or bundled-nc", text::Quote(m.Assets.Mode));
  }
  // Runs before the flags themselves are checked, so a misspelt "noncommercial" is reported here
  // as missing, not below as unknown.
  if (m.Assets.Mode == "bundled-nc" && !hasFlag(m, "noncommercial")) {
    return Fail("assets.mode bundled-nc needs the noncommercial flag");
  }
  if (!m.DerivedFrom.empty() && hasFlag(m, "noderivatives")) {
    return Fail("a noderivatives base cannot be derived from another");
  }
  TRY_VOID(checkSource(m.Assets.From));
  TRY_VOID(Check(m.Client));
  for (const std::string& pack : m.Packs.Usa) {
    if (!IsPackRef(pack))
      return Fail("packs.usa: {}: want author/name@version (tarvik/nieve@1)", text::Quote(pack));
  }
  for (const std::string& flag : m.Flags) {
    if (!oneOf(kFlags, flag)) return Fail("unknown flag {}", text::Quote(flag));
  }
  for (const auto& [name, count] : m.Assets.Expect) {
    if (!oneOf(kCountNames, name)) {
      return Fail("assets.expect: unknown count {} (want one of {})", text::Quote(name),
                  text::List(std::span(kCountNames)));
    }
    // Zero is a valid expectation; only negative counts are refused.
    if (count < 0) return Fail("assets.expect.{} is negative", name);
  }
  return {};
}

Result<Manifest> ParseManifest(std::string_view bytes) {
  // The name stands for whatever file the bytes came from: callers hold manifests in memory too.
  const std::string context = fmt::format("base: {}", kManifestFile);
  TRY(Manifest manifest, toml::Decode<Manifest>(bytes).transform_error(Wrap(context)));
  // Wrapped like the decoding above, so both kinds of failure begin with the file's name.
  TRY_VOID(Check(manifest).transform_error(Wrap(context)));
  return manifest;
}

Result<std::string> EncodeManifest(const Manifest& manifest) {
  const std::string context = fmt::format("base: {}", kManifestFile);
  // Checked first, so a manifest that ParseManifest would refuse on its fields yields no text at
  // all.
  TRY_VOID(Check(manifest).transform_error(Wrap(context)));
  return toml::Encode(manifest).transform_error(Wrap(context));
}

Result<Manifest> ReadManifest(const files::Path& file) {
  // Only the read failure is wrapped here, as ParseManifest adds its own context to what it
  // reports.
  TRY(const std::string bytes, files::ReadInFolder(file, files::kDataCap).transform_error(Wrap("base")));
  return ParseManifest(bytes);
}

bool ValidRef(std::string_view text) {
  size_t at = text.find('@');
  // The npos test must come first: npos + 1 wraps to 0, and the whole text would then be taken as
  // the version.
  return at != std::string_view::npos && IsId(text.substr(0, at)) && IsVersion(text.substr(at + 1));
}

}  // namespace tarvik::base
