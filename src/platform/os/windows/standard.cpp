/*
 * Gives the program's standard input and output as streams over the process's own handles. Each
 * call works directly on the handle and blocks the calling thread until the system answers.
 */
#include "platform/os/standard.h"

#include <windows.h>

#include <algorithm>

#include "platform/os/plain_stream.h"

namespace tarvik::os {
namespace {

class BlockingStream final : public detail::PlainStream {
 public:
  explicit BlockingStream(DWORD which) : handle_(GetStdHandle(which)) {}
  Result<size_t> Read(std::span<uint8_t> buffer) override {
    // Without this, a read of nothing would get 0 bytes and be taken below for the end or an
    // error.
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
      // The cap keeps the size within a DWORD: 4 GiB would otherwise be cast to 0. The loop sends
      // the rest.
      const DWORD want = DWORD(std::min<size_t>(data.size(), 1u << 30));
      if (!WriteFile(handle_, data.data(), want, &put, nullptr))
        return Fail(kInvalid, "write: error {}", GetLastError());
      data = data.subspan(put);
    }
    return {};
  }

 private:
  // Borrowed from the process and not closed here.
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<net::Stream> StandardInput() { return std::make_unique<BlockingStream>(STD_INPUT_HANDLE); }
std::unique_ptr<net::Stream> StandardOutput() { return std::make_unique<BlockingStream>(STD_OUTPUT_HANDLE); }

}  // namespace tarvik::os
