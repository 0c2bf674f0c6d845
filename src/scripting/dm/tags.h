// Tags as the collection service keeps them: the tags of each instance, and one signal per tag
// for instances gaining it and one for instances losing it, made only when asked for. Only
// Add and Remove fire them; copying or destroying an instance fires none.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/dm/instance.h"
#include "scripting/dm/signal.h"

namespace tarvik::dm {

class Tags {
 public:
  // Adds the tag; when it is new, fires the tag's added signal (if made) with the instance. A
  // tag past the memory ceiling is refused (kOutOfMemory).
  Result<void> Add(Instance& instance, const std::string& tag);
  // Removes the tag; when it was there, fires the tag's removed signal (if made).
  void Remove(Instance& instance, std::string_view tag);
  // The instance's tags in byte order (GetTags, on an instance or given one).
  static std::vector<std::string> Of(const Instance& instance);
  // Every descendant of root with the tag, in pre-order; one budget step per instance walked.
  static std::vector<InstanceRef> Tagged(const Instance& root, std::string_view tag,
                                         Budget* budget = nullptr);
  // Null when the memory ceiling refuses a new tag's signal (see Memory).
  SignalRef AddedSignal(std::string_view tag) { return signal(tag, '+'); }
  SignalRef RemovedSignal(std::string_view tag) { return signal(tag, '-'); }
  // Cuts every tag signal's connections (at close) and gives back the memory they held.
  void Close();

  // Where the tags that signals are kept for count their memory; none: nothing is counted.
  Budget* Memory = nullptr;

 private:
  int64_t held_ = 0;
  SignalRef signal(std::string_view tag, char which);
  void fire(std::string_view tag, char which, Instance& instance);
  std::map<std::string, SignalRef, std::less<>> signals_;  // tag + "+" or tag + "-"
};

}  // namespace tarvik::dm
