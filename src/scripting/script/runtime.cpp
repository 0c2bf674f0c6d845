/*
 * Builds one engine around one data model and runs script code in it under a budget of steps and
 * time. Construction has a fixed order: the engine, the helper objects, metatables, types and
 * methods, the setup callbacks, and then the base environment, which is frozen. Run, Step and
 * Require enter script code through Within, so work started inside a running budget shares it.
 * Close drops engine values held by host objects before it closes the engine, and may be called
 * more than once.
 */
#include "scripting/script/runtime.h"

#include <cmath>
#include <stdexcept>

#include "foundation/text/floats.h"
#include "scripting/dm/enums.h"
#include "scripting/script/actions.h"
#include "scripting/script/method_sets.h"
#include "scripting/script/modules.h"
#include "scripting/script/objects.h"
#include "scripting/script/scheduler.h"

namespace tarvik::script {
namespace {

// Ends the budget on every way out of Within, a fault that unwinds included.
class BudgetScope {
 public:
  BudgetScope(luau::VM& vm, int64_t& overruns) : vm_(vm), overruns_(overruns) {}
  ~BudgetScope() {
    // The work may have closed the runtime. Close keeps the VM object, so the reference still
    // holds, but there is no budget left to end.
    if (vm_.Closed()) return;
    if (vm_.EndBudget() != luau::BudgetEnd::None) ++overruns_;
  }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  luau::VM& vm_;
  int64_t& overruns_;
};

// buildBase copies these from the engine. A name missing here, such as getfenv, reads as nil in
// scripts unless buildBase sets it itself.
constexpr std::string_view kEngineGlobals[] = {
    "assert",       "error",        "ipairs",   "next",   "pairs",    "pcall",  "select", "tonumber",
    "tostring",     "type",         "unpack",   "xpcall", "rawequal", "rawget", "rawset", "rawlen",
    "setmetatable", "getmetatable", "newproxy", "gcinfo", "_VERSION", "table",  "string", "math",
    "bit32",        "utf8",         "buffer",   "vector", "coroutine"};

constexpr std::string_view kStartServices[] = {
    "Players",         "ReplicatedStorage", "RunService", "UserInputService", "ContextActionService",
    "TextChatService", "TweenService",      "StarterGui"};

}  // namespace

void RaiseFailure(luau::State& s, const Error& failure) {
  if (failure.Is(dm::kOutOfMemory)) s.Raise(std::string(luau::kNotEnoughMemory));
  if (failure.Is(dm::kOutOfBudget)) s.RaiseBudgetEnd();
  s.RaiseError("{}", failure.Text());
}

Runtime::Runtime(dm::DataModel& model, const RuntimeOptions& options)
    : dm_(model), clockSource_(options.Clock) {
  if (!clockSource_) throw std::logic_error("script: a runtime needs a clock");
  luau::VmOptions vmOptions;
  vmOptions.Clock = clockSource_;
  vmOptions.Coroutines = true;
  vmOptions.Statistics = options.Statistics;
  vmOptions.CollectGoal = options.CollectGoal;
  vmOptions.CollectStepMul = options.CollectStepMul;
  vm_ = std::make_unique<luau::VM>(std::move(vmOptions));
  sched_ = std::make_unique<Scheduler>(*this);
  modules_ = std::make_unique<Modules>(*this);
  tags_ = std::make_unique<Tagging>();
  coreGui_ = std::make_unique<CoreGui>(*this);
  gui_ = std::make_unique<GuiState>(*this, options.Measurer);
  tweens_ = std::make_unique<Tweening>();
  data_ = std::make_unique<DataMethods>();
  actions_ = std::make_unique<Actions>(*this);
  gui_->Gui().SetActions(actions_.get());
  // workBudget_ forwards to vm_, so the model may see it only once the engine exists.
  dm_.HostBudget = &workBudget_;
  makeObjectMetas();
  defineTypes();
  defineMethods();
  // Runs after the built-in methods, so a Def here replaces a built-in of the same class and name,
  // and before building_ ends, so AddGlobal still accepts.
  for (const auto& setup : options.Setup) setup(*this);
  // Taken after the callbacks, so the names of their methods are included.
  vm_->SetAtoms(memberNames());
  buildBase();
  building_ = false;
  for (std::string_view service : kStartServices) dm_.MustService(service);
}

Runtime::~Runtime() { Close(); }

void Runtime::Close() {
  if (closed_) return;
  closed_ = true;
  // Entries and caches hold engine values: let them go while the engine can take them back.
  sched_->Clear();
  modules_->Clear();
  tags_->Close();
  tweens_->Close();
  actions_->UnbindAll();
  played_.clear();
  credits_.reset();
  // Another runtime may have put its own budget on the same model since; that one stays.
  if (dm_.HostBudget == &workBudget_) dm_.HostBudget = nullptr;
  methods_.clear();
  forgetMembers();
  enumUD_.clear();
  extraGlobals_.clear();
  frameSteps_.clear();
  for (const auto& weak : signalObjects_) {
    if (auto signal = weak.lock()) {
      // A later runtime may have replaced the handle with its own. The token tells whose it is,
      // and only this runtime's handle is dropped.
      auto* keeper = dynamic_cast<HandleKeeper*>(signal->ScriptHandle.get());
      if (keeper && keeper->Owner.lock() == token_) signal->ScriptHandle.reset();
    }
  }
  signalObjects_.clear();
  vm_->Close();
}

void Runtime::Within(const std::function<void()>& work) {
  // A handler fired by a script runs inside that script's budget: it gets no fresh steps, and only
  // the outer scope counts an overrun.
  if (vm_->Budgeting()) {
    work();
    return;
  }
  std::optional<clock::Nanos> deadline;
  if (Call > 0) deadline = clockSource_->Now() + Call;
  vm_->SetBudget(Steps > 0 ? Steps : 0, deadline);
  BudgetScope scope(*vm_, Overruns);
  work();
}

Result<void> Runtime::Allowed(luau::State& s, std::string_view permission, std::string_view detail) {
  if (!Guard) return {};
  return Guard(s, permission, detail);
}

luau::Table Runtime::Env() {
  luau::Table env = vm_->NewTable();
  luau::Table meta = vm_->NewTable();
  meta.RawSetString("__index", *base_);
  // Scripts can reach this table through getmetatable, so it is frozen to keep __index on the
  // base. A write such as game = 5 lands in env and hides the base value for this script alone.
  meta.SetReadOnly(true);
  vm_->SetMetatable(env, meta);
  env.RawSetString("_G", env);
  env.SetSafeEnv(true);
  return env;
}

Result<void> Runtime::Run(std::string_view source, std::string_view chunk) {
  TRY(const luau::Function fn, vm_->Load(source, chunk, Env()));
  Result<void> result;
  Within([&] {
    luau::Thread thread = vm_->NewThread(fn);
    auto resumed = thread.Resume();
    // A thread that yields, for example in task.wait, is no failure: Run returns success while the
    // script still waits.
    if (resumed.Status == luau::ResumeStatus::Failed && resumed.Failure) {
      result = Fail(*resumed.Failure);
    }
  });
  return result;
}

void Runtime::defineMethods() {
  DefineInstanceMethods(*this);
  DefineServiceMethods(*this);
  tags_->Define(*this);
  coreGui_->Define();
  gui_->Define();
  tweens_->Define(*this);
  data_->Define(*this);
}

void Runtime::AddGlobal(std::string_view name, const luau::Value& value) {
  if (!building_) throw std::logic_error("script: globals are added during setup only");
  extraGlobals_.emplace_back(std::string(name), value);
}

void Runtime::Def(std::string_view className, MethodSet methods) {
  forgetMembers();  // resolved against the old methods
  auto& table = methods_[std::string(className)];
  for (auto& [name, method] : methods) {
    std::string full = fmt::format("{}:{}", className, name);
    // Replaces a method of the same class and name. The wrapper checks argument 1 first because
    // the permission depends on that instance's class.
    table.insert_or_assign(
        name, vm_->NewNamedFunction(std::move(full), [this, m = std::move(method)](luau::State& s) {
          dm::InstanceRef self = CheckInstance(s, 1);
          PermitUse(s, self->GetClass());
          return m(s, self);
        }));
  }
}

std::string Runtime::Describe(const luau::Value& value) {
  dm::Value host = FromLua(value);
  return std::visit(
      [&](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // Only the matching branch is compiled for each type, so the last one needs String() just
        // from types not named before it.
        if constexpr (std::is_same_v<T, dm::Nothing>)
          return "nil";
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, double>)
          return text::FormatLuau(v);
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, dm::InstanceRef>)
          return v ? v->Name() : "nil";
        else if constexpr (std::is_same_v<T, dm::ForeignRef> || std::is_same_v<T, dm::TweenInfo>)
          return value.String();
        else
          return v.String();
      },
      host);
}

