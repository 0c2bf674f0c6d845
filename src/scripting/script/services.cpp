// DataModel's methods: the service lookups, which ask the permission hook for every name
// before looking it up, so a refused name learns nothing about which services exist.
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {

void DefineServiceMethods(Runtime& r) {
  r.Def("DataModel", {{"GetService",
                       [&r](luau::State& s, const dm::InstanceRef&) {
                         const std::string name = s.CheckString(2);
                         r.Permit(s, "service", name);
                         auto service = r.DM().Service(name);
                         if (!service) s.RaiseError("{}", service.error().Text());
                         return s.Return(r.Handle(*service));
                       }},
                      {"FindService",
                       [&r](luau::State& s, const dm::InstanceRef&) {
                         const std::string name = s.CheckString(2);
                         r.Permit(s, "service", name);
                         return s.Return(r.Handle(r.DM().FindService(name)));
                       }},
                      {"IsLoaded", [](luau::State& s, const dm::InstanceRef&) { return s.Return(true); }}});
}

}  // namespace tarvik::script
