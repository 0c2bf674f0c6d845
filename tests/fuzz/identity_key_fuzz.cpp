// Public keys in hexadecimal, as the identity service lists its issuers' keys, from arbitrary
// bytes. A text that reads is a key whose digits, written out, read back to the same key; and
// the input's first 32 bytes, written as digits of either case with white space around them,
// always read as those bytes.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "foundation/text/encoding.h"
#include "wire/identity/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto key = identity::ParseKey(text)) {
    auto again = identity::ParseKey(text::Hex(key->Bytes));
    if (!again || *again != *key) std::abort();
  }
  if (size >= 32) {
    const auto bytes = std::as_bytes(std::span(data, 32));
    std::string digits = text::Hex(bytes);
    if (data[0] & 1)
      std::ranges::transform(digits, digits.begin(), [](char c) { return char(std::toupper(c)); });
    auto key = identity::ParseKey(" \t" + digits + "\r\n");
    if (!key || std::memcmp(key->Bytes.data(), data, 32) != 0) std::abort();
  }
  return 0;
}
