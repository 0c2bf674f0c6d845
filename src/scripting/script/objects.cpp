/*
 * Carries values between the data model and Luau. Plain values and small structs are copied both
 * ways as numbers, text and tagged datums, while instances, signals and connections become
 * userdata boxes that hold a reference. makeObjectMetas has to run before the first handle is
 * made, since the handle methods use the tables and metatables it stores. A signal's Connect, Once
 * and Wait join the two directions: when it fires, the arguments go through ToLua and the
 * scheduler runs or resumes the script's thread.
 */
#include "scripting/script/objects.h"

#include <array>

#include "foundation/text/floats.h"
#include "foundation/text/quote.h"
#include "scripting/dm/coerce.h"
#include "scripting/script/runtime.h"
#include "scripting/script/scheduler.h"

namespace tarvik::script {
namespace {

// Indexed by tag minus kUDimTag, so the order must follow the tags from kUDimTag to kTweenInfoTag.
constexpr std::array<std::string_view, 7> kDatumNames = {"UDim", "UDim2",    "Vector2",  "Color3",
                                                         "Rect", "EnumItem", "TweenInfo"};

// Null when the value is not userdata or holds another kind of box. The pointer leads into the
// userdata, so v must stay alive while it is used.
template <class Box>
const Box* boxAt(const luau::Value& v) {
  if (const auto* u = v.If<luau::UserData>()) return u->As<Box>();
  return nullptr;
}

// Components that a type does not use are 0.
luau::Datum datum(int tag, double a, double b = 0, double c = 0, double d = 0) { return {tag, {a, b, c, d}}; }

}  // namespace

std::string_view DatumTypeName(int tag) {
  // An unknown tag gives an empty name, which TypeName turns into "userdata".
  if (tag < kUDimTag || tag > kTweenInfoTag) return {};
  return kDatumNames[static_cast<size_t>(tag - kUDimTag)];
}

// The inverse of FromLua: the order of a datum's components here must match the order read there,
// as in UDim2's X scale, X offset, Y scale, Y offset.
luau::Value Runtime::ToLua(const dm::Value& value) {
  return std::visit(
      [&](const auto& v) -> luau::Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, dm::Nothing>)
          return {};
        else if constexpr (std::is_same_v<T, std::string>) {
          chargeText(v);
          return luau::Value(v);
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>)
          return luau::Value(v);
        else if constexpr (std::is_same_v<T, dm::UDim>)
          return datum(kUDimTag, v.Scale, v.Offset);
        else if constexpr (std::is_same_v<T, dm::UDim2>)
          return datum(kUDim2Tag, v.X.Scale, v.X.Offset, v.Y.Scale, v.Y.Offset);
        else if constexpr (std::is_same_v<T, dm::Vector2>)
          return datum(kVector2Tag, v.X, v.Y);
        else if constexpr (std::is_same_v<T, dm::Color3>)
          return datum(kColor3Tag, v.R, v.G, v.B);
        else if constexpr (std::is_same_v<T, dm::Rect>)
          return datum(kRectTag, v.Min.X, v.Min.Y, v.Max.X, v.Max.Y);
        else if constexpr (std::is_same_v<T, dm::EnumItem>)
          return datum(kEnumItemTag, v.Type() ? v.Type()->Number : 0, v.Value());
        else if constexpr (std::is_same_v<T, dm::TweenInfo>)
          return datum(kTweenInfoTag, v.Time, v.Style, v.Direction, v.Delay);
        else if constexpr (std::is_same_v<T, dm::InstanceRef>)
          return v ? Handle(v) : luau::Value();
        else {
          // A script value that the data model merely carried comes back as the value it was. Any
          // other foreign value has no Lua form, which is an error in the host and not in the
          // script.
          if (const auto* held = dynamic_cast<const ScriptValue*>(v.get())) return held->Get();
          throw std::logic_error(fmt::format("dm: no Lua value for {}", v ? v->TypeName() : "null"));
        }
      },
      value);
}

