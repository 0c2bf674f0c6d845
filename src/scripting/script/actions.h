// Player input that the GUI did not take, claimed by scripts: action bindings made through
// ContextActionService (keys and mouse buttons, offered highest priority first, each handler
// sinking the input or passing it on) and the slash commands that TextChatCommand instances
// under TextChatService declare.
//
// Bindings belong to the runtime, not to the script that made them: they outlive its thread and
// end with UnbindAction, UnbindAllActions or a new binding of the same name. Commands keep no
// state here; they are read from the tree at every call, so disabling, moving or destroying a
// command withdraws it at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/dm/enums.h"
#include "scripting/dmgui/gui.h"
#include "scripting/luau/value.h"

namespace tarvik::script {

class Runtime;

class Actions final : public dmgui::Actions {
 public:
  static constexpr double kDefaultPriority = 2000;

  // Registers ContextActionService's methods on the runtime, which owns it.
  explicit Actions(Runtime& runtime);

  // Offers one input to the bindings: the input type ("Keyboard", "MouseButton1".."3"), the key
  // code name (empty for a mouse button), a UserInputState item name and the input object.
  // True when a binding took it.
  bool Act(std::string_view inputType, std::string_view key, std::string_view state,
           const dm::InstanceRef& inputObject) override;

  // Offers one typed command line ("/name args"); true when an enabled command claimed it.
  bool Command(std::string_view line);
  // The aliases of the enabled commands, in tree order, repeats kept.
  std::vector<std::string> Commands() const;

  // Removes the binding of that name; an unknown name does nothing.
  void Unbind(std::string_view name);
  void UnbindAll() { actions_.clear(); }

  struct Bound {
    std::string Name;
    double Priority = 0;
  };
  // The bindings in the order inputs are offered to them.
  std::vector<Bound> Bindings() const;

 private:
  struct Action {
    std::string name;
    luau::Function fn;
    std::vector<dm::EnumItem> inputs;
    double priority = kDefaultPriority;
    int64_t seq = 0;
  };
  int bind(luau::State& s, bool withPriority);
  std::vector<dm::InstanceRef> commandInstances() const;

  Runtime& r_;
  std::vector<Action> actions_;  // the offering order: priority, then latest bound, first
  int64_t actionSeq_ = 0;
};

}  // namespace tarvik::script
