// The data model: the class table, the root instance "Game" with the services under it, and the
// index of live instances by id. It owns every instance until that instance is destroyed, and
// at its end it empties every instance still in memory, which breaks the cycles that handlers,
// handles and instance-valued properties make; instances that outlive it stay readable.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/error/error.h"
#include "scripting/dm/class.h"
#include "scripting/dm/instance.h"
#include "scripting/dm/signal.h"

namespace tarvik::dm {

class DataModel {
 public:
  // The built-in classes, then the locked root "Game" of class DataModel with id 1.
  DataModel();
  ~DataModel();
  DataModel(const DataModel&) = delete;
  DataModel& operator=(const DataModel&) = delete;

  const InstanceRef& Root() const { return root_; }

  ClassRef FindClass(std::string_view name) const;
  const std::unordered_map<std::string, ClassRef>& Classes() const { return classes_; }
  // Adds or replaces a class; an unknown superclass name gives a class that stands alone.
  ClassRef DefineClass(std::string name, std::string_view super, bool service, bool creatable,
                       std::vector<std::string> events, std::vector<Prop> props);

  // A script's Instance.new: creatable classes only, named after the class, no parent.
  Result<InstanceRef> NewInstance(std::string_view className);
  // Host code's maker for any known class; an unknown class is a bug (std::logic_error).
  InstanceRef Make(std::string_view className, std::string name, const InstanceRef& parent = nullptr);
  // The live instance with that id (not destroyed, not taken out of the index), or null.
  InstanceRef ByID(int64_t id) const;
  // Any instance of this model still in memory, destroyed or not: for references held by id.
  InstanceRef Find(int64_t id) const;
  // Takes an instance out of the index (tweens live outside it).
  void Forget(const Instance& instance);
  size_t LiveCount() const { return byID_.size(); }

  // The service of that class, made on first request under the root and locked; else the error
  // "%q is not a valid Service name".
  Result<InstanceRef> Service(std::string_view name);
  // The same for names the program itself defines: a failure is a bug (std::logic_error).
  InstanceRef MustService(std::string_view name);
  // The service of that class when it has been made already, else null; never makes one.
  InstanceRef FindService(std::string_view name) const;
  // The local Player under Players, made on first request with its PlayerGui and Backpack.
  InstanceRef LocalPlayer(std::string_view name);

  // (visual, structure), both cleared. GUI input marks hover and press changes with MarkVisual.
  std::pair<bool, bool> Changes();
  void MarkVisual() { visual_ = true; }
  void MarkStructure() { visual_ = structure_ = true; }

  SignalRef NewSignal() const { return Signal::Make(); }

  // The running script's budget, set by the runtime while scripts run: host work done for a
  // script (walks up deep trees, copies) is charged to it. None: nothing is charged.
  Budget* HostBudget = nullptr;

  // Called with each new instance; none by default.
  std::function<void(const InstanceRef&)> Made;

 private:
  friend class Instance;
  InstanceRef make(ClassRef cls, std::string name);

  std::unordered_map<std::string, ClassRef> classes_;
  std::map<std::string, InstanceRef, std::less<>> services_;
  std::unordered_map<int64_t, InstanceRef> byID_;
  std::unordered_map<int64_t, std::weak_ptr<Instance>> known_;
  size_t pruneAt_ = 1024;
  int64_t nextID_ = 0;
  bool visual_ = false, structure_ = false;
  // Whether any instance ever had a signal for one of the events that a move fires along a
  // chain of ancestors or over a subtree: while none has, the move need not walk the chain.
  enum Walked { kAncestryChanged, kDescendantAdded, kDescendantRemoving, kWalkedCount };
  void watch(std::string_view event);
  bool watched(Walked event) const { return watched_[event]; }
  bool watched_[kWalkedCount] = {};
  InstanceRef root_;
};

}  // namespace tarvik::dm