dm::Value Runtime::FromLua(const luau::Value& value) {
  switch (value.GetType()) {
    case luau::Type::Nil:
    case luau::Type::None:
      return dm::Nothing{};
    case luau::Type::Boolean:
      return *value.If<bool>();
    case luau::Type::Number:
      return *value.If<double>();
    case luau::Type::String:
      chargeText(*value.If<std::string>());
      return *value.If<std::string>();
    default:
      break;
  }
  if (const auto* d = value.If<luau::Datum>()) {
    const auto& n = d->V;
    switch (d->Tag) {
      case kUDimTag:
        return dm::UDim{n[0], n[1]};
      case kUDim2Tag:
        return dm::UDim2{{n[0], n[1]}, {n[2], n[3]}};
      case kVector2Tag:
        return dm::Vector2{n[0], n[1]};
      case kColor3Tag:
        return dm::Color3{n[0], n[1], n[2]};
      case kRectTag:
        return dm::Rect{{n[0], n[1]}, {n[2], n[3]}};
      case kEnumItemTag:
        // An enum item travels as two numbers, its type's and its own, and is looked up again
        // here. When either is unknown the value falls through and is wrapped like any other
        // foreign one.
        if (const dm::EnumType* type = dm::EnumByNumber(static_cast<int>(n[0]))) {
          if (auto item = dm::ItemAt(*type, static_cast<int64_t>(n[1]))) return *item;
        }
        break;
      case kTweenInfoTag:
        return dm::TweenInfo{n[0], n[1], n[2], n[3]};
      default:
        break;
    }
  }
  if (const auto* box = boxAt<InstanceBox>(value)) return box->I;
  // Tables, functions, signals and the rest pass through the data model wrapped, along with their
  // type name, and ToLua unwraps them.
  return dm::ForeignRef(std::make_shared<ScriptValue>(value, TypeName(value)));
}

// Charges one step for each whole kBytesPerStep bytes, so shorter text costs nothing and the
// remainder is dropped.
void Runtime::chargeText(std::string_view text) {
  // Past its end the budget stops the script at its next safepoint.
  if (text.size() >= static_cast<size_t>(kBytesPerStep))
    (void)vm_->Charge(static_cast<int64_t>(text.size()) / kBytesPerStep);
}

// The boxes are tried first, because the engine's own name for all of them would be plain
// userdata.
std::string Runtime::TypeName(const luau::Value& value) {
  if (boxAt<ConnectionBox>(value)) return "RBXScriptConnection";
  if (boxAt<InstanceBox>(value)) return "Instance";
  if (boxAt<SignalBox>(value)) return "RBXScriptSignal";
  if (const auto* d = value.If<luau::Datum>()) {
    std::string_view name = DatumTypeName(d->Tag);
    return std::string(name.empty() ? "userdata" : name);
  }
  return std::string(luau::TypeName(value.GetType()));
}

// A value that does not fit the property comes back as an error from Coerce; nothing is raised
// here.
Result<dm::Value> Runtime::PropValue(const dm::Prop& prop, const luau::Value& value) {
  // Text properties write numbers in the host's number text ("1e+15", "1000000", "inf"),
  // unlike names, which take the engine's ("1000000000000000").
  if (prop.Kind == dm::Kind::Text || prop.Kind == dm::Kind::Content) {
    if (const double* n = value.If<double>()) return dm::Value(text::FormatLuau(*n));
  }
  // The common case, without the general conversion's copies.
  if (prop.Kind == dm::Kind::Number) {
    if (const double* n = value.If<double>()) return dm::Value(*n);
  }
  return dm::Coerce(prop, FromLua(value));
}

luau::Value Runtime::Handle(const dm::InstanceRef& instance) {
  if (!instance) return {};
  // One script value per instance while scripts hold it: the weak table finds it, and once no
  // script holds it the collector frees it and lets go of the instance. An instance made for one
  // event (an input object, a tween) would otherwise live as long as the data model.
  const luau::Value key(static_cast<double>(instance->Id()));
  // An entry whose userdata was collected reads as nil, and a new one takes its place. While a
  // script holds the old one the same value is returned, so instances compare equal and work as
  // table keys.
  luau::Value known = handles_->RawGet(key);
  if (known.GetType() == luau::Type::UserData) return known;
  luau::UserData u = vm_->NewUserData(InstanceBox{instance}, instClass_);
  handles_->RawSet(key, u);
  return u;
}

