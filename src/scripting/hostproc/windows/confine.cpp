// Windows: the job object and the low-integrity token. A client that ends closes its handles,
// the job's among them, and the job's limit then ends the child: no parent-death signal is
// needed, so children start on the calling thread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "scripting/hostproc/confine.h"
#include "scripting/hostproc/plain_stream.h"
#include "scripting/winjail/jail.h"

namespace tarvik::hostproc {
namespace {

class JobJail final : public Jail {
 public:
  explicit JobJail(std::unique_ptr<winjail::Job> job) : job_(std::move(job)) {}
  void Close() override {
    if (job_) (void)job_->Close();
    job_.reset();
  }

 private:
  std::unique_ptr<winjail::Job> job_;
};

class BlockingStream final : public PlainStream {
 public:
  explicit BlockingStream(DWORD which) : handle_(GetStdHandle(which)) {}
  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (buffer.empty()) return size_t{0};
    DWORD got = 0;
    const DWORD want = DWORD(std::min<size_t>(buffer.size(), 1u << 30));
    if (!ReadFile(handle_, buffer.data(), want, &got, nullptr) || got == 0) {
      const DWORD error = GetLastError();
      if (got == 0 && (error == ERROR_BROKEN_PIPE || error == ERROR_SUCCESS))
        return Fail(kEndOfStream, "EOF");
      return Fail(kInvalid, "read: error {}", error);
    }
    return size_t(got);
  }
  Result<void> Write(std::span<const uint8_t> data) override {
    while (!data.empty()) {
      DWORD put = 0;
      const DWORD want = DWORD(std::min<size_t>(data.size(), 1u << 30));
      if (!WriteFile(handle_, data.data(), want, &put, nullptr))
        return Fail(kInvalid, "write: error {}", GetLastError());
      data = data.subspan(put);
    }
    return {};
  }

 private:
  HANDLE handle_;
};

}  // namespace

const std::string_view kWithoutJail = "it runs without Windows' job";
const std::string_view kWithoutLockdown = "it runs at the player's integrity";

Result<std::unique_ptr<Jail>> Confine(int pid) {
  TRY(auto job, winjail::Confine(pid));
  return std::unique_ptr<Jail>(std::make_unique<JobJail>(std::move(job)));
}

Result<os::Child> StartLasting(os::Command command) { return os::Child::Start(std::move(command)); }

Result<void> Lockdown() { return winjail::Lower(); }

std::unique_ptr<net::Stream> StandardInput() { return std::make_unique<BlockingStream>(STD_INPUT_HANDLE); }
std::unique_ptr<net::Stream> StandardOutput() { return std::make_unique<BlockingStream>(STD_OUTPUT_HANDLE); }

void Exit(int code) {
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace tarvik::hostproc
