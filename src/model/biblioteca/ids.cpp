/*
 * Checks library ids and derives from them the kind letter, the hashed id of a composed part and
 * the packed key of the id table. Kind and KeyOf rest on Valid, so malformed text gives them
 * nothing to return.
 */
#include "model/biblioteca/ids.h"

#include <fmt/format.h>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"

namespace tarvik::biblioteca {

bool Valid(std::string_view id) {
  // The length test comes first because the indexing after it needs it.
  if (id.size() != 14 || id[1] != '-') return false;
  if (id[0] != 'a' && id[0] != 'g' && id[0] != 'p') return false;
  for (const char c : id.substr(2))
    if (text::HexValue(c) < 0) return false;
  return true;
}

std::string Kind(std::string_view id) { return Valid(id) ? std::string(id.substr(0, 1)) : std::string(); }

ID PartID(std::string_view kind, std::span<const ID> ids, std::span<const int64_t> numbers) {
  std::string text(kind);
  for (const auto& id : ids) {
    text += ',';
    text += id;
  }
  for (const int64_t n : numbers) fmt::format_to(std::back_inserter(text), ",{}", n);
  const auto digest = crypto::Sha256Of(text);
  return "p-" + text::Hex(std::span(digest).first(6));
}

std::optional<IDKey> KeyOf(std::string_view id) {
  if (!Valid(id)) return std::nullopt;
  IDKey key{};
  // Valid has vouched for the digits, and either case packs alike: "a-00000000000A" becomes 'a',
  // five zero bytes and 0x0a.
  key[0] = static_cast<uint8_t>(id[0]);
  for (size_t i = 0; i < 6; ++i)
    key[i + 1] = static_cast<uint8_t>(text::HexValue(id[2 + 2 * i]) * 16 + text::HexValue(id[3 + 2 * i]));
  return key;
}

}  // namespace tarvik::biblioteca
