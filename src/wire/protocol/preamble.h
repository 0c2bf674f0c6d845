// The engine preamble: before it greets a server, the client may ask raw, before any frame,
// which engine build the server runs. The question begins with two zero bytes, which no frame
// length can be, so a server tells it from framed traffic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/error/error.h"
#include "foundation/files/stream.h"

namespace tarvik::protocol {

// The answer's version byte was not the one asked for; wrapped with the number.
inline constexpr ErrorKind kPreambleVersion{"preamble: answer in a version not asked for"};

inline constexpr size_t kMaxPreambleBody = 4096;

// What a server says of its engine build.
struct Engine {
  std::string Code;
  std::string Commit;
  std::string Built;
  uint16_t Protocol = 0;  // the wire protocol version it speaks
};

// The 15 bytes of the question: 0x00 0x00, "vexal engine", version 1.
std::array<std::byte, 15> PreambleRequest();

// Reads exactly the answer (15 bytes, then its body) and nothing more. Failures read
// "preamble: ..."; a stream that ends or closes keeps its kind (kEndOfStream, kUnexpectedEnd,
// kClosed) through the wrapping, so a caller can treat the server as one that does not tell.
Result<Engine> ReadPreambleAnswer(files::Reader& reader);

}  // namespace tarvik::protocol
