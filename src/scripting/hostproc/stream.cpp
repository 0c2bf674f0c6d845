#include "scripting/hostproc/stream.h"

#include <fmt/format.h>

namespace tarvik::hostproc {

Result<void> SendBody(net::Stream& stream, std::string body) {
  std::string framed(8, '\0');
  framed += body;
  return SendFramed(stream, std::move(framed));
}

Result<void> SendFramed(net::Stream& stream, std::string framed) {
  const uint64_t size = framed.size() - 8;
  for (int i = 0; i < 8; ++i) framed[size_t(i)] = char(size >> (8 * i));
  return stream.Write(std::string_view(framed));
}

Result<std::string> ReceiveBody(net::Stream& stream, size_t max) {
  uint8_t head[8];
  TRY_VOID(net::ReadFull(stream, head));
  detail::Reader reader(head, head + 8);
  const uint64_t size = reader.U64();
  if (size > max) return Fail(kTooMuch, "a record of {} bytes, more than {}", size, max);
  std::string body(size, '\0');
  TRY_VOID(
      net::ReadFull(stream, std::span(reinterpret_cast<uint8_t*>(body.data()), body.size()))
          .transform_error([](const Error& e) { return e.Is(kEndOfStream) ? e.As(kUnexpectedEnd) : e; }));
  return body;
}

}  // namespace tarvik::hostproc
