// What the helper remembers between runs, in one file per project inside the git folder: which
// commit each version is, and the SHA-256 and size of blobs already read. The file is replaced
// whole; one that does not read is started again from nothing, since everything in it can be
// worked out again.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::gitremote {

struct BlobFacts {
  std::string SHA256;
  int64_t Size = 0;
};

struct State {
  std::map<std::string, std::string> CommitOfVersion;  // version id -> commit id
  std::map<std::string, std::string> VersionOfCommit;
  std::map<std::string, BlobFacts> Blobs;  // blob id -> content facts
  std::map<std::string, std::string> BlobOfSha256;

  void AddVersion(const std::string& version, const std::string& commit);
  void AddBlob(const std::string& blob, const BlobFacts& facts);

  static State Load(const files::Path& file);
  Result<void> Save(const files::Path& file) const;
};

}  // namespace tarvik::gitremote
