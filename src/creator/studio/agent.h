// How the studio screen drives the assistant, and what the assistant and the studio web page
// see of the editor carrier. The studio screen works without an assistant (a client built
// without one leaves the session's agent absent); these are the shapes one plugs into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/tool.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::studio {

// One entry of the assistant's event log.
struct Event {
  int64_t Seq = 0;
  std::string Kind;  // "user", "assistant", "tool", "sync", "status" or "error"
  std::string Text;
  std::string Tool;
  std::string Path;
  bool Failed = false;
};

// The assistant's state.
struct Status {
  bool Claude = false;  // the outside assistant program was found
  std::string Version;
  std::string Auth;  // "token", "login" or "none"
  bool Running = false;
  std::string Conversation;
  std::string Mirror;
};

struct Events {
  std::vector<Event> List;
  bool Running = false;
};

class StudioAgent {
 public:
  virtual ~StudioAgent() = default;
  // Starts a turn with the game master's text and the situation block; an error when refused.
  virtual Result<void> Ask(std::string_view text, std::string_view situation) = 0;
  // The events after `after`, waiting up to `wait` when there are none.
  virtual Result<studio::Events> Events(const tasks::StopToken& context, int64_t after,
                                        clock::Nanos wait) = 0;
  virtual Result<void> Reset() = 0;
  virtual Result<void> SetToken(std::string_view token) = 0;
  virtual void SetTools(std::vector<Tool> tools) = 0;
  virtual Result<studio::Status> Status(const tasks::StopToken& context) = 0;
  virtual void Stop() = 0;
};

namespace assist {

// The editor carrier as the assistant and the web page call it: request bytes in, reply bytes
// out, under the caller's context.
class Caller {
 public:
  virtual ~Caller() = default;
  virtual Result<std::string> Call(const tasks::StopToken& context, std::string_view request) = 0;
};

}  // namespace assist

}  // namespace tarvik::studio
