// Classes and their properties: the rows that drive the whole tree. A class is made once, with
// its superclass fixed at that moment, and never changes; instances keep the record they were
// made with even when a later definition replaces the class in a model's table.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scripting/dm/keys.h"
#include "scripting/dm/value.h"

namespace tarvik::dm {

// One property of a class, shared by every instance of it.
struct Prop {
  std::string Name;
  dm::Kind Kind = Kind::Text;
  std::string Enum;       // the enum's name for Kind::Enum, else empty
  Value Default;          // read while nothing is stored; Nothing for instance properties
  bool ReadOnly = false;  // scripts may not assign it; host code may
  bool Visual = false;    // a stored change on a GUI object marks the screen for relayout
  uint16_t Slot = 0;      // its place along its class's chain, root class first; set by the class
};

class Class {
 public:
  // The superclass may be null: the class then stands alone and inherits nothing.
  Class(std::string name, std::shared_ptr<const Class> super, bool service, bool creatable,
        std::vector<std::string> events, std::vector<Prop> props);
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  const std::string& Name() const { return name_; }
  const Class* Super() const { return super_.get(); }
  bool Creatable() const { return creatable_; }
  bool Service() const { return service_; }
  // This class or any superclass has the name.
  bool IsA(std::string_view name) const;
  bool IsA(ClassKey key) const { return isA_[static_cast<size_t>(key)]; }
  // IsA("GuiBase2d") or IsA("UIComponent"): its changes concern the screen.
  bool IsGui() const { return gui_; }
  // The nearest property of that name along the chain, or null.
  const Prop* FindProp(std::string_view name) const;
  // The same for a key, resolved when the class was made.
  const Prop* FindProp(Key key) const { return known_[static_cast<size_t>(key)]; }
  // Every property, the root class's first and this class's own last, each class's in
  // declaration order; a name that repeats is listed twice.
  std::vector<const Prop*> Props() const;
  bool HasEvent(std::string_view name) const;
  std::span<const Prop> OwnProps() const { return props_; }
  // The number of properties along the chain, and the one in a slot (Props() in slot order).
  size_t SlotCount() const { return bySlot_.size(); }
  const Prop* PropAt(size_t slot) const { return slot < bySlot_.size() ? bySlot_[slot] : nullptr; }
  // The class's own event names in byte order.
  std::span<const std::string> OwnEvents() const { return events_; }

 private:
  struct hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::string name_;
  std::shared_ptr<const Class> super_;
  bool service_, creatable_, gui_;
  std::vector<std::string> events_;  // own, sorted
  std::vector<Prop> props_;          // own, in declaration order; never resized after construction
  // Flattened along the chain when the class is made, so a lookup is one probe.
  std::unordered_map<std::string, const Prop*, hash, std::equal_to<>> lookup_;
  std::unordered_map<std::string, bool, hash, std::equal_to<>> allEvents_;
  std::vector<std::string> chain_;  // the names of this class and its superclasses
  std::array<const Prop*, kKeyCount> known_{};
  std::bitset<kClassKeyCount> isA_;
  std::vector<const Prop*> bySlot_;
};
using ClassRef = std::shared_ptr<const Class>;

// The classes every data model starts with, in definition order.
void DefineBuiltinClasses(std::unordered_map<std::string, ClassRef>& classes);

}  // namespace tarvik::dm
