// One request line of the bridge's JSON-RPC service, decoded without acting on it: what it asks
// and with which id, or the error reply it earns. The host's conversations and the fuzz target
// read lines through the same function.
#pragma once

#include <string>
#include <string_view>

namespace tarvik::bridge {

struct Request {
  enum class Kind {
    kNone,        // nothing to answer: a reply, a notification other than a cancel, a bad cancel
    kFailure,     // answered with Code and Message under Id (empty: null)
    kPing,        // answered with an empty result
    kInitialize,  // Version: the protocol version asked for, empty when none was readable
    kList,        // tools/list
    kCall,        // tools/call of Tool with Arguments ("{}" when absent or null)
    kCancel,      // notifications/cancelled of the call whose id is Cancelled
  };
  Kind What = Kind::kNone;
  std::string Id;  // the id's JSON text as it came; empty for none
  int Code = 0;
  std::string Message;
  std::string Version;
  std::string Tool;
  std::string Arguments;
  std::string Cancelled;
};

// A line without its line feed and surrounding blanks.
Request DecodeRequest(std::string_view line);

}  // namespace tarvik::bridge
