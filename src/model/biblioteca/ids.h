// Library ids: "a-", "g-" or "p-" and 12 hexadecimal digits naming an asset, a group of variants
// or a part that content packs compose from pieces. Packs and prefabs name graphics this way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvik::biblioteca {

using ID = std::string;

// Length 14, a kind prefix and 12 hexadecimal digits (either case). Nothing else is checked.
bool Valid(std::string_view id);
// "a", "g" or "p" for a valid id, else the empty text.
std::string Kind(std::string_view id);

// The id of a composed part: "p-" and the first 12 lower-case hex digits of the SHA-256 of the
// kind, the ids and the numbers joined by commas (an empty list adds no field, an empty id does).
ID PartID(std::string_view kind, std::span<const ID> ids, std::span<const int64_t> numbers);

// The 7-byte key of the id table: the kind letter and the 12 digits as 6 bytes.
using IDKey = std::array<uint8_t, 7>;
std::optional<IDKey> KeyOf(std::string_view id);

}  // namespace tarvik::biblioteca
