// Instances: the nodes of the tree that scripts see. Each has a class, a name, a parent, ordered
// children, stored property values (only where they differ from the class default, or once
// written), attributes, tags and lazily made signals.
//
// Ownership: the data model owns every live instance (until Destroy), a parent owns its
// children, and script handles own what they point at; a child knows its parent by a plain
// pointer that the parent clears when it goes. Identity is the id, which is never reused: hold
// an id (and resolve it with DataModel::Find) wherever a reference should not keep an instance
// alive. A destroyed instance stays readable. Everything that walks the tree is iterative, so a
// tree of any depth is safe, and everything that fires handlers walks copies that hold strong
// references, so handlers may change the tree under the walk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/error/error.h"
#include "scripting/dm/child_seq.h"
#include "scripting/dm/class.h"
#include "scripting/dm/signal.h"
#include "scripting/dm/value.h"

namespace tarvik::dm {

class DataModel;
class TweenState;

// Host work that a script caused, charged to the running script budget. The runtime implements
// it; Charge returns false once the budget has ended, and the work then stops.
//
// The memory that the tree keeps is counted the same way, against the scripts' memory ceiling:
// instances, and the text of names, text properties, attributes and tags. Hold refuses what
// would pass the ceiling (false: nothing is counted, and the write that asked changes nothing);
// Keep counts host code's own writes, which are never refused; Free gives bytes back. Nothing
// is counted by default.
class Budget {
 public:
  virtual ~Budget() = default;
  virtual bool Charge(int64_t steps) = 0;
  virtual bool Hold(int64_t /*bytes*/) { return true; }
  virtual void Keep(int64_t /*bytes*/) {}
  virtual void Free(int64_t /*bytes*/) {}
};

inline constexpr ErrorKind kOutOfBudget{"dm: out of budget"};
// A write refused by the memory ceiling; its text is the script engine's own memory error.
inline constexpr ErrorKind kOutOfMemory{"dm: out of memory"};

// Host data that other parts of the program attach to an instance, as one checked variant.
struct StoreKey {
  std::string Prefix;  // a data store's key prefix
  friend bool operator==(const StoreKey&, const StoreKey&) = default;
};
struct CanvasSize {
  Vector2 Size;  // a scrolling frame's laid-out canvas
  friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};
using HostData = std::variant<std::monostate, std::shared_ptr<TweenState>, StoreKey, CanvasSize>;

class Instance : public std::enable_shared_from_this<Instance> {
 public:
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Reading.
  int64_t Id() const { return id_; }
  const Class& GetClass() const { return *class_; }
  const ClassRef& SharedClass() const { return class_; }
  const std::string& ClassName() const { return class_->Name(); }
  const std::string& Name() const { return name_; }
  InstanceRef Parent() const { return parent_ ? parent_->shared_from_this() : nullptr; }
  Instance* ParentPtr() const { return parent_; }
  bool Destroyed() const { return destroyed_; }
  bool Locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }
  // Null once its data model has closed.
  DataModel* Model() const { return dm_; }
  bool IsA(std::string_view className) const { return class_->IsA(className); }
  bool IsA(ClassKey key) const { return class_->IsA(key); }

  // A copy, safe to walk while handlers change the tree.
  std::vector<InstanceRef> Children() const { return children_.Copy(); }
  // The live list, for readers that fire nothing while they walk it.
  const ChildSeq& ChildList() const { return children_; }

  // Names from below the root down to this one joined by "."; the root gives "".
  std::string FullName() const;
  // "Name", "Parent", "ClassName" or a property (its stored value, else its default); else the
  // error "%s is not a valid member of %s %q".
  Result<Value> Get(std::string_view member) const;
  // Get without the error: Nothing for an unknown member.
  Value ValueOf(std::string_view member) const;
  // The stored value or the default; the fast path for callers that hold the Prop.
  const Value& Read(const Prop& prop) const {
    const size_t at = storedAt(prop);
    return at ? values_[at - 1].second : prop.Default;
  }
  // The property's value by key; null when the class has no such property.
  const Value* Read(Key key) const {
    const Prop* prop = class_->FindProp(key);
    return prop ? &Read(*prop) : nullptr;
  }

  // The signal of a declared event, made on first request; null for an undeclared one.
  SignalRef Event(std::string_view name);
  // The event's signal, or the error "no %s signal" when the class does not declare it.
  Result<SignalRef> EventOrError(std::string_view name);
  // "Name", "Parent" or a property; else "%s is not a valid property name".
  Result<SignalRef> PropertyChanged(std::string_view name);
  SignalRef AttributeChanged(std::string_view name);
  // Fires an event's signal only when it exists.
  void FireIf(std::string_view event, std::span<const Value> args);

  InstanceRef FindFirstChild(std::string_view name, bool recursive = false) const;
  InstanceRef FindFirstChildOfClass(std::string_view className, bool isA = false) const;
  InstanceRef FindFirstAncestor(std::string_view text, bool isA = false) const;
  // Pre-order. With a budget, one step per instance walked; stops early when it ends.
  std::vector<InstanceRef> Descendants(Budget* budget = nullptr) const;
  bool IsDescendantOf(const Instance* other) const;

