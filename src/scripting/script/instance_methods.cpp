// The methods every instance has, and those of the classes that need no state of their own.
// Argument 1 is the instance the method was called on, whatever its class: a method taken from
// one instance and called with another runs on that other one.
#include <limits>
#include <set>
#include <stdexcept>

#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"
#include "scripting/script/scheduler.h"

namespace tarvik::script {
namespace {

using dm::InstanceRef;
using luau::State;

// A table size hint: the engine would refuse a size beyond an int.
int sizeHint(size_t n) { return static_cast<int>(std::min<size_t>(n, std::numeric_limits<int>::max())); }

// The walk starts at the parent, so an instance never counts as its own ancestor, and past the
// root it ends in null. Only the exact class name matches: an ancestor of a class derived from
// className is passed over, unlike in FindFirstAncestorWhichIsA.
InstanceRef ancestorOfClass(const InstanceRef& self, std::string_view className) {
  for (InstanceRef up = self->Parent(); up; up = up->Parent()) {
    if (up->ClassName() == className) return up;
  }
  return nullptr;
}

// Values an attribute may hold: nil, strings, numbers, booleans and the data types.
bool attributeValue(const dm::Value& value) {
  // This lists what is refused, not what is allowed, so a type newly added to dm::Value becomes a
  // permitted attribute value unless it is also named here.
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        return !std::is_same_v<T, dm::InstanceRef> && !std::is_same_v<T, dm::ForeignRef> &&
               !std::is_same_v<T, dm::TweenInfo>;
      },
      value);
}

// These lambdas, like those of the other sets, hold the runtime by reference, so the runtime has
// to outlive every method made here.
MethodSet searches(Runtime& r) {
  return {
      {"GetChildren",
       [&r](State& s, const InstanceRef& self) { return ReturnInstances(s, r, self->Children()); }},
      {"GetDescendants",
       [&r](State& s, const InstanceRef& self) {
         // The walk is handed the work budget, and ReturnInstances then charges again for each
         // entry of the list it builds.
         auto all = self->Descendants(&r.WorkBudget());
         return ReturnInstances(s, r, all);
       }},
      {"FindFirstChild",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.Handle(self->FindFirstChild(s.CheckStringView(2), s.OptBool(3, false))));
       }},
      {"FindFirstChildOfClass",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.Handle(self->FindFirstChildOfClass(s.CheckStringView(2), false)));
       }},
      {"FindFirstChildWhichIsA",
       [&r](State& s, const InstanceRef& self) {
         // The same search as FindFirstChildOfClass, with the flag turned on so that derived
         // classes match too.
         return s.Return(r.Handle(self->FindFirstChildOfClass(s.CheckStringView(2), true)));
       }},
      {"FindFirstAncestor",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.Handle(self->FindFirstAncestor(s.CheckStringView(2), false)));
       }},
      {"FindFirstAncestorOfClass",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.Handle(ancestorOfClass(self, s.CheckStringView(2))));
       }},
      {"FindFirstAncestorWhichIsA",
       [&r](State& s, const InstanceRef& self) {
         // With the flag on, the text is taken as a class to test against rather than as a name.
         // Neither setting matches a class exactly, which is why FindFirstAncestorOfClass has its
         // own walk.
         return s.Return(r.Handle(self->FindFirstAncestor(s.CheckStringView(2), true)));
       }},
      {"IsA", [](State& s, const InstanceRef& self) { return s.Return(self->IsA(s.CheckStringView(2))); }},
      {"IsDescendantOf",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(self->IsDescendantOf(r.CheckInstance(s, 2).get()));
       }},
      {"IsAncestorOf",
       [&r](State& s, const InstanceRef& self) {
         // The question is turned round: a:IsAncestorOf(b) is answered as b:IsDescendantOf(a), so
         // the two methods cannot disagree.
         return s.Return(r.CheckInstance(s, 2)->IsDescendantOf(self.get()));
       }},
      {"GetFullName",
       [&r](State& s, const InstanceRef& self) {
         // The walk up is charged by the data model; the joining by the text it makes.
         std::string name = self->FullName();
         // The division rounds down, so a path shorter than kBytesPerStep costs nothing here.
         if (!r.WorkBudget().Charge(static_cast<int64_t>(name.size()) / kBytesPerStep)) s.RaiseBudgetEnd();
         return s.Return(std::move(name));
       }},
  };
}

