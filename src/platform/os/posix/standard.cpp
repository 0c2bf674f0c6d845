#include "platform/os/standard.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/os/plain_stream.h"

namespace tarvik::os {
namespace {

constexpr int kPipeSize = 1 << 20;  // the most an unprivileged process may ask for by default

class BlockingStream final : public detail::PlainStream {
 public:
  explicit BlockingStream(int fd) : fd_(fd) {
#ifdef F_SETPIPE_SZ
    // What crosses is often large (a frame's draw list, a picture): a larger pipe takes it in
    // fewer turns. Not a pipe, or a smaller system limit: the size stays.
    (void)fcntl(fd, F_SETPIPE_SZ, kPipeSize);
#endif
    // A write to a pipe whose reader is gone must fail, not end the process.
    static std::once_flag ignored;
    std::call_once(ignored, [] { ::signal(SIGPIPE, SIG_IGN); });
  }
  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (buffer.empty()) return size_t{0};
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got > 0) return size_t(got);
      if (got == 0) return Fail(kEndOfStream, "EOF");
      if (errno != EINTR) return Fail(failure("read"));
    }
  }
  Result<void> Write(std::span<const uint8_t> data) override {
    while (!data.empty()) {
      const ssize_t put = ::write(fd_, data.data(), data.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Fail(failure("write"));
      data = data.subspan(size_t(put));
    }
    return {};
  }

 private:
  static Error failure(std::string_view op) {
    const int number = errno;
    return Error(number == EPERM || number == EACCES ? kPermission : kInvalid,
                 fmt::format("{}: {}", op, std::strerror(number)));
  }
  int fd_;
};

}  // namespace

std::unique_ptr<net::Stream> StandardInput() { return std::make_unique<BlockingStream>(STDIN_FILENO); }
std::unique_ptr<net::Stream> StandardOutput() { return std::make_unique<BlockingStream>(STDOUT_FILENO); }

}  // namespace tarvik::os
