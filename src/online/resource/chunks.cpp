#include "online/resource/chunks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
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

// Stores finished contents in the cache on a task of its own, in the order they were handed
// over, while the caller receives the next ones. At most kKeptBuffer bytes wait; a larger
// content is stored by the caller once nothing waits, so memory still holds about one content.
// After a failed store nothing more is stored; the failure is the path and the store's error.
class Storer {
 public:
  Storer(const Cache& cache, std::span<const BaseFile> missing)
      : cache_(cache), missing_(missing), task_([this] { run(); }) {}
  ~Storer() {
    {
      const std::scoped_lock lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    task_.join();
  }
  Storer(const Storer&) = delete;
  Storer& operator=(const Storer&) = delete;

  // Takes the content of missing[file]; waits while the queue is full.
  void Store(size_t file, std::vector<std::byte> bytes) {
    std::unique_lock lock(mutex_);
    if (bytes.size() > kKeptBuffer) {
      done_.wait(lock, [&] { return queue_.empty() && !busy_; });
      if (failed_) return;
      lock.unlock();
      auto stored = put(file, bytes);
      lock.lock();
      settle(file, std::move(stored));
      return;
    }
    done_.wait(lock, [&] { return failed_ || queued_ + bytes.size() <= kKeptBuffer; });
    if (failed_) return;
    queued_ += bytes.size();
    queue_.push_back({file, std::move(bytes)});
    wake_.notify_one();
  }
  // Waits until everything handed over is stored, or a store failed.
  void Drain() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return (queue_.empty() || failed_) && !busy_; });
  }
  // The contents stored since the last call, in order.
  std::vector<size_t> TakeStored() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(stored_, {});
  }
  std::optional<Error> Failure() {
    const std::scoped_lock lock(mutex_);
    return failed_;
  }
  // An emptied buffer to fill next, when one came back.
  std::vector<std::byte> Spare() {
    const std::scoped_lock lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<std::byte> out = std::move(spare_.back());
    spare_.pop_back();
    return out;
  }

 private:
  struct Finished {
    size_t file = 0;
    std::vector<std::byte> bytes;
  };

  Result<void> put(size_t file, std::span<const std::byte> bytes) const {
    return cache_.Put(missing_[file].Hash, bytes).transform_error(Wrap(missing_[file].Path));
  }
  void settle(size_t file, Result<void> stored) {
    if (stored) {
      stored_.push_back(file);
    } else {
      failed_ = std::move(stored).error();
      queue_.clear();
      queued_ = 0;
    }
  }
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Finished next = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      auto stored = put(next.file, next.bytes);
      lock.lock();
      busy_ = false;
      if (!failed_) queued_ -= next.bytes.size();
      settle(next.file, std::move(stored));
      next.bytes.clear();
      if (spare_.size() < 2 && next.bytes.capacity() <= kKeptBuffer) spare_.push_back(std::move(next.bytes));
      done_.notify_all();
    }
  }

  const Cache& cache_;
  std::span<const BaseFile> missing_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Finished> queue_;
  size_t queued_ = 0;
  bool busy_ = false, quit_ = false;
  std::vector<size_t> stored_;
  std::optional<Error> failed_;
  std::vector<std::vector<std::byte>> spare_;
  std::thread task_;
};

}  // namespace

Result<void> TakeFiles(const tasks::StopToken& stop, Conn& conn, const Cache& cache,
                       std::span<const BaseFile> files, const OnBytes& onBytes, const OnFile& onFile) {
  const Missing missing = MissingOf(cache, files, onFile);
  const std::vector<ChunkAt> chunks = plan(missing.Files);
  if (chunks.empty()) return {};
  Storer storer(cache, missing.Files);
  const auto heard = [&] {
    for (const size_t stored : storer.TakeStored()) {
      if (!onFile) continue;
      for (const BaseFile& same : missing.ByHash.at(missing.Files[stored].Hash)) onFile(same);
    }
  };
  // Every way out waits for what was handed over: a failed store came first, so it is the result.
  const auto finish = [&](Result<void> result) -> Result<void> {
    storer.Drain();
    heard();
    if (auto failure = storer.Failure()) return Fail(std::move(*failure));
    return result;
  };
  Asker asker(conn, missing.Files, chunks);
  asker.SendUpTo(kChunkWindow);
  std::vector<std::byte> buffer;
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (auto stopped = stop.Check(); !stopped) return finish(stopped);
    heard();
    if (storer.Failure()) return finish({});
    if (i >= asker.sent) return finish(Fail(*asker.failed));  // nothing in flight is left to read
    const BaseFile& file = missing.Files[chunks[i].file];
    auto message = conn.Receive();
    if (!message) {
      // The requests that the room allowed and that wait for their write go now: a connection
      // broken both ways reports its send error beside the receive error.
      asker.SendUpTo(i + kChunkWindow, true);
      if (!asker.failed) return finish(Unexpected(std::move(message).error()));
      const Error& received = message.error();
      return finish(
          Fail(Error::Caused(received.Text() + "\n" + asker.failed->Text(), {received, *asker.failed})));
    }
    if (auto added = chunkOf(*message, chunks[i].offset, buffer, file); !added)
      return finish(Fail(std::move(added).error().Wrap(file.Path)));
    if (onBytes) onBytes(int64_t(message->As<protocol::Chunk>()->Data.size()));
    asker.SendUpTo(i + 1 + kChunkWindow);
    const bool last = i + 1 == chunks.size() || chunks[i + 1].file != chunks[i].file;
    if (!last) continue;
    if (buffer.size() != file.Size) return finish(Fail(ErrMismatch().Wrap(file.Path)));
    storer.Store(chunks[i].file, std::move(buffer));
    buffer = storer.Spare();
  }
  return finish({});
}

}  // namespace tarvik::resource
