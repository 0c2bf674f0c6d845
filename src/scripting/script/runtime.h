// The script runtime: one data model served to one Luau engine. It owns the engine, the
// simulated clock, the read-only base environment every script's own environment inherits,
// the script objects of instances, signals and connections, the class methods, the data types,
// the task scheduler and the module loader. Every piece of host code that makes script code run
// goes through Within, so a runaway script is stopped by the engine's budgets and counted.
//
// Method sets, services and GUI state live in their own modules and plug in here: they register
// class methods with Def, add globals and frame steps from a Setup call, and keep their state
// in their own objects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/tree.h"
#include "foundation/json/value.h"
#include "scripting/dm/data_model.h"
#include "scripting/dm/instance.h"
#include "scripting/dm/value.h"
#include "scripting/dmgui/draw.h"
#include "scripting/luau/state.h"
#include "scripting/luau/thread.h"
#include "scripting/luau/vm.h"

namespace tarvik::script {

class Runtime;
class Scheduler;
class Modules;
class Tagging;
class CoreGui;
class GuiState;
class Tweening;
class Actions;
class DataMethods;

// A host method: called with the calling thread and the instance it was called on (argument 1);
// the method's own arguments start at 2. Returns its result count, as a host function does.
using Method = std::function<int(luau::State&, const dm::InstanceRef&)>;
using MethodSet = std::vector<std::pair<std::string, Method>>;

// kind is "print", "warn" or "error".
using PrintHook = std::function<void(std::string_view kind, std::string_view line)>;
// A permission check: an error refuses the work. None set allows everything.
using GuardHook =
    std::function<Result<void>(luau::State&, std::string_view permission, std::string_view detail)>;

struct RuntimeOptions {
  const clock::Monotonic* Clock = nullptr;  // required: budget deadlines; must outlive the runtime
  // Run after the script objects and data types exist and before the base environment is built
  // and frozen: the place to Def methods and AddGlobal.
  std::vector<std::function<void(Runtime&)>> Setup;
  bool Statistics = luau::StatisticsWanted();
  int CollectGoal = 0, CollectStepMul = 0;  // see luau::VmOptions
  // Measures texts for layout and TextService; must outlive the runtime. None: a default
  // measurer that needs no fonts.
  const dmgui::TextMeasurer* Measurer = nullptr;
};

// Host work over text (copying it in or out of the engine, reading JSON, writing it, joining
// names) is charged to the running budget one step for this many bytes, besides a step for each
// value or instance it makes or walks.
inline constexpr int64_t kBytesPerStep = 64;

// Raises a failure of host work done for a script as the calling script's error: a refusal of
// memory as the engine's own memory error, an ended budget as the budget's own error, anything
// else after the script's position.
[[noreturn]] void RaiseFailure(luau::State& s, const Error& failure);

class Runtime {
 public:
  // The data model must outlive the runtime.
  Runtime(dm::DataModel& model, const RuntimeOptions& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void Close();

  luau::VM& Vm() { return *vm_; }
  dm::DataModel& DM() { return dm_; }
  double Clock() const { return clock_; }

  // Set before scripts start.
  int64_t Steps = 10'000'000;  // <= 0: no step limit
  clock::Nanos Call = 3 * clock::kSecond;
  PrintHook Print = [](std::string_view, std::string_view) {};
  GuardHook Guard;
  // Budgets that ended for a reason; the embedding side reads and resets it.
  int64_t Overruns = 0;

  // Runs host work inside the running budget, or inside a new one that counts an overrun when
  // it ends for a reason.
  void Within(const std::function<void()>& work);
  void Report(const Error& err) { Print("error", err.Text()); }
  Result<void> Allowed(luau::State& s, std::string_view permission, std::string_view detail);
  // Allowed, raising the hook's refusal as the calling script's error.
  void Permit(luau::State& s, std::string_view permission, std::string_view detail);
  // Asks "use" with the class name before a method of a service instance runs, or a handler is
  // connected to one of its signals: a service found among the root's children is reached
  // without GetService.
  void PermitUse(luau::State& s, const dm::Class& cls) {
    if (Guard && cls.Service()) Permit(s, "use", cls.Name());
  }

  // A new per-script environment: writable, reading through to the base, _G is itself.
  luau::Table Env();
  // Compiles the source under the chunk name into a fresh environment and runs it as a thread.
  Result<void> Run(std::string_view source, std::string_view chunk);

  // Registration, open to every method set.
  void Def(std::string_view className, MethodSet methods);
  // A global of the base environment; only during Setup.
  void AddGlobal(std::string_view name, const luau::Value& value);
  // Host work of each frame, run after the due tasks and before Heartbeat (tweens step here).
  void AddFrameStep(std::function<void(double clock)> step) { frameSteps_.push_back(std::move(step)); }

  // Conversions and script objects. Text copied either way is charged to the running budget.
  luau::Value ToLua(const dm::Value& value);
  dm::Value FromLua(const luau::Value& value);
  Result<dm::Value> PropValue(const dm::Prop& prop, const luau::Value& value);
  std::string TypeName(const luau::Value& value);
  luau::Value Handle(const dm::InstanceRef& instance);
  luau::Value SignalHandle(const dm::SignalRef& signal);
  luau::Value ConnectionHandle(const dm::ConnectionRef& connection);
  // Argument n as an instance, or the script error "bad argument #n (Instance expected)".
  dm::InstanceRef CheckInstance(luau::State& s, int n);
  dm::InstanceRef OptInstance(luau::State& s, int n);
  dm::SignalRef CheckSignal(luau::State& s, int n);
  // The script text of a value for print: instances by name, data types in their own form.
  std::string Describe(const luau::Value& value);

  // Host work done for a script (instances cloned, nodes walked), charged to the running budget
  // one step per unit, and the memory the tree keeps for scripts, counted against their memory
  // ceiling: pass it to the data model's walks.
  dm::Budget& WorkBudget() { return workBudget_; }

  // Extension points for the embedding side.
  // Adds or replaces methods of a class, as Def does; for use after setup too.
  void Methods(std::string_view className, MethodSet methods) { Def(className, std::move(methods)); }
  // The package alias of the script code that called the running host function: the text
  // between "@" and the first "/" of its chunk name, or "" for any other chunk and for a host
  // function (pcall) standing in between. Calls made by the shared packages' own code (alias
  // "pkg") are credited to the nearest function of another package further up the stack, or,
  // when there is none, to the package that started the running thread (CreditThread).
  std::string Caller(luau::State& s) const;
  // Remembers who started a new thread: what Caller gives at this call, so that the shared
  // packages' work running later on that thread (a scheduler re-arming itself) is credited to
  // the package that set it going.
  void CreditThread(luau::State& s, const luau::Thread& thread);
  // Sounds whose Play ran since the last call, in call order; the list is emptied.
  std::vector<dm::InstanceRef> Played();
  void NotePlayed(const dm::InstanceRef& sound) { played_.push_back(sound); }
  // The TextBox that holds the keyboard focus, or null.
  dm::InstanceRef Focused() const;
  // Plain data of a script value: arrays, string-keyed objects, strings, numbers, booleans,
  // null; see PlainValue.
  Result<json::Value> Plain(const luau::Value& value);
  // Every method a script finds on an instance of the class, each name once, sorted; and the
  // class's own ones.
  std::vector<std::string> MethodNames(std::string_view className) const;
  std::vector<std::string> OwnMethodNames(std::string_view className) const;

  // The state of the built-in method sets.
  Tagging& Tags() { return *tags_; }
  CoreGui& Core() { return *coreGui_; }
  GuiState& Gui() { return *gui_; }
  Tweening& Tweens() { return *tweens_; }
  // ContextActionService's bindings and the chat commands; the GUI offers them what it did not
  // take.
  Actions& ActionBindings() { return *actions_; }

  // Enums as scripts see them.
  luau::Value EnumTable(std::string_view enumName) const;

  Scheduler& Sched() { return *sched_; }
  Modules& Mods() { return *modules_; }

  // The frame: advances the clock by dt and runs due work (see scheduler.h).
  void Step(double dt);
  size_t Waiting() const;
  void Mount(std::string alias, std::shared_ptr<const files::Tree> tree);
  Result<luau::Value> Require(std::string_view name);
  Result<void> Start(std::string_view canonical);

 private:
  friend class Scheduler;
  friend class Modules;
  void makeObjectMetas();
  void defineTypes();
  void defineMethods();
  void buildBase();
  luau::Table typeConstructors(std::string_view name);
  luau::Table enumTree();
  // Member reads and writes of instances (see luau::MemberAccess).
  int instanceIndex(luau::State& s, std::any& payload, std::string_view key, int atom);
  int instanceNewIndex(luau::State& s, std::any& payload, std::string_view key, int atom);
  luau::Function connectFunction(bool once);
  // The script values of a firing's arguments, their text held while the handler runs.
  std::vector<luau::Value> handlerArgs(std::span<const dm::Value> args, luau::Holding& held);
  void chargeText(std::string_view text);

  // What a name read on an instance gives, resolved once per class: its method (nearest class
  // first), else Name, Parent, ClassName or its property, else its event. Prop is the property
  // of that name even where a method hides it from reads, for writes.
  struct Member {
    enum What : uint8_t { kMethod, kProp, kName, kParent, kClassName, kEvent, kNone } What = kNone;
    const luau::Function* Method = nullptr;
    const dm::Prop* Prop = nullptr;
  };
  // The members every instance has, found after its methods and before its properties.
  struct BuiltIn {
    std::string_view Name;
    decltype(Member::What) What;
  };
  static constexpr BuiltIn kBuiltIns[] = {
      {"Name", Member::kName}, {"Parent", Member::kParent}, {"ClassName", Member::kClassName}};
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct ClassMembers {
    std::weak_ptr<const dm::Class> Class;  // the address is the key: a new class there starts anew
    // By the name's atom, filled as names are met (non-members too, as there are few atoms);
    // names without one by name, real members only, so that table holds at most a class's
    // member count.
    std::vector<std::optional<Member>> ByAtom;
    std::unordered_map<std::string, Member, StringHash, std::equal_to<>> ByName;
  };
  // The member of that name, or kNone (then a child may answer the read); atom: the name's, or
  // -1 for none.
  Member memberOf(const dm::Instance& self, std::string_view key, int atom);
  Member resolveMember(const dm::Class& cls, std::string_view key) const;
  ClassMembers& membersOf(const dm::ClassRef& cls);
  // Every name a script reads or writes on the classes and their methods: the engine's atoms.
  std::vector<std::string> memberNames() const;
  void forgetMembers() {
    members_.clear();
    lastClass_ = nullptr;
    lastMembers_ = nullptr;
  }

  class VmBudget final : public dm::Budget {
   public:
    explicit VmBudget(Runtime& r) : r_(r) {}
    bool Charge(int64_t steps) override { return r_.vm_->Charge(steps); }
    bool Hold(int64_t bytes) override { return r_.vm_->Hold(bytes); }
    void Keep(int64_t bytes) override { r_.vm_->Keep(bytes); }
    void Free(int64_t bytes) override { r_.vm_->Free(bytes); }

   private:
    Runtime& r_;
  };

  dm::DataModel& dm_;
  VmBudget workBudget_{*this};
  const clock::Monotonic* clockSource_;
  std::unique_ptr<luau::VM> vm_;
  double clock_ = 0;
  bool building_ = true;
  std::optional<luau::Table> base_, instMeta_, sigMeta_, connMeta_;
  luau::UserDataClass instClass_;
  std::optional<luau::Table> handles_;  // instance id to its script value, weak values
  std::optional<luau::Function> disconnect_;
  std::map<std::string, std::map<std::string, luau::Function, std::less<>>, std::less<>> methods_;
  std::unordered_map<const dm::Class*, ClassMembers> members_;
  // The table used last, as loops read one class many times; cleared with members_.
  const dm::Class* lastClass_ = nullptr;
  ClassMembers* lastMembers_ = nullptr;
  std::map<std::string, luau::Value, std::less<>> enumUD_;
  std::vector<std::pair<std::string, luau::Value>> extraGlobals_;
  std::vector<std::function<void(double)>> frameSteps_;
  std::unique_ptr<Scheduler> sched_;
  std::unique_ptr<Modules> modules_;
  std::unique_ptr<Tagging> tags_;
  std::unique_ptr<CoreGui> coreGui_;
  std::unique_ptr<GuiState> gui_;
  std::unique_ptr<Tweening> tweens_;
  std::unique_ptr<Actions> actions_;
  std::unique_ptr<DataMethods> data_;
  std::vector<dm::InstanceRef> played_;
  std::optional<luau::Table> credits_;  // thread -> package alias, weak keys
  bool closed_ = false;
  // Marks the script handles this runtime left on instances and signals.
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
  // Signals given a script object: the object holds its signal, so Close breaks that cycle.
  std::vector<std::weak_ptr<dm::Signal>> signalObjects_;
  size_t pruneSignalsAt_ = 256;
};

}  // namespace tarvik::script
