/*
 * Builds, reads, searches and writes one node of the instance tree, and keeps the count of the
 * memory its texts use. A script's write enters through Set, SetProp or TrySetAttribute, where the
 * growth in bytes may be refused before anything changes; host writes through Store and
 * SetAttribute are counted without refusal. Both end in the same storing steps, which drop an
 * unchanged value, update values_ and where_ or attrs_, and then fire the change signals. Handlers
 * run at that last step, so the instance is already consistent when they see it. held_ mirrors
 * what was counted, so that it can all be given back at the end.
 */
#include "scripting/dm/instance.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/text/quote.h"
#include "scripting/dm/data_model.h"

namespace tarvik::dm {
namespace {

// A lasting object, because store and setAttribute bind references to it in place of a stored
// value; a temporary would not serve all of them.
const Value kNothing = Nothing{};

// A node of an attribute map or a tag set, beside its text.
constexpr int64_t kNodeBytes = 64;

// Only strings count; a number, a reference or Nothing costs 0 here.
int64_t textBytes(const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text ? static_cast<int64_t>(text->size()) : 0;
}

// Nothing means "no such attribute" and costs 0, so the difference of two calls is right for
// adding, replacing and removing. Text "abc" under the name "Hp" costs 64 + sizeof(Value) + 2 + 3.
int64_t attributeBytes(const std::string& name, const Value& value) {
  if (IsNothing(value)) return 0;
  return kNodeBytes + static_cast<int64_t>(sizeof(Value) + name.size()) + textBytes(value);
}

int64_t tagBytes(const std::string& tag) { return kNodeBytes + static_cast<int64_t>(tag.size()); }

Value refValue(Instance* instance) {
  if (!instance) return Nothing{};
  return instance->shared_from_this();
}

}  // namespace

// Fields added to Instance must still fit in the flat base cost, or an instance would take more
// memory than is counted for it.
static_assert(sizeof(Instance) <= Instance::kBaseBytes);

Instance::Instance(DataModel* dm, int64_t id, ClassRef cls, std::string name)
    : dm_(dm), id_(id), class_(std::move(cls)), name_(std::move(name)) {}

// Freeing the last reference to a deep tree would free it recursively, one native frame per
// level: here the subtrees that die with this instance are taken apart one by one instead.
Instance::~Instance() {
  // After releaseAll both held_ and dm_ are cleared, so this does nothing and a late handle never
  // reaches a closed model.
  keep(-held_);
  std::vector<InstanceRef> pending;
  auto takeApart = [&pending](Instance& node) {
    for (InstanceRef& child : node.children_) {
      // A child may outlive this node through another handle, so its plain parent pointer must not
      // be left pointing here.
      child->parent_ = nullptr;
      pending.push_back(std::move(child));
    }
    node.children_.clear();
    for (auto& [prop, value] : node.values_) {
      // Property values can hold instances too, and a long chain of those would recurse just as
      // children do.
      if (auto* ref = std::get_if<InstanceRef>(&value)) pending.push_back(std::move(*ref));
    }
  };
  takeApart(*this);
  while (!pending.empty()) {
    InstanceRef next = std::move(pending.back());
    pending.pop_back();
    // A count of 1 means that only next holds the node, so it dies at the end of this turn,
    // already emptied. A node held elsewhere keeps its children and merely loses this reference.
    if (next && next.use_count() == 1) takeApart(*next);
  }
}

std::string Instance::FullName() const {
  std::vector<const std::string*> names;
  for (const Instance* node = this; node; node = node->parent_) {
    // The root's own name is left out: for root, Workspace, Part the list is Part, Workspace and
    // the result "Workspace.Part".
    if (dm_ && node == dm_->Root().get()) break;
    names.push_back(&node->name_);
  }
  std::string full;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // The second test keeps the dot after an empty first name: "" and "Part" give ".Part".
    if (!full.empty() || it != names.rbegin()) full += '.';
    full += **it;
  }
  chargeWalk(static_cast<int64_t>(names.size()));
  return full;
}

