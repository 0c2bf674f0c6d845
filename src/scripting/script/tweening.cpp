// TweenService and Tween: tweens are made from a target, a TweenInfo and a table of goals, and
// every played tween moves once a frame on the runtime's clock.
#include "scripting/script/method_sets.h"
#include "scripting/script/objects.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {

void Tweening::Define(Runtime& r) {
  using dm::InstanceRef;
  using luau::State;
  dm::Tweens& tweens = tweens_;
  r.Def("TweenService", {{"Create", [&r](State& s, const InstanceRef&) {
                            InstanceRef target = r.CheckInstance(s, 2);
                            const luau::Datum d = s.CheckDatum(3, kTweenInfoTag, "TweenInfo");
                            const dm::TweenInfo info{d.V[0], d.V[1], d.V[2], d.V[3]};
                            const luau::Table goalTable = s.CheckTable(4);
                            std::vector<dm::Goal> goals;
                            goalTable.ForEach([&](const luau::Value& key, const luau::Value& value) {
                              const auto* name = key.If<std::string>();
                              goals.push_back({name ? *name : r.Describe(key), r.FromLua(value)});
                            });
                            auto tween = dm::Tweens::Create(r.DM(), target, info, goals);
                            if (!tween) s.RaiseError("TweenService:Create: {}", tween.error().Text());
                            return s.Return(r.Handle(*tween));
                          }}});
  auto control = [&r, &tweens](void (dm::Tweens::*op)(dm::Instance&, double)) {
    return [&r, &tweens, op](State&, const InstanceRef& self) {
      (tweens.*op)(*self, r.Clock());
      return 0;
    };
  };
  r.Def("Tween", {{"Play", control(&dm::Tweens::Play)},
                  {"Cancel", control(&dm::Tweens::Cancel)},
                  {"Pause", control(&dm::Tweens::Pause)}});
  r.AddFrameStep([&tweens](double clock) { tweens.Step(clock); });
}

}  // namespace tarvik::script
