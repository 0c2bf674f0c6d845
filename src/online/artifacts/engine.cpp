/*
 * Checks the records that describe engine builds: a manifest with one file entry per client
 * platform plus the server archive, and the minimum record. Two fixed platform tables drive both
 * the checks and the public name lookup, so a new platform starts there. Parsing decodes first and
 * applies the rules after, and a caller gets a record only when both succeed. Signatures are not
 * looked at here.
 */
#include "online/artifacts/engine.h"

#include <vector>

#include <fmt/format.h>

#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "foundation/text/values.h"
#include "online/artifacts/signature.h"

namespace tarvik::artifacts {
namespace {

struct Platform {
  std::string_view Name;
  std::string_view File;
};
constexpr Platform kRequired[] = {{"linux-amd64", "skarnclient-linux-amd64"},
                                  {"windows-amd64", "skarnclient-windows-amd64.exe"}};
constexpr Platform kOptional[] = {{"darwin-amd64", "skarnclient-darwin-amd64"},
                                  {"darwin-arm64", "skarnclient-darwin-arm64"}};

constexpr size_t kMaxWhy = 500;

// N is deduced from the array, so one function serves tables of different lengths. The returned
// view points into the constant table and stays valid for the whole run.
template <size_t N>
std::optional<std::string_view> fileIn(const Platform (&table)[N], std::string_view platform) {
  for (const Platform& row : table) {
    if (row.Name == platform) return row.File;
  }
  return std::nullopt;
}

// The length test matters on its own: an empty text holds no wrong digit and would pass the second
// test.
bool lowerHex(std::string_view text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool sized(int64_t size) { return size >= 1 && size <= selfupdate::kMaxFileSize; }

// One entry against its expected file name.
Result<void> testEntry(const selfupdate::File& file, std::string_view prefix, std::string_view name,
                       bool program) {
  const std::string want = std::string(prefix) + std::string(name);
  if (file.Path != want) return Fail("path {} is not {}", text::Quote(file.Path), text::Quote(want));
  if (!lowerHex(file.Sha256, 64) || !sized(file.Size))
    return Fail("{}: size {}, sha256 {}", name, file.Size, text::Quote(file.Sha256));
  // The server archive must have no .gz and is done here; a client must have one, named by its own
  // path plus ".gz".
  if (!program) {
    if (file.Gzip) return Fail("{} has a .gz", name);
    return {};
  }
  if (!file.Gzip || file.Gzip->Path != file.Path + ".gz" || !sized(file.Gzip->Size))
    return Fail("{}: its .gz {}", name, text::Named(file.Gzip));
  return {};
}

template <size_t N>
Result<void> testClients(const std::map<std::string, selfupdate::File>& clients, const Platform (&table)[N],
                         std::string_view prefix) {
  // An empty map passes, which suits the optional clients; Validate checks the number of required
  // ones before this runs.
  for (const auto& [platform, file] : clients) {
    const auto name = fileIn(table, platform);
    if (!name) return Fail("the engine's manifest: no platform {} there", text::Quote(platform));
    if (auto tested = testEntry(file, prefix, *name, true); !tested)
      return Fail(Wrapf(tested.error(), "the engine's manifest, {}", platform));
  }
  return {};
}

Result<void> minimumRules(const MinimumEngine& m) {
  if (m.Format != 1) return Fail("{}: format {}, not {}", kMinimumName, m.Format, 1);
  if (m.Built.IsZero()) return Fail("{}: no time", kMinimumName);
  if (m.Why.size() > kMaxWhy) return Fail("{}: a reason of {} bytes", kMinimumName, m.Why.size());
  return {};
}

}  // namespace

Result<void> EngineManifest::Validate() const {
  if (Format != 1) return Fail("the engine's manifest is of format {}, not {}", Format, 1);
  if (!lowerHex(Code, 64)) return Fail("the engine's manifest: code {}", text::Quote(Code));
  if (!lowerHex(Commit, 40)) return Fail("the engine's manifest: commit {}", text::Quote(Commit));
  if (Built.IsZero()) return Fail("the engine's manifest does not say when it was built");
  // Map keys are unique, so two entries that are each found in the two-row table must be exactly
  // the two required platforms. This count and the lookup in testClients prove that together.
  if (Clients.size() != std::size(kRequired)) {
    std::vector<std::string> have;
    for (const auto& [platform, file] : Clients) have.push_back(platform);
    std::vector<std::string> want;
    for (const Platform& row : kRequired) want.emplace_back(row.Name);
    // The map gives its platforms in sorted order, so the wanted names are sorted too and the two
    // lists read alike.
    std::sort(want.begin(), want.end());
    return Fail("the engine's manifest has clients for {}, not {}", text::List(have), text::List(want));
  }
  // The server's path decides the form of the whole manifest: if it has a slash, each path must
  // start with the code and a slash; if not, paths are bare file names. A client in the other form
  // fails in testEntry.
  const std::string prefix = Server.Path.find('/') != std::string::npos ? Code + "/" : "";
  if (auto tested = testEntry(Server, prefix, kServerArchive, false); !tested)
    return Fail(tested.error().Wrap("the engine's manifest"));
  TRY_VOID(testClients(Clients, kRequired, prefix));
  return testClients(MoreClients, kOptional, prefix);
}

std::optional<selfupdate::File> EngineManifest::Client(std::string_view platform) const {
  if (const auto found = Clients.find(std::string(platform)); found != Clients.end()) return found->second;
  if (const auto found = MoreClients.find(std::string(platform)); found != MoreClients.end())
    return found->second;
  return std::nullopt;
}

Result<EngineManifest> ParseEngineManifest(std::string_view bytes) {
  auto manifest = json::Decode<EngineManifest>(bytes, {.MaxDecoded = json::kFileBudget});
  if (!manifest) return Fail(manifest.error().Wrap("the engine's manifest"));
  TRY_VOID(manifest->Validate());
  return std::move(*manifest);
}

std::optional<std::string> EngineProgram(std::string_view platform) {
  if (auto name = fileIn(kRequired, platform)) return std::string(*name);
  if (auto name = fileIn(kOptional, platform)) return std::string(*name);
  return std::nullopt;
}

Result<MinimumEngine> ParseMinimum(std::string_view bytes) {
  auto record = json::Decode<MinimumEngine>(
      bytes, {.Strict = true, .AllowTrailing = true, .MaxDecoded = json::kFileBudget});
  if (!record) return Fail(Wrapf(record.error(), "{}", kMinimumName));
  TRY_VOID(minimumRules(*record));
  return std::move(*record);
}

Result<std::string> MinimumEngine::Encode() const {
  MinimumEngine utc = *this;
  // Only the copy is turned to UTC; this record keeps its own time.
  utc.Built = Built.UTC();
  // The rules of parsing hold for writing too, so a record that breaks them gives an error and no
  // text.
  TRY_VOID(minimumRules(utc));
  TRY(std::string text, json::Encode(utc, json::kIndented2));
  return text + "\n";
}

}  // namespace tarvik::artifacts
