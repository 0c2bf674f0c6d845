/*
 * Passes buffer indices between one reader and one hashing thread under a single mutex and
 * condition variable. A buffer goes from the free list to the reader, then into the queue, and
 * back to the free list once hashed. Ends of streams travel in the same queue, so an end is
 * reached only after the pieces queued before it.
 */
#include "model/packs/piped_hash.h"

#include <utility>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"

namespace tarvik::packs {
namespace {

// Three buffers: one being filled, one being hashed, one ready, so neither side waits for the
// other while their speeds are near.
constexpr size_t kBuffers = 3;
constexpr size_t kBufferBytes = size_t{1} << 20;

}  // namespace

PipedHash::PipedHash()
    : buffers_(kBuffers, std::vector<std::byte>(kBufferBytes)),
      worker_([this](std::stop_token stop) { work(stop); }) {
  // The worker already runs here, but it touches free_ only after taking a queued piece, and none
  // can be queued yet.
  for (size_t i = 0; i < kBuffers; ++i) free_.push_back(i);
}

PipedHash::~PipedHash() {
  worker_.request_stop();
  changed_.notify_all();
}

std::span<std::byte> PipedHash::Next() {
  std::unique_lock guard(lock_);
  // Calling again before Push gives the same buffer, so no second one is taken.
  if (!holding_) {
    changed_.wait(guard, [&] { return !free_.empty(); });
    filling_ = free_.back();
    free_.pop_back();
    holding_ = true;
  }
  return buffers_[filling_];
}

void PipedHash::Push(size_t n) {
  {
    std::lock_guard guard(lock_);
    if (!holding_) return;
    queue_.push_back({filling_, std::min(n, kBufferBytes), false});
    holding_ = false;
  }
  changed_.notify_all();
}

void PipedHash::End() {
  {
    std::lock_guard guard(lock_);
    queue_.push_back({0, 0, true});
  }
  changed_.notify_all();
}

std::vector<std::string> PipedHash::Take() {
  std::lock_guard guard(lock_);
  return std::exchange(digests_, {});
}

std::vector<std::string> PipedHash::Finish() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return queue_.empty() && !busy_; });
  return std::exchange(digests_, {});
}

void PipedHash::work(std::stop_token stop) {
  crypto::Sha256 hash;
  for (;;) {
    Piece piece;
    {
      std::unique_lock guard(lock_);
      if (!changed_.wait(guard, stop, [&] { return !queue_.empty(); })) return;
      piece = queue_.front();
      queue_.pop_front();
      // Set under the same lock as the pop; otherwise Finish could see an empty queue while the
      // last piece is still being hashed.
      busy_ = true;
    }
    std::string digest;
    if (piece.end) {
      digest = text::Hex(hash.Finish());
    } else {
      hash.Update(std::span(buffers_[piece.buffer]).first(piece.size));
    }
    {
      std::lock_guard guard(lock_);
      if (piece.end) {
        digests_.push_back(std::move(digest));
      } else {
        free_.push_back(piece.buffer);
      }
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tarvik::packs
