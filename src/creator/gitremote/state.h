// What the helper remembers between runs, in one file per project inside the git folder: which
// commit each version is, and the SHA-256 and size of blobs already read. A run adds its new
// records at the file's end, so that a push of one change writes a few lines rather than the
// whole record again; a file that does not read is started again from nothing and written
// whole, since everything in it can be worked out again (a line cut short by a crash is such a
// file).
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
  // The records added since Load, at the end of the file it read; the whole state where it read
  // none. Flushed to the disk either way.
  Result<void> Save(const files::Path& file);

 private:
  // Into the maps alone, as a record read from the file is.
  void putVersion(const std::string& version, const std::string& commit);
  void putBlob(const std::string& blob, const BlobFacts& facts);

  std::string added_;    // the lines of records added since Load
  bool inFile_ = false;  // the file read whole: what is added goes at its end
};

}  // namespace tarvik::gitremote
