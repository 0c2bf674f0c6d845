// The base of the host's own standard streams: plain blocking reads and writes, which the
// platforms fill in, with neither deadlines nor closing (the host serves one client until its
// input ends).
#pragma once

#include <string>

#include "platform/net/stream.h"

namespace tarvik::hostproc {

class PlainStream : public net::Stream {
 public:
  void Close() override {}
  Result<void> SetReadDeadline(net::Deadline) override { return {}; }
  Result<void> SetWriteDeadline(net::Deadline) override { return {}; }
  std::string RemoteAddress() const override { return "pipe"; }
};

}  // namespace tarvik::hostproc
