// Moving, destroying and copying instances: the operations that change the shape of the tree
// and fire its events. Handlers may re-parent or destroy anything, the instance being moved
// included, so every walk holds strong references and every step re-checks what it relies on.
#include <algorithm>

#include "scripting/dm/data_model.h"
#include "scripting/dm/instance.h"

namespace tarvik::dm {
namespace {

// The instance and its ancestors, nearest first, held while their events fire.
std::vector<InstanceRef> chainFrom(Instance* start, int64_t& walked) {
  std::vector<InstanceRef> chain;
  for (Instance* node = start; node; node = node->ParentPtr()) chain.push_back(node->shared_from_this());
  walked += static_cast<int64_t>(chain.size());
  return chain;
}

Result<void> checkNewParent(const Instance& self, const Instance* parent, int64_t& walked) {
  for (const Instance* node = parent; node; node = node->ParentPtr()) {
    ++walked;
    if (node == &self) return Fail("attempt to set parent would result in circular reference");
  }
  if (parent && parent->Destroyed()) return Fail("the instance was destroyed");
  return {};
}

}  // namespace

int64_t Instance::detach() {
  const size_t looked = parent_->children_.Remove(this);
  parent_ = nullptr;
  return static_cast<int64_t>(looked);
}

void Instance::attach(Instance& parent) {
  parent_ = &parent;
  parent.children_.push_back(shared_from_this());
}

// The removal events fire after the instance has left its old parent entirely, so a handler
// sees Parent as nil and can neither leave it in two child lists nor make a cycle. A handler
// that attaches or destroys it ends this move; otherwise the checks run again, as the tree may
// have changed, and a failure leaves the instance detached.
Result<void> Instance::SetParent(const InstanceRef& parent) {
  if (destroyed_) {
    return Fail("the Parent property of {} is locked, current parent: NULL, new parent {}", name_,
                parent ? parent->name_ : std::string("<nil>"));
  }
  if (locked_) return Fail("the Parent property is locked");
  if (parent.get() == parent_) return {};
  // The walks up the tree cost as much as the tree is deep, which scripts choose: they are
  // charged to the running budget, so building a deep tree ends the script, not the host.
  int64_t walked = 0;
  struct charge {
    DataModel* dm;
    int64_t& walked;
    ~charge() {
      if (dm && dm->HostBudget && walked > 0) dm->HostBudget->Charge(walked);
    }
  } charged{dm_, walked};
  TRY_VOID(checkNewParent(*this, parent.get(), walked));
  const InstanceRef self = shared_from_this();
  const Value arg = self;
  if (parent_) {
    const InstanceRef old = parent_->shared_from_this();
    const std::vector<InstanceRef> oldChain = dm_ && dm_->watched(DataModel::kDescendantRemoving)
                                                  ? chainFrom(parent_, walked)
                                                  : std::vector<InstanceRef>();
    walked += detach();
    markGui();
    old->FireIf("ChildRemoved", {&arg, 1});
    for (const InstanceRef& node : oldChain) node->FireIf("DescendantRemoving", {&arg, 1});
    if (destroyed_ || parent_) return {};
    TRY_VOID(checkNewParent(*this, parent.get(), walked));
  }
  if (parent) attach(*parent);
  markGui();
  propertyChanged("Parent");
  ancestryChanged(parent);
  if (parent) {
    parent->FireIf("ChildAdded", {&arg, 1});
    if (dm_ && dm_->watched(DataModel::kDescendantAdded)) {
      for (const InstanceRef& node : chainFrom(parent.get(), walked))
        node->FireIf("DescendantAdded", {&arg, 1});
    }
  }
  return {};
}

// "AncestryChanged" (this, parent) on this instance and then on every descendant, depth first,
// each over a copy of the children taken after its own event.
void Instance::ancestryChanged(const InstanceRef& parent) {
  const Value args[] = {shared_from_this(), parent ? Value(parent) : Value(Nothing{})};
  struct Frame {
    std::vector<InstanceRef> kids;
    size_t next = 0;
  };
  FireIf("AncestryChanged", args);
  if (!dm_ || !dm_->watched(DataModel::kAncestryChanged)) return;
  int64_t walked = 0;
  std::vector<Frame> stack;
  stack.push_back({children_.Copy()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.kids.size()) {
      stack.pop_back();
      continue;
    }
    const InstanceRef node = top.kids[top.next++];
    ++walked;
    node->FireIf("AncestryChanged", args);
    stack.push_back({node->children_.Copy()});
  }
  if (dm_ && dm_->HostBudget) dm_->HostBudget->Charge(walked);
}

// Depth first: each instance fires "Destroying", then its children (a copy of the list) are
// destroyed, then it is detached and cut. An explicit stack keeps any depth off the native one.
void Instance::Destroy() {
  struct Frame {
    InstanceRef node;
    std::vector<InstanceRef> kids;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  // A handler that throws unwinds through here: the instances not finished yet may then be
  // destroyed again later instead of staying half way.
  struct unwind {
    std::vector<Frame>& stack;
    ~unwind() {
      for (Frame& frame : stack) frame.node->destroying_ = false;
    }
  } guard{stack};
  auto enter = [&stack](const InstanceRef& node) {
    if (node->destroyed_ || node->destroying_) return;
    node->destroying_ = true;
    stack.push_back({node, {}});
    const size_t at = stack.size() - 1;
    node->FireIf("Destroying", {});
    stack[at].kids = node->children_.Copy();  // the children as they are after their parent's event
  };
  enter(shared_from_this());
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.kids.size()) {
      const InstanceRef kid = top.kids[top.next++];  // a copy: entering grows the stack under `top`
      enter(kid);
      continue;
    }
    const InstanceRef node = std::move(top.node);
    stack.pop_back();
    node->finishDestroy();
  }
}