  // Attributes and tags.
  Value Attribute(std::string_view name) const;
  const std::map<std::string, Value, std::less<>>& Attributes() const { return attrs_; }
  bool HasTag(std::string_view tag) const { return tags_.find(tag) != tags_.end(); }
  const std::set<std::string, std::less<>>& Tags() const { return tags_; }

  // Changing.
  // A script's assignment; the value already has the property's kind (see Coerce).
  Result<void> Set(std::string_view member, const Value& value);
  // set: refuses a read-only property, else Store.
  Result<void> SetProp(const Prop& prop, const Value& value);
  // The same for a number, the common write, without a Value.
  Result<void> SetNumber(const Prop& prop, double number) {
    if (prop.ReadOnly) return readOnly(prop);
    StoreNumber(prop, number);
    return {};
  }
  // Host code's write: any property along the chain, read-only or not; unknown names are
  // ignored; not for "Name" or "Parent". Host writes are never refused for memory.
  void SetEngine(std::string_view member, const Value& value);
  void SetEngine(Key key, const Value& value) {
    if (const Prop* prop = class_->FindProp(key)) Store(*prop, value);
  }
  void Store(const Prop& prop, const Value& value);
  void StoreNumber(const Prop& prop, double number);
  Result<void> SetName(std::string name);
  Result<void> SetParent(const InstanceRef& parent);
  // Fires Destroying, destroys the children, detaches, cuts every connection and leaves the
  // model's index. Re-entered for an instance already being destroyed, it does nothing.
  void Destroy();
  void ClearAllChildren();
  // A copy of the subtree with fresh ids and no parent. One budget step per instance made; when
  // the budget ends the partial copy is destroyed and the error has kind kOutOfBudget.
  // (when a copy does not fit the memory ceiling, the error has kind kOutOfMemory).
  Result<InstanceRef> Clone(Budget* budget = nullptr);
  // Host code's write of an attribute (Nothing removes it), counted but never refused.
  void SetAttribute(const std::string& name, const Value& value);
  // A script's: past the memory ceiling it fails (kOutOfMemory) and changes nothing.
  Result<void> TrySetAttribute(const std::string& name, const Value& value);
  // True when the set changed.
  Result<bool> AddTag(const std::string& tag);

  // The bytes of memory counted for this instance (see Budget).
  int64_t Held() const { return held_; }
  // What an instance costs before any of its text.
  static constexpr int64_t kBaseBytes = 512;
  bool RemoveTag(std::string_view tag);

  // Other parts' host data. (The runtime finds an instance's script object in a weak table of
  // its own, so that nothing here keeps that object alive.)
  HostData Data;

 private:
  friend class DataModel;
  Instance(DataModel* dm, int64_t id, ClassRef cls, std::string name);

  using SignalMap = std::map<std::string, SignalRef, std::less<>>;
  static SignalRef signalIn(SignalMap& map, std::string_view name);
  // signalIn, retiring a signal made for a destroyed instance.
  SignalRef signalOf(SignalMap& map, std::string_view name);
  void propertyChanged(std::string_view name);
  // 1 + the place of the property's stored value in values_, or 0 when it has none.
  size_t storedAt(const Prop& prop) const {
    if (prop.Slot >= where_.size()) return 0;
    const uint16_t at = where_[prop.Slot];
    return at && values_[at - 1].first == &prop ? at : 0;
  }
  // A store of a property of another class is a bug of host code.
  void mustOwn(const Prop& prop) const;
  // The write of a value whose memory is counted already.
  void store(const Prop& prop, const Value& value);
  // The change in counted bytes that storing the value would make.
  int64_t growth(const Prop& prop, const Value& value) const;
  Result<void> setAttribute(const std::string& name, const Value& value, bool refusable);
  // Memory counting (see Budget): hold may refuse, keep never does; a negative change frees.
  bool hold(int64_t bytes);
  void keep(int64_t bytes);
  static Unexpected outOfMemory();
  // What a copy of this instance costs: its base, name, stored texts, attributes and tags.
  int64_t copyBytes() const;
  // Stores a first value of the property.
  void append(const Prop& prop, const Value& value);
  // After a store: the change flag and the change events.
  void stored(const Prop& prop);
  static Result<void> readOnly(const Prop& prop);
  void markGui();
  // Leaves the parent's list; returns the places looked at to find itself there.
  int64_t detach();
  void attach(Instance& parent);
  void ancestryChanged(const InstanceRef& parent);
  void finishDestroy();
  void cutConnections();
  // Charges a walk up the tree to the running script's budget (deep trees are the script's).
  void chargeWalk(int64_t walked) const;
  void releaseAll();  // at close: drops everything that could hold other objects

  DataModel* dm_;
  int64_t id_;
  ClassRef class_;
  std::string name_;
  Instance* parent_ = nullptr;
  ChildSeq children_;
  std::vector<std::pair<const Prop*, Value>> values_;
  // By property slot: 1 + the place of its stored value in values_, or 0 for none. Empty until
  // the first store.
  std::vector<uint16_t> where_;
  std::map<std::string, Value, std::less<>> attrs_;
  std::set<std::string, std::less<>> tags_;
  SignalMap signals_, changed_, attrSigs_;
  int64_t held_ = 0;  // bytes counted for this instance
  bool destroyed_ = false;
  bool destroying_ = false;
  bool locked_ = false;
};

}  // namespace tarvik::dm