luau::Value Runtime::SignalHandle(const dm::SignalRef& signal) {
  if (!signal) return {};
  auto* keeper = dynamic_cast<HandleKeeper*>(signal->ScriptHandle.get());
  // The handle is kept on the signal itself, and a signal may carry one made by another runtime.
  // The token tells them apart, so a value of one VM is not handed to another.
  if (keeper && keeper->Owner.lock() == token_) {
    if (auto u = keeper->Get()) return *u;
  }
  luau::UserData u = vm_->NewUserData(SignalBox{signal});
  vm_->SetMetatable(u, *sigMeta_);
  signal->SetScriptHandle(std::make_unique<HandleKeeper>(token_, u));
  // The list holds weak references, and clearing out the dead ones only when it reaches a limit
  // keeps the cost per signal small. The limit is then twice what is left: 300 live signals put
  // the next sweep at 600, and 256 is the least.
  if (signalObjects_.size() >= pruneSignalsAt_) {
    std::erase_if(signalObjects_, [](const auto& weak) { return weak.expired(); });
    pruneSignalsAt_ = std::max<size_t>(256, signalObjects_.size() * 2);
  }
  signalObjects_.push_back(signal);
  return u;
}

// Makes a new userdata at each call, unlike the other two handles; Connect and Once call it a
// single time for each connection.
luau::Value Runtime::ConnectionHandle(const dm::ConnectionRef& connection) {
  luau::UserData u = vm_->NewUserData(ConnectionBox{connection});
  vm_->SetMetatable(u, *connMeta_);
  return u;
}

// Returns a reference of its own, so the instance outlives the stack slot it was read from.
// ArgError does not return.
dm::InstanceRef Runtime::CheckInstance(luau::State& s, int n) {
  const luau::Value v = s.Get(n);
  if (const auto* box = boxAt<InstanceBox>(v)) return box->I;
  s.ArgError(n, "Instance expected");
}

// A missing argument and nil both give null; anything else must be an instance.
dm::InstanceRef Runtime::OptInstance(luau::State& s, int n) {
  if (s.TypeAt(n) <= luau::Type::Nil) return nullptr;
  return CheckInstance(s, n);
}

dm::SignalRef Runtime::CheckSignal(luau::State& s, int n) {
  const luau::Value v = s.Get(n);
  if (const auto* box = boxAt<SignalBox>(v)) return box->S;
  s.ArgError(n, "RBXScriptSignal expected");
}

// The caller owns held and must keep it until the handler has run, since the holds end with it.
// Only text is counted; numbers and datums add nothing.
std::vector<luau::Value> Runtime::handlerArgs(std::span<const dm::Value> args, luau::Holding& held) {
  std::vector<luau::Value> values;
  values.reserve(args.size());
  for (const auto& a : args) {
    values.push_back(ToLua(a));
    // A handler may fire again before this one returns: every level's copies are held. A hold
    // is refused only while scripts run, that is inside a host call, whose boundary takes this.
    const auto* text = values.back().If<std::string>();
    if (text && !held.Hold(static_cast<int64_t>(text->size())))
      throw Error(dm::kOutOfMemory, std::string(luau::kNotEnoughMemory));
  }
  return values;
}

luau::Function Runtime::connectFunction(bool once) {
  return vm_->NewNamedFunction(once ? "Once" : "Connect", [this, once](luau::State& s) {
    dm::SignalRef signal = CheckSignal(s, 1);
    // A signal tied to a class is subject to that class's permission, checked before the handler
    // argument is looked at.
    if (signal->OwnerClass) PermitUse(s, *signal->OwnerClass);
    luau::Function fn = s.CheckFunction(2);
    // The handler captures fn and so keeps the script's function alive for as long as the
    // connection keeps the handler.
    auto handler = [this, fn](std::span<const dm::Value> args) {
      // Declared outside Within, so the copies stay counted until Spawn has returned.
      luau::Holding held(*vm_);
      const std::vector<luau::Value> values = handlerArgs(args, held);
      Within([&] { sched_->Spawn(fn, values); });
    };
    dm::ConnectionRef c = once ? signal->Once(handler) : signal->Connect(handler);
    return s.Return(ConnectionHandle(c));
  });
}

