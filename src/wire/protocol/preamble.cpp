/*
 * Writes the fixed question and turns the answer into an Engine. Reading goes in stages, each
 * guarding the next: the 15-byte head, its magic, version and size, then exactly that many body
 * bytes, the JSON in them and finally the engine code. Nothing past the body is consumed, so the
 * same stream can carry on with other traffic.
 */
#include "wire/protocol/preamble.h"

#include <cstring>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/text/quote.h"
#include "wire/engineid/engineid.h"

namespace tarvik::protocol {

namespace {

constexpr std::string_view kMagic = "vexal engine";
constexpr uint8_t kVersion = 1;

// Exactly out.size() bytes. A stream that ends before the first byte reports the plain end;
// one that ends part-way an unexpected end.
Result<> readFull(files::Reader& reader, std::span<std::byte> out) {
  size_t done = 0;
  while (done < out.size()) {
    // A read may deliver fewer bytes than asked for, so the rest is requested until the span is
    // full.
    TRY(const size_t got, reader.Read(out.subspan(done)));
    if (got == 0) {
      if (done == 0) return Fail(kEndOfStream, "end of stream");
      return Fail(kUnexpectedEnd, "unexpected end of stream");
    }
    done += got;
  }
  return {};
}

using Json = nlohmann::json;

// The body as one JSON object: unknown keys ignored, the case of the known ones free.
Result<Engine> decodeEngine(std::string_view body) {
  // The false turns off exceptions; bad JSON comes back as a discarded value instead.
  const Json root = Json::parse(body, nullptr, false);
  if (root.is_discarded()) return Fail("the answer is not JSON");
  Engine engine;
  if (root.is_null()) return engine;
  if (!root.is_object()) return Fail("the answer is not a JSON object");
  for (const auto& [key, value] : root.items()) {
    std::string lower = key;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (value.is_null()) continue;
    std::string* text = lower == "code"     ? &engine.Code
                        : lower == "commit" ? &engine.Commit
                        : lower == "built"  ? &engine.Built
                                            : nullptr;
    if (text != nullptr) {
      if (!value.is_string()) return Fail("{}: want a text", lower);
      *text = value.get<std::string>();
    } else if (lower == "protocol") {
      // Tested before the cast, which would otherwise wrap 65536 to 0. Negative numbers and
      // fractions fail the unsigned test.
      if (!value.is_number_unsigned() || value.get<uint64_t>() > 65535) {
        return Fail("protocol: want a whole number from 0 to 65535");
      }
      engine.Protocol = uint16_t(value.get<uint64_t>());
    }
  }
  return engine;
}

}  // namespace

std::array<std::byte, 15> PreambleRequest() {
  // The braces zero the array, which supplies the two leading zero bytes that the copy below
  // skips.
  std::array<std::byte, 15> request{};
  std::memcpy(request.data() + 2, kMagic.data(), kMagic.size());
  request[14] = std::byte{kVersion};
  return request;
}

Result<Engine> ReadPreambleAnswer(files::Reader& reader) {
  std::array<std::byte, 15> head{};
  if (auto read = readFull(reader, head); !read) return Fail(read.error().Wrap("preamble"));
  const auto* bytes = reinterpret_cast<const uint8_t*>(head.data());
  if (std::string_view(reinterpret_cast<const char*>(bytes), kMagic.size()) != kMagic) {
    return Fail("preamble: not an answer of the engine");
  }
  if (bytes[12] != kVersion) {
    // The kind travels as a cause, so callers can still test for it although the text also carries
    // the number.
    const Error cause(kPreambleVersion, std::string(kPreambleVersion.name));
    return Fail(Error::Caused(fmt::format("{}: {}", cause.Text(), bytes[12]), {cause}));
  }
  // Low byte first: 01 10 is 1 + 16 * 256 = 4097, one over the limit and refused before the body
  // is allocated.
  const size_t size = size_t(bytes[13]) | size_t(bytes[14]) << 8;
  if (size > kMaxPreambleBody) return Fail("preamble: an answer of {} bytes", size);
  std::vector<std::byte> body(size);
  if (auto read = readFull(reader, body); !read) return Fail(read.error().Wrap("preamble"));
  auto engine = decodeEngine(files::AsText(body));
  if (!engine) return Fail(engine.error().Wrap("preamble"));
  if (!engineid::ValidCode(engine->Code)) {
    return Fail("preamble: {} is not the code of an engine", text::Quote(engine->Code));
  }
  return std::move(*engine);
}

}  // namespace tarvik::protocol
