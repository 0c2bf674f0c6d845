// The content-addressed file cache of installs: every downloaded file lies under its SHA-256, at
// <folder>/<first two hex digits>/<all 64 hex digits>. A cached file is never changed in place:
// it appears whole, by a rename from a temporary beside it, or not at all. Temporaries are named
// "<64 digits>.*.part" (the star a random part), so that several tasks and processes may store
// the same content at once; every reader, pruner and trimmer passes them over.
//
// Also the error values that callers recognise through any wrapping.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/crypto/sha256.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "wire/protocol/codec.h"

namespace tarvik::resource {

inline constexpr ErrorKind kBusy{"resource: the server has all the downloads it takes"};
inline constexpr ErrorKind kChanged{"resource: the base changed on disk since the server started"};
inline constexpr ErrorKind kMismatch{"resource: a file does not match its hash"};

// The errors of those kinds, with exactly their texts.
Error ErrBusy();
Error ErrChanged();
Error ErrMismatch();

using Hash = protocol::Hash;

// The SHA-256 of bytes, as the wire carries it.
Hash HashOf(std::string_view bytes);
// Copies at most `limit` bytes, feeding the hasher when there is one; how many were copied.
Result<int64_t> CopyHashed(files::Reader& from, files::Writer& to, crypto::Sha256* hasher, int64_t limit);

// 64 lower-case hexadecimal digits.
std::string HexOf(const Hash& hash);
// The hash a name of exactly 64 hexadecimal digits (either case) spells; none for anything else.
std::optional<Hash> CachedName(std::string_view name);
// The pattern of the temporaries beside a cached file.
std::string PartPattern(const Hash& hash);

struct Cache {
  files::Path Dir;

  files::Path Path(const Hash& hash) const;
  // Whether anything stands at the hash's path.
  bool Has(const Hash& hash) const;
  // Has of each hash (1 or 0), asked by several tasks at once when there are many: a visit
  // asks it for every file of a base, and each answer is a status query of its own.
  std::vector<uint8_t> HasEach(std::span<const Hash> hashes) const;
  // Data held in memory: checked against the hash first (kMismatch writes nothing).
  Result<void> Put(const Hash& hash, std::span<const std::byte> data) const;
  // A stream of `size` bytes, hashed on the way; a stream of another length or digest fails with
  // kMismatch and leaves nothing behind.
  Result<void> PutFrom(const Hash& hash, files::Reader& reader, int64_t size) const;
  // Removes every cached file that `keep` refuses and that was last modified before the cut-off
  // (nanoseconds since 1970). Never fails, never removes a folder or a temporary.
  void Prune(const std::function<bool(const Hash&)>& keep, int64_t beforeUnixNanos) const;
};

}  // namespace tarvik::resource