void Runtime::buildBase() {
  luau::VM& vm = *vm_;
  luau::Table base = vm.NewTable();
  luau::Table engine = vm.Globals();
  for (std::string_view name : kEngineGlobals) {
    luau::Value v = engine.RawGetString(name);
    if (!v.IsNil()) base.RawSetString(name, v);
  }
  base.RawSetString("typeof", vm.NewNamedFunction("typeof", [this](luau::State& s) {
    return s.Return(TypeName(s.CheckAny(1)));
  }));
  for (std::string_view kind : {"print", "warn"}) {
    base.RawSetString(kind, vm.NewNamedFunction(std::string(kind), [this, kind](luau::State& s) {
      // The finished line is charged one step per 64 bytes, rounded down: 130 bytes cost 2 steps,
      // 63 cost none.
      std::string line;
      const int n = s.GetTop();
      for (int i = 1; i <= n; ++i) {
        if (i > 1) line += ' ';
        luau::Value v = s.Get(i);
        if (const auto* str = v.If<std::string>())
          line += *str;
        else
          line += Describe(v);
      }
      (void)vm_->Charge(static_cast<int64_t>(line.size()) / kBytesPerStep);
      Print(kind, line);
      return 0;
    }));
  }
  // One function serves tick, time, elapsedTime and os.clock, so they agree on the simulated
  // clock.
  luau::Function clockFn = vm.NewNamedFunction("clock", [this](luau::State& s) { return s.Return(clock_); });
  for (std::string_view name : {"tick", "time", "elapsedTime"}) base.RawSetString(name, clockFn);
  luau::Table os = vm.NewTable();
  os.RawSetString("clock", clockFn);
  os.RawSetString(
      "time", vm.NewNamedFunction("time", [this](luau::State& s) { return s.Return(std::floor(clock_)); }));
  // Freezing the base does not reach the tables inside it, so each library table that scripts
  // share is frozen by itself.
  os.SetReadOnly(true);
  base.RawSetString("os", os);

  luau::Table debug = vm.NewTable();
  debug.RawSetString("traceback", vm.NewNamedFunction("traceback", [](luau::State& s) {
    // Only the message comes back: scripts get no view of the stack.
    if (s.TypeAt(1) == luau::Type::String || s.TypeAt(1) == luau::Type::Number)
      return s.Return(s.CheckString(1));
    // None sorts below Nil, so this covers a missing argument as well as an explicit nil.
    if (s.TypeAt(1) <= luau::Type::Nil) return s.Return("");
    return s.Return(s.Get(1));
  }));
  if (auto engineDebug = engine.RawGetString("debug").If<luau::Table>()) {
    debug.RawSetString("info", engineDebug->RawGetString("info"));
  }
  luau::Function nothing = vm.NewNamedFunction("profilebegin", [](luau::State&) { return 0; });
  debug.RawSetString("profilebegin", nothing);
  debug.RawSetString("profileend", nothing);
  debug.SetReadOnly(true);
  base.RawSetString("debug", debug);

  luau::Value game = Handle(dm_.Root());
  base.RawSetString("game", game);
  base.RawSetString("Game", game);
  luau::Value workspace = Handle(dm_.MustService("Workspace"));
  base.RawSetString("workspace", workspace);
  base.RawSetString("Workspace", workspace);
  for (std::string_view name : {"UDim", "UDim2", "Vector2", "Color3", "Rect", "TweenInfo", "Instance"}) {
    base.RawSetString(name, typeConstructors(name));
  }
  base.RawSetString("Enum", enumTree());
  base.RawSetString("task", sched_->TaskLibrary(vm));
  sched_->AddGlobals(*this);
  // Setup globals replace built-in ones of the same name, except require, which is set after them.
  for (auto& [name, value] : extraGlobals_) base.RawSetString(name, value);
  base.RawSetString("require", modules_->RequireFunction(vm));
  base.SetReadOnly(true);
  // Env reads base_, so no script environment can be made before this point.
  base_ = base;
}

