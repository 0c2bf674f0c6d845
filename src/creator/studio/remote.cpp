#include "creator/studio/remote.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "foundation/json/json.h"
#include "foundation/tasks/channel.h"

namespace tarvik::studio {

using protocol::StudioCall;
using protocol::StudioReply;

struct Remote::State {
  std::mutex call;   // held for the whole of one call
  std::mutex mutex;  // guards the three below
  uint32_t last = 0;
  std::optional<tasks::Channel<StudioReply>> slot;  // present while a call waits
  uint32_t waiting = 0;

  void deliver(const StudioReply& part) {
    std::optional<tasks::Channel<StudioReply>> queue;
    {
      std::lock_guard lock(mutex);
      if (!slot || part.ID != waiting) return;
      queue = slot;
    }
    (void)queue->TrySend(part);  // full: dropped, the receiver never waits
  }
};

std::shared_ptr<Remote::State> Remote::makeState() { return std::make_shared<State>(); }

void Remote::Deliver(const StudioReply& part) const { state_->deliver(part); }

Deliverer Remote::Handler() const {
  return [state = state_](const StudioReply& part) { state->deliver(part); };
}

Result<std::string> Remote::Call(const tasks::StopToken& context, std::string_view data) const {
  if (data.size() > kMaxRequestBytes) return Fail("studio: pedido demasiado largo");
  State& state = *state_;
  std::lock_guard call(state.call);
  // A deadline that passed while this call waited for the lock: the request must not go out
  // late, as its caller has already given up and may try again.
  TRY_VOID(context.Check());

  tasks::Channel<StudioReply> queue(1);
  uint32_t id = 0;
  {
    std::lock_guard lock(state.mutex);
    id = ++state.last;
    state.slot = queue;
    state.waiting = id;
  }
  struct Clear {
    State& state;
    ~Clear() {
      std::lock_guard lock(state.mutex);
      state.slot.reset();
    }
  } clear{state};

  const auto send = [&](const StudioCall& message) -> Result<void> {
    return Send(message).transform_error([](const Error& e) { return e.Wrap("studio"); });
  };
  const size_t step = protocol::kStudioPartBytes;
  size_t at = 0;
  uint16_t part = 0;
  do {
    const size_t size = std::min(step, data.size() - at);
    StudioCall message{.ID = id, .Part = part++, .More = at + size < data.size()};
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data() + at);
    message.Data.assign(bytes, bytes + size);
    TRY_VOID(send(message));
    at += size;
  } while (at < data.size());

  // The count is taken from part 0; the buffer is never reserved by it (the server's word).
  std::string reply;
  uint16_t parts = 0;
  for (uint16_t j = 0;;) {
    TRY(const StudioReply got, queue.Receive(context));
    if (got.Parts == 0) return Fail("{}", kRefusedText);
    if (got.Part != j) return Fail("studio: llegó la parte {} en vez de la {}", got.Part, j);
    if (j == 0) parts = got.Parts;
    reply.append(reinterpret_cast<const char*>(got.Data.data()), got.Data.size());
    if (++j >= parts) return reply;
    TRY_VOID(send(StudioCall{.ID = id, .Part = j, .Fetch = true}));
  }
}

Caller Calls(ByteCall call, clock::Nanos limit, const clock::Monotonic& clock) {
  return [call = std::move(call), limit, &clock](const Request& request) -> Result<Reply> {
    TRY(const std::string text, json::Encode(request));
    const tasks::StopToken deadline = tasks::StopToken().WithTimeout(clock, limit);
    auto answer = call(deadline, text);
    if (!answer) {
      if (answer.error().Is(kTimeout)) return Fail(kTimeout, "{}", kLateText);
      return Fail(answer.error());
    }
    Reply reply;
    TRY_VOID(json::DecodeInto(*answer, reply));
    return reply;
  };
}

}  // namespace tarvik::studio
