// Objects the helper writes into the repository itself, as a pack with its index, for
// repositories that name objects by SHA-1 (git's default): a fetch of thousands of files then
// leaves one file for git to read instead of thousands of loose objects, and starts no git for
// them. Repositories of another object format are written through git's own commands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creator/gitremote/plumbing.h"
#include "foundation/crypto/sha1.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"

namespace tarvik::gitremote {

// The numbers a pack gives the object types it holds.
enum class ObjectType : uint8_t { kCommit = 1, kTree = 2, kBlob = 3 };

// The SHA-1 id of an object of this type and content, in hexadecimal.
std::string ObjectID(ObjectType type, std::string_view content);

// What the helper needs to know of the repository git started it in.
struct Repository {
  std::string Format;   // "sha1" or "sha256"; empty from a git too old to say
  bool Sha1 = false;    // objects are named by SHA-1: packs can be written here
  files::Path Objects;  // the object folder (shared by every worktree)
};
// Asks git once; a git too old to say the object format answers as not SHA-1, so that its own
// commands write the objects.
Result<Repository> AskRepository(const Plumbing& git);

// One pack being written. Objects are added one at a time (a writer belongs to one thread);
// nothing of it is visible to git until Finish renames the pack and then its index into place,
// and a writer dropped unfinished removes its file.
class PackWriter {
 public:
  static Result<std::unique_ptr<PackWriter>> Open(const files::Path& objects);
  ~PackWriter();
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // An object whose content arrives in pieces: its size comes first, as an entry opens with it.
  Result<void> Begin(ObjectType type, int64_t size);
  Result<void> Write(std::string_view bytes);
  // The object's id; an error when the bytes written were not the size begun with, or when the
  // pack holds that object already (a caller streams each object once).
  Result<std::string> End();
  // A whole object at once. An object the pack holds already is not written again.
  Result<std::string> Add(ObjectType type, std::string_view content);

  // Writes the index and puts both files in the repository. A pack that holds nothing is only
  // removed.
  Result<void> Finish();

 private:
  struct Entry {
    crypto::Sha1Digest ID;
    uint64_t Offset = 0;
    uint32_t Crc = 0;
  };
  struct Compressing;

  PackWriter() = default;
  Result<void> put(std::string_view bytes);  // into the file, counted in the entry's CRC
  Result<void> drop();
  bool known(const std::string& id) const;

  files::Path folder_, temp_;
  std::FILE* file_ = nullptr;
  uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  std::set<crypto::Sha1Digest> ids_;
  Entry current_;
  int64_t left_ = 0;  // of the object begun
  bool open_ = false, ended_ = false;
  crypto::Sha1 id_;
  std::unique_ptr<Compressing> deflate_;
};

}  // namespace tarvik::gitremote
