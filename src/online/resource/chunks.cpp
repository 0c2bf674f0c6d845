#include "online/resource/chunks.h"

#include <optional>
#include <vector>

namespace tarvik::resource {

namespace {

constexpr size_t kKeptBuffer = size_t(8) << 20;
constexpr size_t kRefill = kChunkWindow / 2;

struct ChunkAt {
  size_t file = 0;  // in the missing list
  uint32_t offset = 0;
};

std::vector<ChunkAt> plan(std::span<const BaseFile> missing) {
  std::vector<ChunkAt> out;
  for (size_t i = 0; i < missing.size(); ++i) {
    uint32_t offset = 0;
    do {
      out.push_back({i, offset});
      offset += uint32_t(kChunkBytes);
    } while (offset < missing[i].Size);
  }
  return out;
}

// Checks one answer and adds its data to the content's buffer.
Result<void> chunkOf(const protocol::Message& message, uint32_t offset, std::vector<std::byte>& buffer,
                     const BaseFile& file) {
  if (const auto* failure = message.As<protocol::Failure>(); failure && failure->Code == 2)
    return Fail(ErrChanged());
  const auto* chunk = message.As<protocol::Chunk>();
  if (!chunk || chunk->Hash != file.Hash || chunk->Offset != offset || buffer.size() != offset) {
    return Fail("resource: {} out of place", message.Name());
  }
  if (chunk->Size == file.Size) {
    if (chunk->Data.empty() && file.Size != 0) return Fail("resource: the server does not hand it out");
    if (buffer.size() + chunk->Data.size() <= file.Size) {
      const auto* data = reinterpret_cast<const std::byte*>(chunk->Data.data());
      buffer.insert(buffer.end(), data, data + chunk->Data.size());
      return {};
    }
  }
  return Fail(ErrMismatch());
}

// The requests of the plan, sent ahead of the answers from the receiving loop.
class Asker {
 public:
  Asker(Conn& conn, std::span<const BaseFile> missing, std::span<const ChunkAt> chunks)
      : conn_(conn), missing_(missing), chunks_(chunks) {}

  // Sends up to `limit` requests in all, in one write; after a failed send, nothing more. Unless
  // `now`, the write waits until the room for a half window has come free (or the plan's end),
  // so that the connection carries one write per 32 answers rather than one per answer.
  void SendUpTo(size_t limit, bool now = false) {
    limit = std::min(limit, chunks_.size());
    if (failed || sent >= limit) return;
    if (!now && limit - sent < kRefill && limit < chunks_.size()) return;
    std::vector<protocol::GetChunk> asks;
    for (size_t i = sent; i < limit; ++i) {
      asks.push_back({.Hash = missing_[chunks_[i].file].Hash, .Offset = chunks_[i].offset});
    }
    std::vector<protocol::MessageRef> refs(asks.begin(), asks.end());
    if (auto done = conn_.SendAll(refs); !done) {
      failed = std::move(done).error();
      return;
    }
    sent = limit;
  }

  size_t sent = 0;
  std::optional<Error> failed;

 private:
  Conn& conn_;
  std::span<const BaseFile> missing_;
  std::span<const ChunkAt> chunks_;
};

}  // namespace

Result<void> TakeFiles(const tasks::StopToken& stop, Conn& conn, const Cache& cache,
                       std::span<const BaseFile> files, const OnBytes& onBytes, const OnFile& onFile) {
  const Missing missing = MissingOf(cache, files, onFile);
  const std::vector<ChunkAt> chunks = plan(missing.Files);
  if (chunks.empty()) return {};
  Asker asker(conn, missing.Files, chunks);
  asker.SendUpTo(kChunkWindow);
  std::vector<std::byte> buffer;
  for (size_t i = 0; i < chunks.size(); ++i) {
    TRY_VOID(stop.Check());
    if (i >= asker.sent) return Fail(*asker.failed);  // nothing in flight is left to read
    const BaseFile& file = missing.Files[chunks[i].file];
    auto message = conn.Receive();
    if (!message) {
      // The requests that the room allowed and that wait for their write go now: a connection
      // broken both ways reports its send error beside the receive error.
      asker.SendUpTo(i + kChunkWindow, true);
      if (!asker.failed) return Unexpected(std::move(message).error());
      const Error& received = message.error();
      return Fail(Error::Caused(received.Text() + "\n" + asker.failed->Text(), {received, *asker.failed}));
    }
    TRY_VOID(chunkOf(*message, chunks[i].offset, buffer, file).transform_error(Wrap(file.Path)));
    if (onBytes) onBytes(int64_t(message->As<protocol::Chunk>()->Data.size()));
    asker.SendUpTo(i + 1 + kChunkWindow);
    const bool last = i + 1 == chunks.size() || chunks[i + 1].file != chunks[i].file;
    if (!last) continue;
    if (buffer.size() != file.Size) return Fail(ErrMismatch().Wrap(file.Path));
    TRY_VOID(cache.Put(file.Hash, buffer).transform_error(Wrap(file.Path)));
    // The buffer is kept for the next content unless a large one left it large.
    buffer.clear();
    if (buffer.capacity() > kKeptBuffer) buffer.shrink_to_fit();
    if (onFile) {
      for (const BaseFile& same : missing.ByHash.at(file.Hash)) onFile(same);
    }
  }
  return {};
}

}  // namespace tarvik::resource
