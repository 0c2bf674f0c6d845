// What a name read or written on an instance means, and the reads and writes themselves.
// Names are resolved once per class: every member name of the classes and method sets has an
// atom, so a constant name in a script finds its member by number, and the engine calls these
// reads and writes without the metamethod call.
#include "foundation/text/quote.h"
#include "scripting/script/objects.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {

std::vector<std::string> Runtime::memberNames() const {
  std::vector<std::string> names;
  for (const BuiltIn& builtIn : kBuiltIns) names.emplace_back(builtIn.Name);
  for (const auto& [name, cls] : dm_.Classes()) {
    for (const dm::Prop& prop : cls->OwnProps()) names.push_back(prop.Name);
    for (const std::string& event : cls->OwnEvents()) names.push_back(event);
  }
  for (const auto& [className, methods] : methods_) {
    for (const auto& [name, fn] : methods) names.push_back(name);
  }
  return names;
}

Runtime::ClassMembers& Runtime::membersOf(const dm::ClassRef& cls) {
  lastMembers_ = &members_[cls.get()];
  lastClass_ = cls.get();
  // Same owner: the very class, alive as long as the instance is (no atomic lock needed).
  const auto& known = lastMembers_->Class;
  if (known.owner_before(cls) || cls.owner_before(known) || known.expired()) {
    *lastMembers_ = ClassMembers{.Class = cls};
    lastMembers_->ByAtom.resize(static_cast<size_t>(vm_->AtomCount()));
  }
  return *lastMembers_;
}

Runtime::Member Runtime::resolveMember(const dm::Class& cls, std::string_view key) const {
  Member m;
  m.Prop = cls.FindProp(key);
  // A method of the class or of a class above it comes first.
  for (const dm::Class* c = &cls; c; c = c->Super()) {
    auto found = methods_.find(c->Name());
    if (found == methods_.end()) continue;
    if (auto method = found->second.find(key); method != found->second.end()) {
      m.What = Member::kMethod;
      m.Method = &method->second;
      return m;
    }
  }
  for (const BuiltIn& builtIn : kBuiltIns) {
    if (key == builtIn.Name) {
      m.What = builtIn.What;
      return m;
    }
  }
  if (m.Prop) {
    m.What = Member::kProp;
  } else if (cls.HasEvent(key)) {
    m.What = Member::kEvent;
  }
  return m;
}

Runtime::Member Runtime::memberOf(const dm::Instance& self, std::string_view key, int atom) {
  const dm::ClassRef& cls = self.SharedClass();
  // Loops read one class many times: the table used last is at hand.
  ClassMembers& members = cls.get() == lastClass_ ? *lastMembers_ : membersOf(cls);
  if (atom >= 0 && static_cast<size_t>(atom) < members.ByAtom.size()) {
    std::optional<Member>& known = members.ByAtom[static_cast<size_t>(atom)];
    if (!known) known = resolveMember(*cls, key);
    return *known;
  }
  if (auto found = members.ByName.find(key); found != members.ByName.end()) return found->second;
  const Member m = resolveMember(*cls, key);
  if (m.What != Member::kNone || m.Prop) members.ByName.emplace(std::string(key), m);
  return m;
}

int Runtime::instanceIndex(luau::State& s, std::any& payload, std::string_view key, int atom) {
  const auto* box = std::any_cast<InstanceBox>(&payload);
  if (!box) s.ArgError(1, "Instance expected");
  const dm::InstanceRef& self = box->I;
  const Member m = memberOf(*self, key, atom);
  switch (m.What) {
    case Member::kMethod:
      return s.Return(*m.Method);
    case Member::kProp: {
      const dm::Value& value = self->Read(*m.Prop);
      // The common case, without the general conversion's visit.
      if (const double* n = std::get_if<double>(&value)) return s.Return(*n);
      return s.Return(ToLua(value));
    }
    case Member::kName:
      return s.Return(self->Name());
    case Member::kParent:
      return s.Return(Handle(self->Parent()));
    case Member::kClassName:
      return s.Return(self->ClassName());
    case Member::kEvent:
      return s.Return(SignalHandle(self->Event(key)));
    case Member::kNone:
      break;
  }
  if (dm::InstanceRef child = self->FindFirstChild(key)) return s.Return(Handle(child));
  s.RaiseError("{} is not a valid member of {} {}", key, self->ClassName(), text::Quote(self->FullName()));
}

int Runtime::instanceNewIndex(luau::State& s, std::any& payload, std::string_view key, int atom) {
  const auto* box = std::any_cast<InstanceBox>(&payload);
  if (!box) s.ArgError(1, "Instance expected");
  // The userdata stays in argument 1 for the whole call, so its box, and the instance in it,
  // outlive whatever the write's handlers do.
  const dm::InstanceRef& self = box->I;
  const Member m = memberOf(*self, key, atom);
  Result<void> done;
  if (m.What == Member::kName) {
    // Through Set, which refuses to rename a destroyed instance.
    done = self->Set(key, dm::Value(s.CheckString(3)));
  } else if (m.What == Member::kParent) {
    done = self->SetParent(OptInstance(s, 3));
  } else if (!m.Prop) {
    s.RaiseError("{} is not a valid member of {} {}", key, self->ClassName(), text::Quote(self->FullName()));
  } else if (const auto number = s.NumberIf(3);
             number && m.Prop->Kind == dm::Kind::Number && !self->Destroyed()) {
    // The common case, a number to a number property of a live instance, without the general
    // conversion's copies.
    done = self->SetNumber(*m.Prop, *number);
  } else {
    auto value = PropValue(*m.Prop, s.Get(3));
    if (!value) s.RaiseError("{}", value.error().Text());
    // Set refuses a destroyed instance; a live one takes the write straight away.
    done = self->Destroyed() ? self->Set(key, *value) : self->SetProp(*m.Prop, *value);
  }
  if (!done) RaiseFailure(s, done.error());
  return 0;
}

}  // namespace tarvik::script