void Runtime::makeObjectMetas() {
  luau::VM& vm = *vm_;
  luau::Table handles = vm.NewTable();
  luau::Table weak = vm.NewTable();
  // Only the values are weak: the keys are numbers, and an entry goes once its userdata is
  // collected.
  weak.RawSetString("__mode", "v");
  vm.SetMetatable(handles, weak);
  handles_ = handles;
  luau::Table inst = vm.NewTable();
  inst.RawSetString("__type", "Instance");
  inst.RawSetString("__tostring", vm.NewNamedFunction("Instance.__tostring", [this](luau::State& s) {
    return s.Return(CheckInstance(s, 1)->Name());
  }));
  instMeta_ = inst;
  // Reads and writes on an instance go to instanceIndex and instanceNewIndex through the class,
  // with the key already taken out as text.
  instClass_ = vm.NewUserDataClass(
      inst, {.TypeName = "Instance",
             .Index = [this](luau::State& s, std::any& payload, std::string_view key,
                             int atom) { return instanceIndex(s, payload, key, atom); },
             .NewIndex = [this](luau::State& s, std::any& payload, std::string_view key,
                                int atom) { return instanceNewIndex(s, payload, key, atom); }});

  luau::Table sigMethods = vm.NewTable();
  sigMethods.RawSetString("Connect", connectFunction(false));
  sigMethods.RawSetString("Once", connectFunction(true));
  sigMethods.RawSetString("Wait", vm.NewNamedFunction("Wait", [this](luau::State& s) {
    dm::SignalRef signal = CheckSignal(s, 1);
    if (signal->OwnerClass) PermitUse(s, *signal->OwnerClass);
    auto running = s.Running();
    // Checked before connecting, so a refused Wait leaves no handler on the signal.
    if (!running || !s.IsYieldable()) s.RaiseError("Wait may only be called from a thread that can yield");
    // The thread is captured so that it stays alive while it waits. Once makes sure that a later
    // firing does not resume it again, and the signal's arguments become what Wait returns.
    signal->Once([this, th = *running](std::span<const dm::Value> args) mutable {
      luau::Holding held(*vm_);
      const std::vector<luau::Value> values = handlerArgs(args, held);
      Within([&] { sched_->Resume(th, values); });
    });
    return s.Yield();
  }));
  // One method table serves the signals of the whole runtime, so a script that could write to it
  // would change Connect for the others.
  sigMethods.SetReadOnly(true);
  luau::Table sig = vm.NewTable();
  sig.RawSetString("__type", "RBXScriptSignal");
  sig.RawSetString("__index", sigMethods);
  sig.RawSetString("__tostring", vm.NewNamedFunction("Signal.__tostring",
                                                     [](luau::State& s) { return s.Return("Signal"); }));
  sig.SetReadOnly(true);
  sigMeta_ = sig;

  auto checkConnection = [](luau::State& s) -> dm::ConnectionRef {
    const luau::Value v = s.Get(1);
    if (const auto* box = boxAt<ConnectionBox>(v)) return box->C;
    s.ArgError(1, "RBXScriptConnection expected");
  };
  // Made once and kept, so reading Disconnect gives the same function each time and creates no
  // closure.
  disconnect_ = vm.NewNamedFunction("Disconnect", [checkConnection](luau::State& s) {
    checkConnection(s)->Disconnect();
    return 0;
  });
  luau::Table conn = vm.NewTable();
  conn.RawSetString("__type", "RBXScriptConnection");
  conn.RawSetString(
      "__index", vm.NewNamedFunction("RBXScriptConnection.__index", [this, checkConnection](luau::State& s) {
        dm::ConnectionRef c = checkConnection(s);
        const std::string_view key = s.CheckStringView(2);
        if (key == "Connected") return s.Return(c->Connected());
        if (key == "Disconnect") return s.Return(*disconnect_);
        return s.Return(nullptr);
      }));
  conn.SetReadOnly(true);
  connMeta_ = conn;
}

}  // namespace tarvik::script
