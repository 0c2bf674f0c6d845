/*
 * Turns raw key and click state into headings, double clicks and releases, and breaks text into
 * lines. Each detector compares new input with what its previous call stored, so calls must follow
 * the order of the input. Wrap keeps no state between calls.
 */
#include "game/clientcore/input.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/text/utf8.h"

namespace tarvik::clientcore {

std::optional<world::Heading> WalkKeys::Choose(bool north, bool east, bool south, bool west) {
  const std::array<std::pair<world::Heading, bool>, 4> held{{{world::Heading::North, north},
                                                             {world::Heading::East, east},
                                                             {world::Heading::South, south},
                                                             {world::Heading::West, west}}};
  // Heading values minus 1 serve as positions, so they must match the order of held.
  const auto isHeld = [&](world::Heading h) { return held[static_cast<size_t>(h) - 1].second; };
  std::erase_if(pressed_, [&](world::Heading h) { return !isHeld(h); });
  for (const auto& [heading, down] : held) {
    // Keys first seen in the same call join in held's order, so with Latest, north and east
    // pressed together give east.
    if (down && std::ranges::find(pressed_, heading) == pressed_.end()) pressed_.push_back(heading);
  }
  if (pressed_.empty()) return std::nullopt;
  if (Latest) return pressed_.back();
  for (const auto& [heading, down] : held) {
    if (down) return heading;
  }
  return std::nullopt;
}

bool Clicker::Double(int64_t key, int64_t tick) {
  const bool result = armed_ && key == key_ && tick - tick_ <= 30;
  key_ = key;
  tick_ = tick;
  // A completed pair disarms: clicks at ticks 10, 12 and 14 give false, true, false, and the third
  // can start a new pair.
  armed_ = !result;
  return result;
}

std::vector<std::string> KeyRelease::Scan(int64_t tick, const std::set<std::string>& down) {
  std::vector<std::string> released;
  if (seen_ && tick == tick_ + 1) {
    std::ranges::set_difference(down_, down, std::back_inserter(released));
  }
  // Stored even after a skipped tick, so the next consecutive scan compares with current keys.
  down_ = down;
  tick_ = tick;
  seen_ = true;
  return released;
}

std::vector<std::string> Wrap(std::string_view text, int64_t width) {
  const auto w = static_cast<size_t>(std::max<int64_t>(width, 1));
  const auto count = [](std::string_view s) { return text::CountCodePoints(s); };
  // Text that fits keeps its spacing untouched; empty text falls through and gives no lines.
  if (!text.empty() && count(text) <= w) return {std::string(text)};
  std::vector<std::string> lines;
  std::string line;
  size_t lineCount = 0;
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = 0; at < text.size();) {
    if (isSpace(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !isSpace(text[end])) ++end;
    std::string_view word = text.substr(at, end - at);
    at = end;
    size_t wordCount = count(word);
    if (!line.empty() && lineCount + 1 + wordCount > w) {
      lines.push_back(std::move(line));
      line.clear();
      lineCount = 0;
    }
    // The line is empty here, because a word this long has just flushed it. "abcdefg" at width 3
    // gives "abc" and "def" and leaves "g" to start the next line.
    while (wordCount > w) {
      const size_t bytes = text::PrefixBytes(word, w);
      lines.emplace_back(word.substr(0, bytes));
      word.remove_prefix(bytes);
      wordCount -= w;
    }
    if (wordCount == 0) continue;
    if (!line.empty()) {
      line += ' ';
      ++lineCount;
    }
    line += word;
    lineCount += wordCount;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace tarvik::clientcore
