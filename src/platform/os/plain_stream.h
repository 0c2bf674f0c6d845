// The base of this process's standard streams (standard.h): blocking reads and writes, which
// each system fills in, with neither deadlines nor closing. Internal to this package.
#pragma once

#include <string>

#include "platform/net/stream.h"

namespace tarvik::os::detail {

class PlainStream : public net::Stream {
 public:
  void Close() override {}
  Result<void> SetReadDeadline(net::Deadline) override { return {}; }
  Result<void> SetWriteDeadline(net::Deadline) override { return {}; }
  std::string RemoteAddress() const override { return "pipe"; }
};

}  // namespace tarvik::os::detail