MethodSet tree(Runtime& r) {
  return {
      {"Destroy",
       [](State&, const InstanceRef& self) {
         self->Destroy();
         return 0;
       }},
      {"Remove",
       [](State&, const InstanceRef& self) {
         // A locked or destroyed instance stays where it is, without a word.
         (void)self->SetParent(nullptr);
         return 0;
       }},
      {"ClearAllChildren",
       [](State&, const InstanceRef& self) {
         self->ClearAllChildren();
         return 0;
       }},
      {"Clone",
       [&r](State& s, const InstanceRef& self) {
         // A copy makes instances as Instance.new does, so it asks for each class it makes.
         if (r.Guard) {
           // A set, so each class is asked for once however many instances have it: a Folder
           // holding 200 Parts asks for Folder and Part, two questions. All are asked before the
           // copying starts.
           std::set<std::string, std::less<>> classes{self->ClassName()};
           for (const InstanceRef& d : self->Descendants(&r.WorkBudget())) classes.insert(d->ClassName());
           for (const std::string& name : classes) r.Permit(s, "new", name);
         }
         auto copy = self->Clone(&r.WorkBudget());
         // The line after this reads *copy, so it relies on RaiseFailure leaving the method rather
         // than returning.
         if (!copy) RaiseFailure(s, copy.error());
         return s.Return(r.Handle(*copy));
       }},
      {"WaitForChild",
       [&r](State& s, const InstanceRef& self) {
         // An owned string, where the other searches take a view: the name moves into the handler
         // below and is still needed after this call has yielded.
         std::string name = s.CheckString(2);
         // A child that is already there is returned at once, so this case works even in a thread
         // that cannot yield. The yield check comes after it, and before Connect, so a refused
         // call leaves no handler behind.
         if (InstanceRef child = self->FindFirstChild(name)) return s.Return(r.Handle(child));
         auto running = s.Running();
         if (!running || !s.IsYieldable())
           s.RaiseError("WaitForChild may only be called from a thread that can yield");
         // The handler has to disconnect itself, but its connection exists only once Connect has
         // returned. So the handler shares this box, which is filled in afterwards. The pointer
         // inside is weak because a strong one would let the handler keep its own connection
         // alive.
         auto own = std::make_shared<std::weak_ptr<dm::Connection>>();
         *own = self->Event("ChildAdded")
                    ->Connect([&r, name = std::move(name), th = *running,
                               own](std::span<const dm::Value> args) mutable {
                      dm::Instance* child = args.empty() ? nullptr : dm::AsInstance(args[0]);
                      if (!child || child->Name() != name) return;
                      // Disconnecting comes before resuming: the resumed script may add another
                      // child of the same name, and a handler still connected would then resume
                      // the thread a second time.
                      if (auto connection = own->lock()) connection->Disconnect();
                      const luau::Value handle = r.Handle(child->shared_from_this());
                      r.Within([&] { r.Sched().Resume(th, {&handle, 1}); });
                    });
         // The handle given to Resume becomes the result of the script's WaitForChild call.
         return s.Yield();
       }},
  };
}

MethodSet attributes(Runtime& r) {
  return {
      {"GetAttribute",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.ToLua(self->Attribute(s.CheckStringView(2))));
       }},
      {"SetAttribute",
       [&r](State& s, const InstanceRef& self) {
         // The value is converted and checked before the name is, so when both are wrong the error
         // is about argument 3.
         dm::Value value = r.FromLua(s.Get(3));
         if (!attributeValue(value))
           s.ArgError(3, "an attribute holds a string, number, boolean or data type");
         if (auto set = self->TrySetAttribute(s.CheckString(2), value); !set) RaiseFailure(s, set.error());
         return 0;
       }},
      {"GetAttributes",
       [&r](State& s, const InstanceRef& self) {
         const auto& attrs = self->Attributes();
         (void)r.WorkBudget().Charge(static_cast<int64_t>(attrs.size()));
         luau::Table out = s.CreateTable(0, sizeHint(attrs.size()));
         for (const auto& [name, value] : attrs) out.RawSetString(name, r.ToLua(value));
         return s.Return(out);
       }},
      {"GetAttributeChangedSignal",
       [&r](State& s, const InstanceRef& self) {
         return s.Return(r.SignalHandle(self->AttributeChanged(s.CheckStringView(2))));
       }},
      {"GetPropertyChangedSignal",
       [&r](State& s, const InstanceRef& self) {
         auto signal = self->PropertyChanged(s.CheckStringView(2));
         // The message goes in as an argument, not as the format, so braces in a property name are
         // printed as they are.
         if (!signal) s.RaiseError("{}", signal.error().Text());
         return s.Return(r.SignalHandle(*signal));
       }},
  };
}

