// Moving, destroying and copying instances: the operations that change the shape of the tree
// and fire its events. Handlers may re-parent or destroy anything, the instance being moved
// included, so every walk holds strong references and every step re-checks what it relies on.
#include <algorithm>

#include "scripting/dm/data_model.h"
#include "scripting/dm/instance.h"

namespace tarvik::dm {
namespace {

// The instance and its ancestors, nearest first, held while their events fire.
std::vector<InstanceRef> chainFrom(Instance* start) {
  std::vector<InstanceRef> chain;
  for (Instance* node = start; node; node = node->ParentPtr()) chain.push_back(node->shared_from_this());
  return chain;
}

Result<void> checkNewParent(const Instance& self, const Instance* parent) {
  for (const Instance* node = parent; node; node = node->ParentPtr()) {
    if (node == &self) return Fail("attempt to set parent would result in circular reference");
  }
  if (parent && parent->Destroyed()) return Fail("the instance was destroyed");
  return {};
}

}  // namespace

void Instance::detach() {
  auto& siblings = parent_->children_;
  std::erase_if(siblings, [this](const InstanceRef& child) { return child.get() == this; });
  parent_ = nullptr;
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
  TRY_VOID(checkNewParent(*this, parent.get()));
  const InstanceRef self = shared_from_this();
  const Value arg = self;
  if (parent_) {
    const std::vector<InstanceRef> oldChain = chainFrom(parent_);
    detach();
    markGui();
    oldChain.front()->FireIf("ChildRemoved", {&arg, 1});
    for (const InstanceRef& node : oldChain) node->FireIf("DescendantRemoving", {&arg, 1});
    if (destroyed_ || parent_) return {};
    TRY_VOID(checkNewParent(*this, parent.get()));
  }
  if (parent) attach(*parent);
  markGui();
  propertyChanged("Parent");
  ancestryChanged(parent);
  if (parent) {
    parent->FireIf("ChildAdded", {&arg, 1});
    for (const InstanceRef& node : chainFrom(parent.get())) node->FireIf("DescendantAdded", {&arg, 1});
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
  std::vector<Frame> stack;
  stack.push_back({children_});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.kids.size()) {
      stack.pop_back();
      continue;
    }
    const InstanceRef node = top.kids[top.next++];
    node->FireIf("AncestryChanged", args);
    stack.push_back({node->children_});
  }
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
  auto enter = [&stack](InstanceRef node) {
    if (node->destroyed_ || node->destroying_) return;
    node->destroying_ = true;
    node->FireIf("Destroying", {});
    std::vector<InstanceRef> kids = node->children_;
    stack.push_back({std::move(node), std::move(kids)});
  };
  enter(shared_from_this());
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.kids.size()) {
      InstanceRef kid = top.kids[top.next++];
      enter(std::move(kid));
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
  if (parent_) detach();
  destroyed_ = true;
  destroying_ = false;
  cutConnections();
  if (dm_) dm_->Forget(*this);
}

void Instance::ClearAllChildren() {
  for (const InstanceRef& child : Children()) child->Destroy();
}

Result<InstanceRef> Instance::Clone(Budget* budget) {
  if (!dm_) return Fail("the data model is closed");
  struct Job {
    InstanceRef source;
    InstanceRef parent;  // of the copy; null for the top
  };
  InstanceRef top;
  std::vector<Job> jobs{{shared_from_this(), nullptr}};
  while (!jobs.empty()) {
    Job job = std::move(jobs.back());
    jobs.pop_back();
    if (budget && !budget->Charge(1)) {
      if (top) top->Destroy();
      return Fail(kOutOfBudget, "Clone: the script's budget ended");
    }
    const Instance& source = *job.source;
    InstanceRef copy = dm_->make(source.class_, source.name_);
    copy->values_ = source.values_;
    for (const auto& [name, value] : source.attrs_) copy->SetAttribute(name, value);
    copy->tags_ = source.tags_;
    if (job.parent) {
      (void)copy->SetParent(job.parent);
    } else {
      top = copy;
    }
    for (auto it = source.children_.rbegin(); it != source.children_.rend(); ++it)
      jobs.push_back({*it, copy});
  }
  return top;
}

}  // namespace tarvik::dm
