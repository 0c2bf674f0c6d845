// The control route of the stand-in program, a plain HTTP server on the loopback interface, so
// that tests in other processes flip the same switches that in-process tests set directly:
//
//   /_control/set?name=N&value=V   sets one switch (V: a number, or "on" / "off" for the flags)
//       N: wrong-proof, not-welcome, fail-page, page-code, fail-chunk, chunk-code, reorder,
//          short, oversized, pages, hostile-path; of the editor protocol studio-refuse,
//          studio-silent, studio-out-of-order, studio-stale-id, studio-hangup, studio-part-bytes
//   /_control/clear                switches every fault off
//   /_control/count                "pages P chunks C bytes B": what content connections delivered
#pragma once

#include <memory>
#include <string>

#include "platform/http/server.h"
#include "sample/standin/standin.h"

namespace tarvik::standin {

// The answer to one control request.
http::ServerResponse Control(Server& server, const http::ServerRequest& request);

// Serves the control route on `address` ("127.0.0.1:0" picks a port); `server` must outlive it.
Result<std::unique_ptr<http::Server>> ServeControl(Server& server, std::string address = "127.0.0.1:0");

}  // namespace tarvik::standin
