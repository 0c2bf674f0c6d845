/*
 * Changes an instance's tags and, only when the set really changed, fires the signal kept for that
 * tag and direction. Signals are made by signal() when someone asks for one, while fire() merely
 * looks them up, so tagging alone adds no entry.
 */
#include "scripting/dm/tags.h"

namespace tarvik::dm {

Result<void> Tags::Add(Instance& instance, const std::string& tag) {
  TRY(const bool added, instance.AddTag(tag));
  if (added) fire(tag, '+', instance);
  return {};
}

void Tags::Remove(Instance& instance, std::string_view tag) {
  if (instance.RemoveTag(tag)) fire(tag, '-', instance);
}

std::vector<std::string> Tags::Of(const Instance& instance) {
  return {instance.Tags().begin(), instance.Tags().end()};  // the set keeps byte order
}

std::vector<InstanceRef> Tags::Tagged(const Instance& root, std::string_view tag, Budget* budget) {
  std::vector<InstanceRef> found;
  for (InstanceRef& node : root.Descendants(budget)) {
    if (node->HasTag(tag)) found.push_back(std::move(node));
  }
  return found;
}

void Tags::Close() {
  for (auto& [key, signal] : signals_) signal->DisconnectAll();
  if (Memory) Memory->Free(held_);
  // Zeroed so that a second Close gives nothing back twice; the map keeps its entries.
  held_ = 0;
}

SignalRef Tags::signal(std::string_view tag, char which) {
  std::string key = std::string(tag) + which;
  if (const auto found = signals_.find(key); found != signals_.end()) return found->second;
  // A script names the tag: its copy here is the script's memory.
  constexpr int64_t kEntryBytes = 128;
  const int64_t bytes = kEntryBytes + static_cast<int64_t>(key.size());
  // The hold comes before the insertion, so a refusal leaves the map as it was. A tag "ui" asks
  // for 128 + 3 = 131 bytes.
  if (Memory && !Memory->Hold(bytes)) return nullptr;
  if (Memory) held_ += bytes;
  return signals_.emplace(std::move(key), Signal::Make()).first->second;
}

void Tags::fire(std::string_view tag, char which, Instance& instance) {
  const auto found = signals_.find(std::string(tag) + which);
  if (found == signals_.end()) return;
  const SignalRef signal = found->second;
  const Value arg = instance.shared_from_this();
  signal->Fire({&arg, 1});
}

}  // namespace tarvik::dm
