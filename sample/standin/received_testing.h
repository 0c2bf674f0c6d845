// Reading back in tests what a stand-in received: the editor requests of the studio calls, each
// gathered from its parts.
#pragma once

#include <string>
#include <vector>

#include "creator/studio/request.h"
#include "foundation/json/json.h"
#include "sample/standin/standin.h"

namespace tarvik::standin {

// In arrival order; a request that does not read has the op "?".
inline std::vector<studio::Request> StudioRequests(const Server& server) {
  std::vector<studio::Request> out;
  std::string gathered;
  for (const protocol::StudioCall& call : server.ReceivedOf<protocol::StudioCall>()) {
    if (call.Fetch) continue;
    if (call.Part == 0) gathered.clear();
    gathered.append(reinterpret_cast<const char*>(call.Data.data()), call.Data.size());
    if (call.More) continue;
    auto request = json::Decode<studio::Request>(gathered);
    out.push_back(request ? std::move(*request) : studio::Request{.Op = "?"});
  }
  return out;
}

}  // namespace tarvik::standin
