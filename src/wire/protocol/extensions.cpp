/*
 * Builds and parses the text payloads of the engine's extensions and the replay commands. Playback
 * states and commands are split into words and read by the shared integer helpers, while crafting
 * needs are JSON with a number reader of their own. Times are nanoseconds in memory and whole
 * milliseconds in text, and fromMillis and toMillis convert between the two. The parsers are all
 * or nothing: one bad word, key or element makes the whole result empty.
 */
#include "wire/protocol/extensions.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/text/numbers.h"
#include "foundation/text/words.h"

namespace tarvik::protocol {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

namespace {

// Milliseconds from outside, never negative here, saturating rather than overflowing. The limit
// is the longest whole millisecond that nanoseconds hold, not nanoseconds::max(), so that a
// saturated value writes back as the same number of milliseconds and reads back unchanged.
nanoseconds fromMillis(int64_t ms) {
  // This is 9223372036854 ms; one more would overflow int64_t when multiplied up to nanoseconds.
  // Only the upper end is capped, so callers pass values that notNegative has accepted.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1'000'000;
  return milliseconds(std::min(ms, kMax));
}

// duration_cast truncates toward zero, so 1999999 ns becomes 1 ms.
int64_t toMillis(nanoseconds position) { return std::chrono::duration_cast<milliseconds>(position).count(); }

// The one integer reader of every payload: decimal, an optional sign, nothing else.
std::optional<int64_t> integer(std::string_view word) {
  auto value = text::ParseInt(word);
  if (!value) return std::nullopt;
  return *value;
}

std::optional<int64_t> notNegative(std::string_view word) {
  auto value = integer(word);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

}  // namespace

bool ReservedExt(std::string_view name) { return name.starts_with("vexal."); }

// For example, 1.5 s into a 60 s recording at speed 2 and paused gives "1500 60000 2 1", the word
// order that ParsePlayback expects.
Ext PlaybackExt(const Playback& playback) {
  return Ext{std::string(kPlaybackExt),
             fmt::format("{} {} {} {}", toMillis(playback.At), toMillis(playback.Total), playback.Speed,
                         playback.Paused ? 1 : 0)};
}

std::optional<Playback> ParsePlayback(std::string_view payload) {
  const auto words = text::SplitWords(payload);
  if (words.size() != 4) return std::nullopt;
  int64_t values[4];
  for (size_t i = 0; i < 4; ++i) {
    auto value = notNegative(words[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  const auto [at, total, speed, paused] = values;
  // A position equal to the total is valid, being the end of the recording. The order is checked
  // in milliseconds and still holds after fromMillis, since both values are capped at the same
  // limit.
  if (total < at || speed <= 0 || paused > 1) return std::nullopt;
  return Playback{fromMillis(at), fromMillis(total), speed, paused == 1};
}

// The argument is the present state, not the wanted one: false gives "reproducir pausa", which
// ParsePlaybackLine reads back as Pause = 1.
Command PlaybackPause(bool paused) { return Command{paused ? "reproducir seguir" : "reproducir pausa"}; }

Command PlaybackSpeed(int64_t factor) {
  return Command{fmt::format("{} {} {}", "reproducir", "velocidad", factor)};
}

Command PlaybackGo(nanoseconds position) {
  return Command{fmt::format("{} {} {}", "reproducir", "ir", toMillis(position))};
}

std::optional<PlaybackLine> ParsePlaybackLine(std::string_view command) {
  const auto words = text::SplitWords(command);
  if (words.size() < 2 || words[0] != "reproducir") return std::nullopt;
  const std::string_view verb = words[1];
  PlaybackLine line;
  if (verb == "pausa" || verb == "seguir") {
    if (words.size() != 2) return std::nullopt;
    line.Pause = verb == "pausa" ? 1 : -1;
    return line;
  }
  if (verb == "ir" || verb == "velocidad") {
    if (words.size() != 3) return std::nullopt;
    auto number = notNegative(words[2]);
    if (!number) return std::nullopt;
    if (verb == "ir") {
      // GoTo is optional because position 0 is a real request, to go to the start, and must differ
      // from no request.
      line.GoTo = fromMillis(*number);
    } else {
      // Zero is refused because a Speed of 0 in the result already means no change.
      if (*number == 0) return std::nullopt;
      line.Speed = *number;
    }
    return line;
  }
  return std::nullopt;
}

namespace {

using Json = nlohmann::json;

// A JSON whole number as an integer: floats, texts and anything else fail.
std::optional<int64_t> jsonInteger(const Json& value) {
  if (value.is_number_integer()) {
    // is_number_integer is also true for unsigned values, and one above the int64_t maximum would
    // not survive the conversion below.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
      return std::nullopt;
    }
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Written with a fraction or an exponent but whole, as "2.0" or "1e3".
    if (number == double(int64_t(number)) && number >= -9.2e18 && number <= 9.2e18) return int64_t(number);
  }
  return std::nullopt;
}

// Unknown keys are ignored and the case of the known ones does not matter.
std::optional<CraftNeed> craftNeed(const Json& object) {
  CraftNeed need;
  // A null element counts as a need with default values, just as a null member further down leaves
  // its field at the default.
  if (object.is_null()) return need;
  if (!object.is_object()) return std::nullopt;
  for (const auto& [key, value] : object.items()) {
    std::string lower = key;
    // Folds ASCII letters only. If an object has both "Amount" and "amount", the later in
    // iteration order wins.
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (value.is_null()) continue;
    if (lower == "name") {
      if (!value.is_string()) return std::nullopt;
      need.Name = value.get<std::string>();
    } else if (lower == "amount" || lower == "icon") {
      auto number = jsonInteger(value);
      if (!number) return std::nullopt;
      (lower == "amount" ? need.Amount : need.Icon) = *number;
    }
  }
  // An absent amount stays 0 and passes; a negative icon is not refused.
  if (need.Amount < 0) return std::nullopt;
  return need;
}

}  // namespace

std::optional<std::map<int32_t, std::vector<CraftNeed>>> ParseCraftNeeds(std::string_view payload) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  const Json root = Json::parse(payload, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  std::map<int32_t, std::vector<CraftNeed>> needs;
  for (const auto& [key, value] : root.items()) {
    auto item = integer(key);
    // Checked at 64 bits so that the narrowing to int32_t below cannot change the item number.
    if (!item || *item < std::numeric_limits<int32_t>::min() || *item > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    if (!value.is_array()) return std::nullopt;
    std::vector<CraftNeed> list;
    for (const Json& element : value) {
      auto need = craftNeed(element);
      if (!need) return std::nullopt;
      list.push_back(std::move(*need));
    }
    // Two different keys that parse to the same number share one entry, and the later list
    // replaces the earlier.
    needs[int32_t(*item)] = std::move(list);
  }
  return needs;
}

std::optional<int32_t> ParseWatchedBank(std::string_view payload) {
  // The payload is not split into words first, so the number must be the entire text.
  auto gold = integer(payload);
  if (!gold || *gold < 0 || *gold > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(*gold);
}

}  // namespace tarvik::protocol
