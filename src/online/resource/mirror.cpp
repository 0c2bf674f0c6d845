/*
 * Asks the game server for its mirror address, checks on a new connection that the base is
 * unchanged, and downloads missing contents from the mirror into the cache. TakeHTTP starts the
 * worker threads, which draw files from one shared queue; each file goes through takeOne, where a
 * BodyReader passes the response body to the cache. One mutex guards the queue, the failure count,
 * the leftovers and the workers' callbacks, and it is released while a file downloads. A failed
 * file does not end the call: its content goes to the leftovers, which are returned as paths.
 */
#include "online/resource/mirror.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/text/times.h"
#include "online/resource/stall.h"

namespace tarvik::resource {

// The null test comes first because a string_view must not be built from a null pointer.
bool LocalArtifactsAllowed(const char* setting) { return setting && std::string_view(setting) == "1"; }

http::ClientOptions MirrorClientOptions(bool allowLocal) {
  http::ClientOptions options;
  options.connectTimeout = std::chrono::seconds(10);
  options.headerTimeout = std::chrono::seconds(20);
  options.keepAlive = std::chrono::seconds(30);
  options.maxIdle = 32;
  options.proxy = "";
  options.refuseLocal = !allowLocal;
  return options;
}

std::shared_ptr<http::Client> NewMirrorClient(bool allowLocal) {
  return std::make_shared<http::Client>(MirrorClientOptions(allowLocal));
}

Result<std::string> Artifacts(Conn& conn) {
  TRY_VOID(conn.Send({protocol::GetArtifacts{}}));
  TRY(const protocol::Message message, conn.Receive());
  const auto* got = message.As<protocol::Artifacts>();
  if (!got) return Fail("resource: {} in place of the artifacts", message.Name());
  return MirrorURL(got->URL);
}

Result<void> Reopen(Conn& conn, const Fetched& fetched) {
  TRY_VOID(conn.Send({protocol::GetManifest{.Page = 0}}));
  TRY(const protocol::Message message, conn.Receive());
  // Failure code 10 becomes the busy error; a failure with another code falls through and is
  // reported as an unexpected message.
  if (const auto* failure = message.As<protocol::Failure>(); failure && failure->Code == 10)
    return Fail(ErrBusy());
  const auto* got = message.As<protocol::Manifest>();
  if (!got) return Fail("resource: {} in place of the manifest", message.Name());
  if (got->Hash != fetched.Hash || got->Base != fetched.Base) return Fail(ErrChanged());
  return {};
}

namespace {

// The state that the workers share under one lock; the callbacks are called under it too.
struct Shared {
  std::mutex mutex;
  // A view into TakeHTTP's own list, which outlives the workers because they are joined before it
  // goes.
  std::span<const BaseFile> missing;
  size_t next = 0;
  size_t failures = 0;  // in a row
  std::vector<BaseFile> left;
};

// The response body as a reader that keeps the stall watch fed and reports what it brings. The
// workers' reports meet on one lock: a worker that finds it taken keeps its bytes for its next
// report instead of waiting, and the end of the body reports the rest.
class BodyReader final : public files::Reader {
 public:
  BodyReader(http::Response& response, Watching& slot, Shared& shared, const OnBytes& onBytes)
      : response_(response), slot_(slot), shared_(shared), onBytes_(onBytes) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    auto got = response_.Read(std::span(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()));
    if (!got) {
      // The end of the stream becomes a read of zero bytes, after the held-back count is flushed.
      // Other errors leave that count unreported, so it needs no taking back.
      if (got.error().Is(kEndOfStream)) {
        report(true);
        return size_t(0);
      }
      return got;
    }
    if (*got > 0) {
      // Touched only when bytes arrive, so an empty read does not pass for progress.
      slot_.Touch();
      pending_ += int64_t(*got);
    }
    report(*got == 0);
    return got;
  }
  // What onBytes has heard, which a failed download takes back.
  int64_t reported = 0;

 private:
  // Counts add up while the lock is taken: if 4 bytes find it busy and 6 more find it free,
  // onBytes hears 10 once.
  void report(bool wait) {
    if (pending_ == 0 || !onBytes_) return;
    std::unique_lock lock(shared_.mutex, std::defer_lock);
    if (wait) {
      lock.lock();
    } else if (!lock.try_lock()) {
      return;
    }
    onBytes_(pending_);
    reported += pending_;
    pending_ = 0;
  }

