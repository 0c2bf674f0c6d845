// The plain stream over a socket or pipe handle: reads and writes wait on the core, never on
// the system call, so Close and deadlines reach them.
#include <string>

#include "platform/net/errors.h"
#include "platform/net/socket_core.h"

namespace tarvik::net::detail {
namespace {

class SocketStream final : public CoreStream {
 public:
  using CoreStream::CoreStream;
  ~SocketStream() override { core_->Close(); }

  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (buffer.empty()) return 0;
    SocketCore::Use use(*core_);
    if (!use) return fail(Op::kRead, ClosedError());
    for (;;) {
      if (auto late = core_->CheckDeadline(Direction::kRead); !late) return fail(Op::kRead, late.error());
      const Attempt attempt = core_->Receive(buffer);
      switch (attempt.status) {
        case Attempt::kDone:
          return attempt.count;
        case Attempt::kEnd:
          return Fail(EndOfStream());
        case Attempt::kFailed:
          return fail(Op::kRead, AttemptError(attempt));
        case Attempt::kWouldBlock:
          if (auto ready = core_->Wait(Direction::kRead, true); !ready) return fail(Op::kRead, ready.error());
      }
    }
  }

  Result<void> Write(std::span<const uint8_t> data) override {
    SocketCore::Use use(*core_);
    if (!use) return fail(Op::kWrite, ClosedError());
    while (!data.empty()) {
      if (auto late = core_->CheckDeadline(Direction::kWrite); !late) return fail(Op::kWrite, late.error());
      const Attempt attempt = core_->Send(data);
      switch (attempt.status) {
        case Attempt::kDone:
        case Attempt::kEnd:
          data = data.subspan(attempt.count);
          break;
        case Attempt::kFailed:
          return fail(Op::kWrite, AttemptError(attempt));
        case Attempt::kWouldBlock:
          if (auto ready = core_->Wait(Direction::kWrite, false); !ready) {
            return fail(Op::kWrite, ready.error());
          }
      }
    }
    return {};
  }

  void Close() override { core_->Close(); }

  Result<void> CloseWrite() override {
    SocketCore::Use use(*core_);
    if (!use) return fail(Op::kWrite, ClosedError());
    if (auto shut = core_->ShutdownWrite(); !shut) return fail(Op::kWrite, shut.error());
    return {};
  }
};

}  // namespace

Unexpected CoreStream::fail(Op op, const Error& cause) const {
  return Fail(OpError(op, network_, remote_, cause));
}

std::unique_ptr<Stream> SocketCore::MakeStream(std::unique_ptr<SocketCore> core, std::string network,
                                               std::string remote) {
  return std::make_unique<SocketStream>(std::move(core), std::move(network), std::move(remote));
}

}  // namespace tarvik::net::detail
