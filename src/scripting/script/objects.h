// What the runtime keeps inside the engine's userdata and on the host objects: the payloads of
// instance handles, signal and connection objects, and script values held by the tree.
#pragma once

#include <memory>
#include <string>

#include "scripting/dm/instance.h"
#include "scripting/dm/signal.h"
#include "scripting/dm/value.h"
#include "scripting/luau/value.h"

namespace tarvik::script {

struct InstanceBox {
  dm::InstanceRef I;
};
struct SignalBox {
  dm::SignalRef S;
};
struct ConnectionBox {
  dm::ConnectionRef C;
};

// The one script object of a signal, kept on it so that every conversion gives the same script
// value. The handle owns its signal, so this makes a cycle: the signals of a destroyed instance
// give it up (Weaken), and the runtime breaks the others when it closes. (Instances are found
// through a weak table instead.)
struct HandleKeeper final : dm::Handle {
  HandleKeeper(std::weak_ptr<const int> owner, luau::UserData u)
      : Owner(std::move(owner)), Strong(u), Weak(u) {}
  // The script object while it lives; always while its host object is not destroyed.
  std::optional<luau::UserData> Get() const { return Strong ? Strong : Weak.Lock(); }
  void Weaken() override { Strong.reset(); }
  // The token of the runtime that made it: a handle of an earlier runtime is replaced.
  std::weak_ptr<const int> Owner;
  std::optional<luau::UserData> Strong;
  luau::WeakUserData Weak;
};

// A script value the tree holds (an attribute, a signal argument): converts back to itself.
class ScriptValue final : public dm::Foreign {
 public:
  ScriptValue(luau::Value value, std::string typeName)
      : value_(std::move(value)), type_(std::move(typeName)) {}
  std::string_view TypeName() const override { return type_; }
  const luau::Value& Get() const { return value_; }

 private:
  luau::Value value_;
  std::string type_;
};

// Datum tags of the value types.
inline constexpr int kUDimTag = 16, kUDim2Tag = 17, kVector2Tag = 18, kColor3Tag = 19, kRectTag = 20,
                     kEnumItemTag = 21, kTweenInfoTag = 22;
// "UDim" ... "TweenInfo" for tags 16 to 22, else "".
std::string_view DatumTypeName(int tag);

}  // namespace tarvik::script
