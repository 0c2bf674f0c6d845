/*
 * Keeps one list of bindings sorted at bind time, so offering an input is a walk from the front
 * that stops at the first handler not answering Pass. The methods scripts call and the C++ callers
 * work on that same list, while Act walks a copy. Typed commands take a separate path: each call
 * searches the tree under TextChatService, compares the line's first word with both aliases and
 * fires Triggered on the first match.
 */
#include "scripting/script/actions.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/unicode.h"
#include "scripting/dm/data_model.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

// A NaN priority sorts as 0, so the order stays a total one.
double sortKey(double priority) { return std::isnan(priority) ? 0 : priority; }

// The item's own enum decides which string is compared, so one key press can fit both a KeyCode
// binding and a Keyboard binding.
bool matches(const dm::EnumItem& input, std::string_view inputType, std::string_view key) {
  if (input.IsA("KeyCode")) return input.Name() == key;
  return input.IsA("UserInputType") && input.Name() == inputType;
}

}  // namespace

// The registered methods capture this, so the object must stay at its address for as long as
// scripts can call them.
Actions::Actions(Runtime& runtime) : r_(runtime) {
  r_.Def(
      "ContextActionService",
      {
          {"BindAction", [this](luau::State& s, const dm::InstanceRef&) { return bind(s, false); }},
          {"BindActionAtPriority", [this](luau::State& s, const dm::InstanceRef&) { return bind(s, true); }},
          {"UnbindAction",
           [this](luau::State& s, const dm::InstanceRef&) {
             Unbind(s.CheckStringView(2));
             return 0;
           }},
          {"UnbindAllActions",
           [this](luau::State&, const dm::InstanceRef&) {
             UnbindAll();
             return 0;
           }},
          {"GetAllBoundActionInfo",
           [this](luau::State& s, const dm::InstanceRef&) {
             luau::Table all = s.NewTable();
             for (const Action& action : actions_) {
               luau::Table info = s.NewTable();
               // Reports the priority as given: a NaN stays NaN here, though it sorts as 0.
               info.RawSetString("priorityLevel", action.priority);
               all.RawSetString(action.name, info);
             }
             return s.Return(all);
           }},
      });
}

// Argument 1 is the service, 4 is not read, and the inputs start at 5, or at 6 when 5 holds the
// priority.
int Actions::bind(luau::State& s, bool withPriority) {
  const double priority = withPriority ? s.CheckNumber(5) : kDefaultPriority;
  std::string name = s.CheckString(2);
  luau::Function fn = s.CheckFunction(3);
  std::vector<dm::EnumItem> inputs;
  const int top = s.GetTop();
  // A trailing nil still counts towards the top, so it is rejected instead of quietly ending the
  // list.
  for (int n = withPriority ? 6 : 5; n <= top; ++n) {
    const dm::Value v = r_.FromLua(s.Get(n));
    const auto* item = std::get_if<dm::EnumItem>(&v);
    if (!item || !(item->IsA("KeyCode") || item->IsA("UserInputType")))
      s.ArgError(n, "Enum.KeyCode or Enum.UserInputType expected");
    inputs.push_back(*item);
  }
  // Must come after every argument check: a call that raises then leaves the earlier binding of
  // this name in place.
  Unbind(name);
  actions_.push_back(Action{std::move(name), std::move(fn), std::move(inputs), priority, ++actionSeq_});
  // Bound in turn, x at 0, y at 2000 and z at 2000 end up as z, y, x.
  std::stable_sort(actions_.begin(), actions_.end(), [](const Action& a, const Action& b) {
    const double pa = sortKey(a.priority), pb = sortKey(b.priority);
    return pa > pb || (pa == pb && a.seq > b.seq);
  });
  return 0;
}

void Actions::Unbind(std::string_view name) {
  std::erase_if(actions_, [name](const Action& a) { return a.name == name; });
}

std::vector<Actions::Bound> Actions::Bindings() const {
  std::vector<Bound> out;
  for (const Action& a : actions_) out.push_back({a.name, a.priority});
  return out;
}

bool Actions::Act(std::string_view inputType, std::string_view key, std::string_view state,
                  const dm::InstanceRef& inputObject) {
  // Handlers may bind and unbind: that counts from the next input on.
  const std::vector<Action> offered = actions_;
  const dm::EnumType* states = dm::FindEnum("UserInputState");
  const auto stateItem = states ? dm::FindItem(*states, state) : std::nullopt;
  const dm::EnumItem pass = dm::MustItem("ContextActionResult", "Pass");
  bool taken = false;
  r_.Within([&] {
    for (const Action& action : offered) {
      // A binding made without inputs matches nothing and is skipped here each time.
      if (std::none_of(action.inputs.begin(), action.inputs.end(),
                       [&](const dm::EnumItem& in) { return matches(in, inputType, key); }))
        continue;
      const luau::Value args[] = {luau::Value(action.name), stateItem ? r_.ToLua(*stateItem) : luau::Value(),
                                  r_.Handle(inputObject)};
      auto result = r_.Vm().PCall(action.fn, 1, args);
      // A failing handler counts as taking the input, so the bindings below it are not run.
      if (!result) {
        r_.Report(result.error());
        taken = true;
        return;
      }
      const dm::Value answer = result->empty() ? dm::Value(dm::Nothing{}) : r_.FromLua(result->front());
      const auto* item = std::get_if<dm::EnumItem>(&answer);
      // Anything but the Pass item sinks the input: no result, nil, even the string "Pass".
      if (!item || !(*item == pass)) {
        taken = true;
        return;
      }
    }
  });
  return taken;
}

std::vector<dm::InstanceRef> Actions::commandInstances() const {
  dm::InstanceRef service = r_.DM().MustService("TextChatService");
  std::vector<dm::InstanceRef> out;
  for (dm::InstanceRef& in : service->Descendants()) {
    if (!in->IsA("TextChatCommand")) continue;
    const dm::Value enabled = in->ValueOf("Enabled");
    const auto* on = std::get_if<bool>(&enabled);
    if (on && *on) out.push_back(std::move(in));
  }
  return out;
}

bool Actions::Command(std::string_view line) {
  // Without a space the whole line is the word. A leading space gives an empty word, which no
  // alias can equal because empty aliases are skipped.
  const std::string_view word = line.substr(0, line.find(' '));
  for (const dm::InstanceRef& command : commandInstances()) {
    for (std::string_view alias : {"PrimaryAlias", "SecondaryAlias"}) {
      const dm::Value value = command->ValueOf(alias);
      const auto* text = std::get_if<std::string>(&value);
      if (!text || text->empty() || !text::EqualFold(*text, word)) continue;
      // Listeners get nil as the source, then the whole line, not just the word that matched.
      const dm::Value args[] = {dm::Nothing{}, std::string(line)};
      r_.Within([&] { command->FireIf("Triggered", args); });
      return true;
    }
  }
  return false;
}

std::vector<std::string> Actions::Commands() const {
  std::vector<std::string> out;
  for (const dm::InstanceRef& command : commandInstances()) {
    for (std::string_view alias : {"PrimaryAlias", "SecondaryAlias"}) {
      const dm::Value value = command->ValueOf(alias);
      const auto* text = std::get_if<std::string>(&value);
      if (text && !text->empty()) out.push_back(*text);
    }
  }
  return out;
}

}  // namespace tarvik::script