void defineSmallClasses(Runtime& r) {
  r.Def("BindableEvent", {{"Fire", [&r](State& s, const InstanceRef& self) {
                             // A class without the event is a misuse the bridge reports as a panic of this
                             // method.
                             auto signal = self->EventOrError("Event");
                             if (!signal) throw std::runtime_error(signal.error().Text());
                             // The arguments' copies are held while the handlers run, which may
                             // fire again and again before any returns.
                             luau::Holding held(r.Vm());
                             std::vector<dm::Value> args;
                             // Argument 1 is the event itself. For Fire(a, b) n is 3, two places
                             // are reserved, and the loop copies arguments 2 and 3. The test on n
                             // keeps a count of 0 from turning into a huge size.
                             const int n = s.GetTop();
                             args.reserve(static_cast<size_t>(n > 1 ? n - 1 : 0));
                             for (int i = 2; i <= n; ++i) {
                               args.push_back(r.FromLua(s.Get(i)));
                               const auto* text = std::get_if<std::string>(&args.back());
                               if (text && !held.Hold(static_cast<int64_t>(text->size())))
                                 s.Raise(std::string(luau::kNotEnoughMemory));
                             }
                             (*signal)->Fire(args);
                             return 0;
                           }}});
  r.Def("Players", {{"GetPlayers", [&r](State& s, const InstanceRef& self) {
                       std::vector<InstanceRef> players;
                       for (const InstanceRef& child : self->ChildList()) {
                         if (child->IsA("Player")) players.push_back(child);
                       }
                       return ReturnInstances(s, r, players);
                     }}});
  // Makes a method that ignores its instance. The answer is captured by value, as the parameter is
  // gone by the time a script calls the method.
  auto constant = [](bool answer) {
    return [answer](State& s, const InstanceRef&) { return s.Return(answer); };
  };
  r.Def("RunService", {{"IsClient", constant(true)},
                       {"IsServer", constant(false)},
                       {"IsStudio", constant(false)},
                       {"IsRunning", constant(true)}});
  r.Def("Sound", {{"Play",
                   [&r](State&, const InstanceRef& self) {
                     (void)self->Set("Playing", true);
                     // Noted on each call, so playing a sound whose Playing is already true still
                     // counts as a new play.
                     r.NotePlayed(self);
                     return 0;
                   }},
                  {"Stop", [](State&, const InstanceRef& self) {
                     (void)self->Set("Playing", false);
                     return 0;
                   }}});
}

}  // namespace

int ReturnInstances(State& s, Runtime& r, const std::vector<InstanceRef>& items) {
  (void)r.WorkBudget().Charge(static_cast<int64_t>(items.size()));
  luau::Table list = s.CreateTable(sizeHint(items.size()), 0);
  // Script arrays start at 1, hence the increment before each write.
  int i = 0;
  for (const InstanceRef& item : items) list.RawSetInt(++i, r.Handle(item));
  return s.Return(list);
}

// The cost is one step for each string plus its length over kBytesPerStep, rounded down string by
// string, so many short strings cost only their number.
int ReturnStrings(State& s, const std::vector<std::string>& items) {
  int64_t cost = static_cast<int64_t>(items.size());
  for (const std::string& item : items) cost += static_cast<int64_t>(item.size()) / kBytesPerStep;
  (void)s.Vm().Charge(cost);
  luau::Table list = s.CreateTable(sizeHint(items.size()), 0);
  int i = 0;
  for (const std::string& item : items) list.RawSetInt(++i, item);
  return s.Return(list);
}

void DefineInstanceMethods(Runtime& r) {
  // Member lookup climbs from an instance's own class to its superclasses, so what is defined on
  // Instance is found last, and a class's own method of the same name wins. The loop variable is a
  // copy because the elements of a braced list are const and cannot be moved from.
  for (MethodSet set : {searches(r), tree(r), attributes(r)}) r.Def("Instance", std::move(set));
  defineSmallClasses(r);
}

}  // namespace tarvik::script
