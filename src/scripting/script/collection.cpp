// Tags as scripts reach them: Instance's tag methods act on the instance itself, the collection
// service's on the instance it is given. Only these fire the tag signals.
#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

int returnTags(luau::State& s, const dm::Instance& instance) {
  return ReturnStrings(s, dm::Tags::Of(instance));
}

// A tag's signal, which the memory ceiling may refuse to make.
dm::SignalRef kept(luau::State& s, dm::SignalRef signal) {
  if (!signal) s.Raise(std::string(luau::kNotEnoughMemory));
  return signal;
}

}  // namespace

void Tagging::Define(Runtime& r) {
  using dm::InstanceRef;
  using luau::State;
  dm::Tags& tags = tags_;
  tags.Memory = &r.WorkBudget();
  r.Def("Instance",
        {{"AddTag",
          [&tags](State& s, const InstanceRef& self) {
            if (auto added = tags.Add(*self, s.CheckString(2)); !added) RaiseFailure(s, added.error());
            return 0;
          }},
         {"RemoveTag",
          [&tags](State& s, const InstanceRef& self) {
            tags.Remove(*self, s.CheckStringView(2));
            return 0;
          }},
         {"HasTag",
          [](State& s, const InstanceRef& self) { return s.Return(self->HasTag(s.CheckStringView(2))); }},
         {"GetTags", [](State& s, const InstanceRef& self) { return returnTags(s, *self); }}});
  r.Def("CollectionService",
        {{"GetTagged",
          [&r](State& s, const InstanceRef&) {
            return ReturnInstances(s, r,
                                   dm::Tags::Tagged(*r.DM().Root(), s.CheckStringView(2), &r.WorkBudget()));
          }},
         {"AddTag",
          [&r, &tags](State& s, const InstanceRef&) {
            InstanceRef target = r.CheckInstance(s, 2);
            if (auto added = tags.Add(*target, s.CheckString(3)); !added) RaiseFailure(s, added.error());
            return 0;
          }},
         {"RemoveTag",
          [&r, &tags](State& s, const InstanceRef&) {
            InstanceRef target = r.CheckInstance(s, 2);
            tags.Remove(*target, s.CheckStringView(3));
            return 0;
          }},
         {"HasTag",
          [&r](State& s, const InstanceRef&) {
            InstanceRef target = r.CheckInstance(s, 2);
            return s.Return(target->HasTag(s.CheckStringView(3)));
          }},
         // Removal code asks the service for an instance's tags, not the instance itself.
         {"GetTags", [&r](State& s, const InstanceRef&) { return returnTags(s, *r.CheckInstance(s, 2)); }},
         {"GetInstanceAddedSignal",
          [&r, &tags](State& s, const InstanceRef&) {
            return s.Return(r.SignalHandle(kept(s, tags.AddedSignal(s.CheckStringView(2)))));
          }},
         {"GetInstanceRemovedSignal", [&r, &tags](State& s, const InstanceRef&) {
            return s.Return(r.SignalHandle(kept(s, tags.RemovedSignal(s.CheckStringView(2)))));
          }}});
}

}  // namespace tarvik::script