Result<Value> Instance::Get(std::string_view member) const {
  if (member == "Name") return Value(name_);
  if (member == "Parent") return refValue(parent_);
  if (member == "ClassName") return Value(class_->Name());
  if (const Prop* prop = class_->FindProp(member)) return Read(*prop);
  return Fail("{} is not a valid member of {} {}", member, class_->Name(), text::Q(name_));
}

// A caller can't tell an unknown member from a known one that holds Nothing; use Get where that
// matters.
Value Instance::ValueOf(std::string_view member) const { return Get(member).value_or(Nothing{}); }

SignalRef Instance::signalIn(SignalMap& map, std::string_view name) {
  if (const auto found = map.find(name); found != map.end()) return found->second;
  return map.emplace(std::string(name), Signal::Make()).first->second;
}

SignalRef Instance::signalOf(SignalMap& map, std::string_view name) {
  SignalRef signal = signalIn(map, name);
  if (!signal->OwnerClass) signal->OwnerClass = class_;
  // A signal asked for after destruction is still returned, but retired, so callers need no null
  // check for this case.
  if (destroyed_ && !signal->Retired()) signal->Retire();
  return signal;
}

SignalRef Instance::Event(std::string_view name) {
  if (!class_->HasEvent(name)) return nullptr;
  // The model is told only when this instance has no signal of that name yet, so the test must
  // come before signalOf makes one.
  if (dm_ && signals_.find(name) == signals_.end()) dm_->watch(name);
  return signalOf(signals_, name);
}

Result<SignalRef> Instance::EventOrError(std::string_view name) {
  if (SignalRef signal = Event(name)) return signal;
  return Fail("no {} signal", name);
}

Result<SignalRef> Instance::PropertyChanged(std::string_view name) {
  if (name != "Name" && name != "Parent" && !class_->FindProp(name)) {
    return Fail("{} is not a valid property name", name);
  }
  return signalOf(changed_, name);
}

SignalRef Instance::AttributeChanged(std::string_view name) {
  // The name a script asks for is kept as the signal's key.
  if (attrSigs_.find(name) == attrSigs_.end()) keep(kNodeBytes + static_cast<int64_t>(name.size()));
  return signalOf(attrSigs_, name);
}

void Instance::FireIf(std::string_view event, std::span<const Value> args) {
  const auto found = signals_.find(event);
  if (found == signals_.end()) return;
  const SignalRef signal = found->second;  // the map may change while handlers run
  signal->Fire(args);
}

void Instance::propertyChanged(std::string_view name) {
  // Signals exist only once requested, so for an instance that nobody has asked, a write ends
  // here.
  if (changed_.empty() && signals_.empty()) return;  // nobody listens: no name to look up
  if (const auto found = changed_.find(name); found != changed_.end()) {
    const SignalRef signal = found->second;
    signal->Fire({});
  }
  // The property's own signal fires first and without arguments, then "Changed" with the name.
  // This lookup is made after the first handlers ran, since they may have added signals.
  if (const auto found = signals_.find("Changed"); found != signals_.end()) {
    const SignalRef signal = found->second;
    const Value arg = std::string(name);
    signal->Fire({&arg, 1});
  }
}

InstanceRef Instance::FindFirstChild(std::string_view name, bool recursive) const {
  // Each instance searched looks at its direct children first, then searches each child in
  // order: a stack of instances still to search gives that order without recursion.
  // A whole-subtree search costs as much as the tree is big: each instance searched is a step
  // of the running budget, and the search gives up when the budget ends.
  // A search of the children alone costs a step for each child looked at.
  Budget* budget = recursive && dm_ ? dm_->HostBudget : nullptr;
  std::vector<const Instance*> toSearch{this};
  while (!toSearch.empty()) {
    if (budget && !budget->Charge(1)) return nullptr;
    const Instance* node = toSearch.back();
    toSearch.pop_back();
    int64_t looked = 0;
    for (const InstanceRef& child : node->children_) {
      ++looked;
      if (child->name_ == name) {
        if (!recursive) chargeWalk(looked);
        return child;
      }
    }
    if (!recursive) {
      chargeWalk(looked);
      return nullptr;
    }
    // Pushed in reverse so that the first child is popped, and so searched, first.
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
      toSearch.push_back(it->get());
  }
  return nullptr;
}

