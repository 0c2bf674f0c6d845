/*
 * Appends lines to the console, counting each and dropping the oldest beyond the limit.
 */
#include "game/clientcore/console.h"

#include <utility>

namespace tarvik::clientcore {

void Console::Write(Tone tone, std::string text) {
  lines_.push_back({tone, std::move(text)});
  ++logged_;
  while (lines_.size() > kConsoleLines) lines_.pop_front();
}

}  // namespace tarvik::clientcore
