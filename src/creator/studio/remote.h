// The carrier of editor requests over the game connection. A request's text goes out cut into
// numbered StudioCall parts; the reply comes back in StudioReply parts, the first one pushed by
// the server and each later one pulled by the client, so one part at most is ever outstanding.
// One call runs at a time. Deliver, which hands a reply part to the call that waits, runs on the
// link's receiver task, never blocks and may outlive the Remote that made it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "creator/studio/request.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/resources.h"

namespace tarvik::studio {

// The longest request text a call takes; exactly this many bytes pass.
inline constexpr size_t kMaxRequestBytes = size_t{12} << 20;

inline constexpr std::string_view kRefusedText =
    "este servidor no te deja usar Studio: hace falta ser GM y que el servidor tenga Studio prendido "
    "(--studio)";
inline constexpr std::string_view kLateText = "el servidor no contestó a tiempo";

// A byte-level call: the request text in, the reply text out.
using ByteCall = std::function<Result<std::string>(const tasks::StopToken&, std::string_view)>;
// A typed call; a reply with "ok" false is not an error here, its users read "error".
using Caller = std::function<Result<Reply>(const Request&)>;
using Deliverer = std::function<void(const protocol::StudioReply&)>;

class Remote {
 public:
  // Writes one wire message on the game connection.
  std::function<Result<void>(protocol::MessageRef)> Send;

  // One request, one reply. Waits for the call lock whatever the context says, but once it has
  // the lock an ended context fails at once and nothing goes out.
  Result<std::string> Call(const tasks::StopToken& context, std::string_view data) const;
  // Hands a reply part to the waiting call; a part of another call, or one that finds the slot
  // full, is dropped.
  void Deliver(const protocol::StudioReply& part) const;
  // Deliver bound to this Remote's state, for the link's receiver task to keep.
  Deliverer Handler() const;

 private:
  struct State;
  std::shared_ptr<State> state_ = makeState();
  static std::shared_ptr<State> makeState();
};

// A Caller over a byte-level call, each request under a deadline of `limit` from now.
Caller Calls(ByteCall call, clock::Nanos limit, const clock::Monotonic& clock);

}  // namespace tarvik::studio
