#include "online/selfupdate/download.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "foundation/archive/deflate.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/temporary.h"
#include "foundation/text/encoding.h"
#include "online/selfupdate/address.h"

namespace tarvik::selfupdate {
namespace {

using Clock = std::chrono::steady_clock;

// Ends the attempt's transfer when no byte came for the stall limit, or when the caller's
// token stops (its deadline included, which runs no callback): it watches on a thread of its
// own and only stops the attempt's token, keeping the cause.
class StallTimer {
 public:
  StallTimer(const tasks::StopToken& caller, std::chrono::milliseconds stall)
      : caller_(caller), stall_(stall), last_(Clock::now().time_since_epoch().count()) {
    thread_ = std::thread([this] { watch(); });
  }
  ~StallTimer() {
    {
      std::lock_guard lock(mutex_);
      over_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  tasks::StopToken Token() const { return source_.Token(); }
  void Restart() { last_ = Clock::now().time_since_epoch().count(); }
  std::optional<Error> Cause() const {
    std::lock_guard lock(mutex_);
    return cause_;
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!over_) {
      if (auto stopped = caller_.Check(); !stopped) {
        cause_ = stopped.error();
        break;
      }
      const Clock::time_point due = Clock::time_point(Clock::duration(last_.load())) + stall_;
      const Clock::time_point now = Clock::now();
      if (now >= due) {
        cause_ = Error(kStalled, std::string(kStalled.name));
        break;
      }
      wake_.wait_for(lock, std::min<Clock::duration>(due - now, std::chrono::milliseconds(50)));
    }
    if (cause_) source_.Stop();
  }

  tasks::StopToken caller_;
  std::chrono::milliseconds stall_;
  std::atomic<Clock::rep> last_;
  tasks::StopSource source_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool over_ = false;
  std::optional<Error> cause_;
  std::thread thread_;
};

// The answer's body as a reader: each read that brings bytes restarts the stall timer, counts
// them against the expected size and reports progress.
class CountingReader final : public files::Reader {
 public:
  CountingReader(http::Response& response, StallTimer& timer, std::string_view url, int64_t expected,
                 const DownloadProgress& progress)
      : response_(response), timer_(timer), url_(url), expected_(expected), progress_(progress) {}

  Result<size_t> Read(std::span<std::byte> buffer) override {
    auto got = response_.Read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
    if (!got) {
      if (got.error().Is(kEndOfStream)) return 0;
      return Unexpected(std::move(got).error());
    }
    timer_.Restart();
    received_ += static_cast<int64_t>(*got);
    if (received_ > expected_) {
      tooBig_ = Errorf("{} is bigger than published", url_);
      return Unexpected(*tooBig_);
    }
    if (progress_) progress_(received_, expected_);
    return *got;
  }

  const std::optional<Error>& TooBig() const { return tooBig_; }

 private:
  http::Response& response_;
  StallTimer& timer_;
  std::string_view url_;
  int64_t expected_;
  const DownloadProgress& progress_;
  int64_t received_ = 0;
  std::optional<Error> tooBig_;
};

// "%w: %v": the cause of the attempt's end in front of what the transfer reported.
Error why(const StallTimer& timer, const Error& failure) {
  const std::optional<Error> cause = timer.Cause();
  if (!cause || failure.Is(*cause->Kind())) return failure;
  return Error::Caused(fmt::format("{}: {}", cause->Text(), failure.Text()), {*cause});
}

// Hashes and writes the file on a thread of its own, so that both overlap the transfer and its
// inflating; at most kBlocks blocks of kBlock bytes wait between the two.
class HashingWriter {
 public:
  static constexpr size_t kBlock = 1 << 20;
  static constexpr size_t kBlocks = 8;

  explicit HashingWriter(files::TempFile& file) : file_(file), thread_([this] { drain(); }) {}
  ~HashingWriter() { (void)Finish(); }

  // A block to fill, of kBlock bytes; hand it back with Put.
  static std::string Block() { return std::string(kBlock, '\0'); }
  // Queues the first `size` bytes of the block; false once writing failed.
  bool Put(std::string block, size_t size) {
    block.resize(size);
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < kBlocks || failure_; });
    if (failure_) return false;
    queue_.push_back(std::move(block));
    ready_.notify_one();
    return true;
  }
  // Waits for every queued block; the digest of all, or the first write failure.
  Result<crypto::Sha256Digest> Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (failure_) return Fail(*failure_);
    return digest_.Finish();
  }

