// The parts of the client's own interface that a game's scripts may switch off to draw their
// own. Every part starts on; All stands for every other part and is never stored, so switching
// All fires one CoreGuiChanged for each part that changed, each with its own item.
#include "scripting/dm/enums.h"
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

constexpr std::string_view kEnum = "CoreGuiType";
constexpr std::string_view kAll = "All";

const dm::EnumType& coreGuiType() {
  static const dm::EnumType* type = dm::FindEnum(kEnum);
  return *type;
}

}  // namespace

void CoreGui::Define() {
  auto readType = [this](luau::State& s) -> std::string {
    const dm::Value value = r_.FromLua(s.Get(2));
    const auto* item = std::get_if<dm::EnumItem>(&value);
    if (!item || !item->IsA(kEnum)) s.ArgError(2, "Enum.CoreGuiType expected");
    return std::string(item->Name());
  };
  r_.Def("StarterGui", {{"SetCoreGuiEnabled",
                         [this, readType](luau::State& s, const dm::InstanceRef&) {
                           const std::string name = readType(s);
                           r_.Permit(s, "call", "StarterGui:SetCoreGuiEnabled");
                           const bool enabled = s.ToBool(3);
                           if (name != kAll) {
                             Switch(name, enabled);
                             return 0;
                           }
                           for (std::string_view part : coreGuiType().Items) {
                             if (part != kAll) Switch(part, enabled);
                           }
                           return 0;
                         }},
                        {"GetCoreGuiEnabled", [this, readType](luau::State& s, const dm::InstanceRef&) {
                           const std::string name = readType(s);
                           if (name != kAll) return s.Return(Enabled(name));
                           return s.Return(Off().empty());
                         }}});
}

std::vector<std::string> CoreGui::Off() const {
  std::vector<std::string> off;
  for (const auto& [name, isOff] : off_) {
    if (isOff) off.push_back(name);
  }
  return off;  // the map keeps byte order
}

void CoreGui::Set(const std::vector<std::string>& off) {
  for (std::string_view part : coreGuiType().Items) {
    if (part == kAll) continue;
    Switch(part, std::find(off.begin(), off.end(), part) == off.end());
  }
}

bool CoreGui::Enabled(std::string_view name) const {
  const auto found = off_.find(name);
  return found == off_.end() || !found->second;
}

void CoreGui::Switch(std::string_view name, bool enabled) {
  if (Enabled(name) == enabled) return;
  off_.insert_or_assign(std::string(name), !enabled);
  const auto item = dm::FindItem(coreGuiType(), name);
  if (!item) return;
  const dm::Value args[] = {*item, enabled};
  r_.Within([&] { r_.DM().MustService("StarterGui")->FireIf("CoreGuiChanged", args); });
}

}  // namespace tarvik::script
