// SHA-256 of a run of byte streams on a thread of its own, so that reading the next piece of a
// sheet overlaps hashing the last one: a pack's sheets are most of its bytes, and hashing them
// costs more than reading them. The reader fills one of a few fixed buffers at a time, so memory
// stays bounded whatever the streams' sizes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::packs {

class PipedHash {
 public:
  PipedHash();
  ~PipedHash();  // stops the worker, dropping whatever it was still given
  PipedHash(const PipedHash&) = delete;
  PipedHash& operator=(const PipedHash&) = delete;

  // A free buffer for the next bytes of the current stream; waits while every buffer is queued.
  std::span<std::byte> Next();
  // Queues the first n bytes of the buffer that Next gave.
  void Push(size_t n);
  // Ends the current stream; its digest follows the earlier ones.
  void End();
  // The lower-case hexadecimal digests of the streams ended and hashed since the last Take or
  // Finish, in order, without waiting.
  std::vector<std::string> Take();
  // Waits until everything queued is hashed, and takes the digests not yet taken.
  std::vector<std::string> Finish();

 private:
  struct Piece {
    size_t buffer = 0;
    size_t size = 0;
    bool end = false;
  };
  void work(std::stop_token stop);

  std::vector<std::vector<std::byte>> buffers_;
  std::mutex lock_;
  std::condition_variable_any changed_;
  std::deque<Piece> queue_;
  std::vector<size_t> free_;
  std::vector<std::string> digests_;
  size_t filling_ = 0;
  bool holding_ = false;  // the reader holds buffer `filling_`
  bool busy_ = false;     // the worker is hashing a piece it took
  std::jthread worker_;   // last: it starts once every other member is made
};

}  // namespace tarvik::packs
