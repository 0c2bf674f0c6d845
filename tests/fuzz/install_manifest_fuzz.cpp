// The manifests the online services serve, from arbitrary bytes: a game's content manifest, an
// engine's manifest, the client's release manifest and the oldest engine still served, one after
// another, each ended by a zero byte. Each is an error or a record; an engine manifest that
// passes its checks, and the oldest engine's record, write back to bytes that read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "foundation/json/json.h"
#include "input_parts.h"
#include "online/artifacts/engine.h"
#include "online/repos/manifest.h"
#include "online/selfupdate/manifest.h"
#include "same_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::span<const uint8_t> input(data, size);
  const std::string_view content = fuzz::NextPart(input);
  const std::string_view engine = fuzz::NextPart(input);
  const std::string_view release = fuzz::NextPart(input);
  const std::string_view minimum = fuzz::NextPart(input);

  repos::Manifest project;
  if (repos::Parse(content, project)) {
    (void)project.ID();
    (void)repos::SortFiles(project.Files);
  }
  if (auto parsed = artifacts::ParseEngineManifest(engine); parsed && parsed->Validate()) {
    for (const auto& [platform, file] : parsed->Clients) (void)parsed->Client(platform);
    auto canonical = json::Encode(*parsed, json::kCanonical);
    if (!canonical) std::abort();
    auto again = artifacts::ParseEngineManifest(*canonical);
    if (!again) std::abort();
    fuzz::RequireSameRecord(*parsed, *again);
  }
  (void)selfupdate::ParseManifest(release);
  if (auto parsed = artifacts::ParseMinimum(minimum)) {
    auto written = parsed->Encode();
    if (!written) std::abort();
    auto again = artifacts::ParseMinimum(*written);
    if (!again) std::abort();
    fuzz::RequireSameRecord(*parsed, *again);
  }
  return 0;
}