InstanceRef Instance::FindFirstChildOfClass(std::string_view className, bool isA) const {
  int64_t looked = 0;
  for (const InstanceRef& child : children_) {
    ++looked;
    if (child->ClassName() == className || (isA && child->IsA(className))) {
      chargeWalk(looked);
      return child;
    }
  }
  chargeWalk(looked);
  return nullptr;
}

InstanceRef Instance::FindFirstAncestor(std::string_view text, bool isA) const {
  int64_t walked = 0;
  for (Instance* node = parent_; node; node = node->parent_) {
    ++walked;
    if (isA ? node->IsA(text) : node->name_ == text) {
      chargeWalk(walked);
      return node->shared_from_this();
    }
  }
  chargeWalk(walked);
  return nullptr;
}

void Instance::chargeWalk(int64_t walked) const {
  // The result of Charge is ignored: the walk is already done and is only billed, so its caller
  // still gets the answer.
  if (dm_ && dm_->HostBudget && walked > 0) dm_->HostBudget->Charge(walked);
}

std::vector<InstanceRef> Instance::Descendants(Budget* budget) const {
  std::vector<InstanceRef> out;
  std::vector<const InstanceRef*> stack;
  // The stack points into the live child lists, which holds only because nothing in this walk
  // fires handlers or changes the tree.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    // The list gathered so far is returned without an error, so a caller that needs the whole
    // subtree must check the budget itself.
    if (budget && !budget->Charge(1)) break;
    const InstanceRef& node = *stack.back();
    stack.pop_back();
    out.push_back(node);
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

bool Instance::IsDescendantOf(const Instance* other) const {
  if (!other) return false;
  int64_t walked = 0;
  // Starts at the parent: an instance is not its own descendant.
  for (const Instance* node = parent_; node; node = node->parent_) {
    ++walked;
    if (node == other) {
      chargeWalk(walked);
      return true;
    }
  }
  chargeWalk(walked);
  return false;
}

Value Instance::Attribute(std::string_view name) const {
  const auto found = attrs_.find(name);
  return found == attrs_.end() ? Value(Nothing{}) : found->second;
}

Result<void> Instance::Set(std::string_view member, const Value& value) {
  // Parent is let through, so SetParent decides what happens for a destroyed instance.
  if (destroyed_ && member != "Parent") return Fail("the instance was destroyed");
  if (member == "Name") {
    const auto* name = std::get_if<std::string>(&value);
    if (!name) return Fail("Name must be a string");
    return SetName(*name);
  }
  if (member == "Parent") {
    if (IsNothing(value)) return SetParent(nullptr);
    const auto* parent = std::get_if<InstanceRef>(&value);
    if (!parent) return Fail("Parent must be an Instance");
    return SetParent(*parent);
  }
  if (const Prop* prop = class_->FindProp(member)) return SetProp(*prop, value);
  return Fail("{} is not a valid member of {} {}", member, class_->Name(), text::Q(name_));
}

Result<void> Instance::SetProp(const Prop& prop, const Value& value) {
  if (prop.ReadOnly) return readOnly(prop);
  // Numbers hold no text, so they can't grow the count and need no permission.
  if (const double* number = std::get_if<double>(&value)) {
    StoreNumber(prop, *number);
    return {};
  }
  mustOwn(prop);
  // Asked before storing, so that a refused write leaves the old value and fires nothing.
  if (!hold(growth(prop, value))) return outOfMemory();
  store(prop, value);
  return {};
}

int64_t Instance::growth(const Prop& prop, const Value& value) const {
  const size_t at = storedAt(prop);
  const Value& current = at ? values_[at - 1].second : prop.Default;
  if (Same(current, value)) return 0;
  // A default's text belongs to the class and is not counted here. A first store of "hello" grows
  // by 5; replacing a stored "abc" with it grows by 2.
  return textBytes(value) - (at ? textBytes(current) : 0);
}

bool Instance::hold(int64_t bytes) {
  // Shrinking is never refused, so a script at the ceiling can still free memory.
  if (bytes <= 0) {
    keep(bytes);
    return true;
  }
  Budget* budget = dm_ ? dm_->HostBudget : nullptr;
  if (budget && !budget->Hold(bytes)) return false;
  held_ += bytes;
  return true;
}

void Instance::keep(int64_t bytes) {
  if (bytes == 0) return;
  if (Budget* budget = dm_ ? dm_->HostBudget : nullptr) {
    if (bytes > 0) {
      budget->Keep(bytes);
    } else {
      budget->Free(-bytes);
    }
  }
  // Counted even when no budget is present, so that held_ follows the content.
  held_ += bytes;
}

Unexpected Instance::outOfMemory() { return Fail(kOutOfMemory, "not enough memory"); }

int64_t Instance::copyBytes() const {
  int64_t bytes = kBaseBytes + static_cast<int64_t>(name_.size());
  for (const auto& [prop, value] : values_) bytes += textBytes(value);
  for (const auto& [name, value] : attrs_) bytes += attributeBytes(name, value);
  for (const std::string& tag : tags_) bytes += tagBytes(tag);
  return bytes;
}

Result<void> Instance::readOnly(const Prop& prop) {
  return Fail("unable to assign property {}. Property is read only", prop.Name);
}

void Instance::SetEngine(std::string_view member, const Value& value) {
  if (const Prop* prop = class_->FindProp(member)) Store(*prop, value);
}

void Instance::Store(const Prop& prop, const Value& value) {
  // Numbers are most writes: compared and stored without a visit of the variant.
  if (const double* number = std::get_if<double>(&value)) return StoreNumber(prop, *number);
  // Checked before counting, so that a throw leaves the count as it was.
  mustOwn(prop);
  keep(growth(prop, value));
  store(prop, value);
}

// The value is not a number (StoreNumber counts its own writes), and the property is its own.
void Instance::store(const Prop& prop, const Value& value) {
  // A null reference is stored as nothing, so that "no instance" has one form.
  const auto* ref = std::get_if<InstanceRef>(&value);
  const Value& incoming = ref && !*ref ? kNothing : value;
  const size_t at = storedAt(prop);
  // With no stored entry the default is compared, so writing the default first stores nothing.
  // Once an entry exists it stays, even when set back to the default.
  if (Same(at ? values_[at - 1].second : prop.Default, incoming)) return;
  if (at) {
    values_[at - 1].second = incoming;
  } else {
    append(prop, incoming);
  }
  stored(prop);
}

void Instance::StoreNumber(const Prop& prop, double number) {
  mustOwn(prop);
  if (const size_t at = storedAt(prop)) {
    Value& slot = values_[at - 1].second;
    double* held = std::get_if<double>(&slot);
    // NaN is unequal to itself, so writing it again is a change and fires again.
    if (held && *held == number) return;
    if (held) {
      *held = number;
    } else {
      // The slot held another kind of value; if that was text, its bytes are given back before it
      // is overwritten.
      keep(-textBytes(slot));
      slot = number;
    }
  } else {
    const double* held = std::get_if<double>(&prop.Default);
    if (held && *held == number) return;
    append(prop, number);
  }
  stored(prop);
}

void Instance::mustOwn(const Prop& prop) const {
  if (class_->PropAt(prop.Slot) != &prop) throw std::logic_error("dm: a property of another class");
}

void Instance::append(const Prop& prop, const Value& value) {
  if (where_.empty()) where_.resize(class_->SlotCount());
  values_.emplace_back(&prop, value);
  // The size after the append is the place plus one: the third stored value gets 3 and lies at
  // values_[2]. Entries must not be moved or removed singly, or these places go wrong.
  where_[prop.Slot] = static_cast<uint16_t>(values_.size());
}

void Instance::stored(const Prop& prop) {
  // Marked before the event, so handlers run with the change already noted.
  if (prop.Visual && class_->IsGui() && dm_) dm_->MarkVisual();
  propertyChanged(prop.Name);
}

Result<void> Instance::SetName(std::string name) {
  if (name == name_) return {};
  // Only the difference is asked for: "Part" to "Wheel" holds 1 byte, and a shorter name frees
  // some.
  if (!hold(static_cast<int64_t>(name.size()) - static_cast<int64_t>(name_.size()))) return outOfMemory();
  name_ = std::move(name);
  markGui();
  propertyChanged("Name");
  return {};
}

void Instance::markGui() {
  if (class_->IsGui() && dm_) dm_->MarkStructure();
}

// The dropped result loses nothing: with refusable false, setAttribute has no failing path.
void Instance::SetAttribute(const std::string& name, const Value& value) {
  (void)setAttribute(name, value, false);
}

Result<void> Instance::TrySetAttribute(const std::string& name, const Value& value) {
  return setAttribute(name, value, true);
}

Result<void> Instance::setAttribute(const std::string& name, const Value& value, bool refusable) {
  const auto found = attrs_.find(name);
  const Value& current = found == attrs_.end() ? kNothing : found->second;
  if (Same(current, value)) return {};
  // Worked out before the map changes, because current refers to the entry that is replaced or
  // erased below.
  const int64_t growth = attributeBytes(name, value) - attributeBytes(name, current);
  if (!refusable) {
    keep(growth);
  } else if (!hold(growth)) {
    return outOfMemory();
  }
  if (IsNothing(value)) {
    // found is a real entry here: removing an absent name compares Nothing with Nothing and has
    // returned above.
    attrs_.erase(found);
  } else if (found == attrs_.end()) {
    attrs_.emplace(name, value);
  } else {
    found->second = value;
  }
  if (const auto sig = attrSigs_.find(name); sig != attrSigs_.end()) {
    const SignalRef signal = sig->second;
    signal->Fire({});
  }
  const Value arg = name;
  FireIf("AttributeChanged", {&arg, 1});
  return {};
}

Result<bool> Instance::AddTag(const std::string& tag) {
  // A duplicate gives false, which is not an error; the error is kept for a refusal of memory.
  if (HasTag(tag)) return false;
  if (!hold(tagBytes(tag))) return outOfMemory();
  tags_.insert(tag);
  return true;
}

bool Instance::RemoveTag(std::string_view tag) {
  const auto found = tags_.find(tag);
  if (found == tags_.end()) return false;
  // The size is read from the stored tag, so this must come before the erase.
  keep(-tagBytes(*found));
  tags_.erase(found);
  return true;
}

void Instance::releaseAll() {
  // Must come first: the budget is reached through dm_, which the next line clears.
  keep(-held_);
  dm_ = nullptr;
  parent_ = nullptr;
  children_.clear();
  values_.clear();
  where_.clear();
  attrs_.clear();
  // Signals may be held elsewhere and outlive the maps, so their connections are cut before the
  // maps let go of them.
  cutConnections();
  signals_.clear();
  changed_.clear();
  attrSigs_.clear();
  Data = {};
}

void Instance::cutConnections() {
  for (SignalMap* map : {&signals_, &changed_, &attrSigs_}) {
    for (auto& [name, signal] : *map) signal->DisconnectAll();
  }
}

}  // namespace tarvik::dm