void Instance::finishDestroy() {
  locked_ = false;
  (void)SetParent(nullptr);
  // A removal handler may have attached it again; a destroyed instance belongs to no parent.
  if (parent_) chargeWalk(detach());
  destroyed_ = true;
  destroying_ = false;
  cutConnections();
  // A signal's script object holds the signal, and the signal holds it: once the instance is
  // destroyed, only scripts keep that pair alive.
  for (SignalMap* map : {&signals_, &changed_, &attrSigs_}) {
    for (auto& [name, signal] : *map) {
      signal->Retire();
    }
  }
  if (dm_) dm_->Forget(*this);
}

void Instance::ClearAllChildren() {
  for (const InstanceRef& child : Children()) child->Destroy();
}

// Copies are made in pre-order (so ids count down the tree as they would recursively) and
// attached in post-order, each copy to its parent's copy before that one is attached. The
// copies have no signals, so attaching them fires nothing, and no walk over the copied subtree
// or up its chain is needed: a copy of any depth costs one step per instance.
Result<InstanceRef> Instance::Clone(Budget* budget) {
  if (!dm_) return Fail("the data model is closed");
  if (!budget) budget = dm_->HostBudget;
  struct Copy {
    InstanceRef made;
    size_t parent;  // index of the parent's copy; npos for the top
    std::vector<size_t> kids;
  };
  constexpr size_t kTop = static_cast<size_t>(-1);
  std::vector<Copy> copies;
  std::vector<std::pair<InstanceRef, size_t>> jobs{{shared_from_this(), kTop}};
  while (!jobs.empty()) {
    auto [source, parent] = std::move(jobs.back());
    jobs.pop_back();
    const bool charged = !budget || budget->Charge(1);
    const int64_t bytes = source->copyBytes();
    Budget* memory = dm_->HostBudget;
    if (!charged || (memory && !memory->Hold(bytes))) {
      for (const Copy& copy : copies) copy.made->Destroy();
      if (!charged) return Fail(kOutOfBudget, "Clone: the script's budget ended");
      return outOfMemory();
    }
    InstanceRef made = dm_->make(source->class_, source->name_);
    made->held_ = bytes;
    made->values_ = source->values_;
    made->where_ = source->where_;
    made->attrs_ = source->attrs_;  // the copy has no signals to fire yet
    made->tags_ = source->tags_;
    const size_t index = copies.size();
    copies.push_back({std::move(made), parent, {}});
    if (parent != kTop) copies[parent].kids.push_back(index);
    for (auto it = source->children_.rbegin(); it != source->children_.rend(); ++it)
      jobs.emplace_back(*it, index);
  }
  std::vector<std::pair<size_t, size_t>> stack{{0, 0}};  // (copy, next kid)
  while (!stack.empty()) {
    auto& [index, next] = stack.back();
    if (next < copies[index].kids.size()) {
      const size_t kid = copies[index].kids[next++];
      stack.emplace_back(kid, 0);
      continue;
    }
    const Copy& done = copies[index];
    stack.pop_back();
    if (done.parent != kTop) {
      done.made->attach(*copies[done.parent].made);
      done.made->markGui();
    }
  }
  return copies.front().made;
}

}  // namespace tarvik::dm