 private:
  void drain() {
    for (;;) {
      std::string block;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || done_; });
        if (queue_.empty()) return;
        block = std::move(queue_.front());
        queue_.pop_front();
      }
      room_.notify_one();
      digest_.Update(block);
      if (auto put = file_.Write(files::AsBytes(block)); !put) {
        std::lock_guard lock(mutex_);
        failure_ = put.error();
        queue_.clear();
        room_.notify_all();
        return;
      }
    }
  }

  files::TempFile& file_;
  crypto::Sha256 digest_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<std::string> queue_;
  bool done_ = false;
  std::optional<Error> failure_;
  std::thread thread_;
};

struct Attempt {
  std::string_view url;
  int64_t expected;
  bool gzip;
};

Result<files::Path> download(const tasks::StopToken& stop, http::Client& client, const files::Path& folder,
                             std::chrono::milliseconds stall, const DownloadProgress& progress,
                             const File& file, const Attempt& attempt) {
  auto temporary = files::TempFile::Create(folder, fmt::format("{}*", kTemporaryPrefix));
  if (!temporary) return Fail(temporary.error().Wrap("the new version cannot be written next to the client"));
  StallTimer timer(stop, stall);
  auto response =
      client.Send({.url = std::string(attempt.url)}, {.stop = timer.Token(), .redirect = TrustedRedirects()});
  if (!response) return Fail(why(timer, response.error()));
  if (response->Status() != 200) return Fail("{}: {}", attempt.url, response->StatusLine());

  CountingReader counted(*response, timer, attempt.url, attempt.expected, progress);
  std::optional<archive::InflateReader> inflating;
  files::Reader* source = &counted;
  if (attempt.gzip) {
    inflating.emplace(counted, archive::Wrapping::kGzip, file.Size + 1);
    source = &*inflating;
  }

  // Copy at most one byte more than published, hashing and writing behind the transfer.
  HashingWriter sink(*temporary);
  int64_t written = 0;
  bool ended = false;
  std::optional<Error> failure;
  while (!ended && !failure && written <= file.Size) {
    std::string block = HashingWriter::Block();
    size_t filled = 0;
    while (filled < block.size() && written + static_cast<int64_t>(filled) <= file.Size) {
      const int64_t room = file.Size + 1 - written - static_cast<int64_t>(filled);
      const size_t want =
          static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(block.size() - filled)));
      auto got = source->Read(std::as_writable_bytes(std::span(block.data() + filled, want)));
      if (!got) {
        failure = got.error();
        break;
      }
      if (*got == 0) {
        ended = true;
        break;
      }
      filled += *got;
    }
    written += static_cast<int64_t>(filled);
    if (filled > 0 && !sink.Put(std::move(block), filled)) break;
  }
  auto digest = sink.Finish();
  if (!digest) return Fail(digest.error());

  if (counted.TooBig()) return Fail(*counted.TooBig());
  if (failure) {
    if (failure->Is(archive::kTooLarge)) return Fail("{} is bigger than published", attempt.url);
    // The cause goes in front of the address, so that a stall heads the message.
    return Fail(why(timer, Wrapf(*failure, "{}", attempt.url)));
  }
  if (written > file.Size) return Fail("{} is bigger than published", attempt.url);
  if (written < file.Size) return Fail("{}: {} bytes of {}", attempt.url, written, file.Size);
  const std::string sum = text::Hex(*digest);
  if (sum != file.Sha256) return Fail("{}: sha256 {}, published {}", attempt.url, sum, file.Sha256);
  if (auto closed = temporary->Close(); !closed) return Fail(closed.error());
  TRY_VOID(files::SetMode(temporary->Where(), files::Mode{0755}));
  return temporary->Keep();
}

}  // namespace

Result<files::Path> Download(const tasks::StopToken& stop, http::Client* client, const files::Path& folder,
                             std::chrono::milliseconds stall, const DownloadProgress& progress,
                             const Release& release) {
  std::optional<http::Client> own;
  http::Client& use = client ? *client : own.emplace();
  const File& file = release.Entry;
  if (release.GzipURL.empty() || !file.Gzip) {
    return download(stop, use, folder, stall, progress, file, {release.URL, file.Size, false});
  }
  auto packed = download(stop, use, folder, stall, progress, file, {release.GzipURL, file.Gzip->Size, true});
  if (packed || stop.Done()) return packed;
  auto plain = download(stop, use, folder, stall, progress, file, {release.URL, file.Size, false});
  if (plain) return plain;
  return Fail(Error::Caused(fmt::format("{}\n{}", packed.error().Text(), plain.error().Text()),
                            {packed.error(), plain.error()}));
}

}  // namespace tarvik::selfupdate