void Runtime::Step(double dt) {
  // The whole frame shares one budget. The clock moves first: after steps of 0.25 and 1, Stepped
  // gets 1.25 and 1, and the frame steps get 1.25.
  Within([&] {
    clock_ += dt;
    dm::InstanceRef run = dm_.MustService("RunService");
    auto fire = [&](std::string_view event, std::vector<dm::Value> args) { run->FireIf(event, args); };
    fire("Stepped", {clock_, dt});
    fire("PreRender", {dt});
    fire("RenderStepped", {dt});
    sched_->Run();
    // A step must not call AddFrameStep, as that can move the vector being walked.
    for (auto& step : frameSteps_) step(clock_);
    fire("Heartbeat", {dt});
    fire("PostSimulation", {dt});
    sched_->Flush();
  });
}

size_t Runtime::Waiting() const { return sched_->Waiting(); }
void Runtime::Mount(std::string alias, std::shared_ptr<const files::Tree> tree) {
  modules_->Mount(std::move(alias), std::move(tree));
}
Result<void> Runtime::Start(std::string_view canonical) { return modules_->Start(canonical); }

Result<luau::Value> Runtime::Require(std::string_view name) {
  // Stands only until the work below sets a result. Loading is inside Within because it runs the
  // module's code.
  Result<luau::Value> result = Fail("require: not run");
  Within([&] {
    auto canonical = modules_->Resolve(name, "");
    if (!canonical) {
      result = Fail(canonical.error());
      return;
    }
    result = modules_->Load(*vm_, *canonical);
  });
  return result;
}

}  // namespace tarvik::script