  http::Response& response_;
  Watching& slot_;
  Shared& shared_;
  const OnBytes& onBytes_;
  int64_t pending_ = 0;
};

std::string downloadURL(std::string_view mirror, const Hash& hash) {
  const std::string hex = HexOf(hash);
  return fmt::format("{}/files/{}/{}", mirror, hex.substr(0, 2), hex);
}

Result<void> takeOne(http::Client& client, std::string_view mirror, const Cache& cache, const BaseFile& file,
                     const tasks::StopToken& stop, clock::Nanos stall, Watched& slot, Shared& shared,
                     const OnBytes& onBytes) {
  tasks::StopSource cancel;
  // The caller's stop is passed on to this download's own source, which the stall watch is given
  // too. The source is declared first so that it outlives both the callback and the watching that
  // refer to it.
  const std::stop_callback onStop(stop.Std(), [&cancel] { cancel.Stop(); });
  Watching watching(slot, cancel);

  http::RequestOptions options;
  options.stop = cancel.Token();
  auto response = client.Send(http::Request{.url = downloadURL(mirror, file.Hash)}, options);
  if (!response) {
    if (response.error().Is(http::kLocalAddress))
      return Fail(Error::Caused(std::string(kLocalStore.name), {response.error()}).As(kLocalStore));
    return Unexpected(std::move(response).error());
  }
  if (response->Status() != 200)
    return Fail("resource: the store answers {} for {}", response->StatusLine(), file.Path);
  // A length of -1 means none was declared; such a body goes on to PutFrom along with the expected
  // size.
  if (const int64_t declared = response->ContentLength(); declared != -1 && declared != int64_t(file.Size)) {
    return Fail(ErrMismatch().Wrap(file.Path));
  }
  BodyReader body(*response, watching, shared, onBytes);
  auto stored = cache.PutFrom(file.Hash, body, file.Size);
  // Takes back what was reported, not what is still pending. This takes the shared lock, so the
  // worker must not hold it while calling takeOne.
  if (!stored && body.reported > 0 && onBytes) {
    std::scoped_lock lock(shared.mutex);
    onBytes(-body.reported);
  }
  response->Close();
  // Both causes stop the same source; if the caller's token is not done, the stall watch was the
  // cause.
  if (!stored && cancel.Stopped() && !stop.Done()) {
    return Fail("resource: the download stopped coming: no data for {}",
                text::FormatDuration(std::chrono::nanoseconds(stall)));
  }
  return stored;
}

}  // namespace

Result<std::vector<BaseFile>> TakeHTTP(const tasks::StopToken& stop, http::Client& client,
                                       std::string_view mirror, const Cache& cache, const OnBytes& onBytes,
                                       const OnFile& onFile, std::span<const BaseFile> files,
                                       clock::Nanos stall) {
  const Missing missing = MissingOf(cache, files, onFile);
  Shared shared;
  shared.missing = missing.Files;
  const size_t workers = std::min(missing.Files.size(), kMirrorWorkers);
  std::vector<Watched> slots(workers);
  {
    // The watch starts before the threads and ends after they are joined, and the slots it looks
    // at outlive it.
    const StallWatch watch(slots, stop, stall);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        std::unique_lock lock(shared.mutex);
        while (shared.next < shared.missing.size()) {
          // The first worker to see a stop or too many failures moves the whole unclaimed rest to
          // the leftovers and empties the queue, so the others end as well. With 120 files and 63
          // handed out, 57 move at once.
          if (stop.Done() || shared.failures >= kMirrorFailures) {
            shared.left.insert(shared.left.end(), shared.missing.begin() + ptrdiff_t(shared.next),
                               shared.missing.end());
            shared.next = shared.missing.size();
            break;
          }
          const BaseFile& file = shared.missing[shared.next++];
          lock.unlock();
          const bool ok =
              takeOne(client, mirror, cache, file, stop, stall, slots[w], shared, onBytes).has_value();
          lock.lock();
          if (!ok) {
            shared.left.push_back(file);
            ++shared.failures;
            continue;
          }
          // The row of failures runs across all workers in the order they finish, so one success
          // anywhere restarts it.
          shared.failures = 0;
          if (onFile) {
            for (const BaseFile& same : missing.ByHash.at(file.Hash)) onFile(same);
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  // Checked after the join, so a stop discards the leftovers even when they are complete.
  TRY_VOID(stop.Check());
  std::vector<BaseFile> out;
  // Each leftover stands for one content and is widened here to every path that shares its hash.
  // Workers finish in varying order, hence the sort.
  for (const BaseFile& file : shared.left) {
    const auto& same = missing.ByHash.at(file.Hash);
    out.insert(out.end(), same.begin(), same.end());
  }
  std::ranges::stable_sort(out, {}, &BaseFile::Path);
  return out;
}

}  // namespace tarvik::resource
