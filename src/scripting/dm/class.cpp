/*
 * Flattens the superclass chain into tables of the class's own once, in the constructor, so the
 * queries below only read. The name and slot tables start as copies of the superclass's and this
 * class's rows go on top, so an own property hides an inherited one by name while both keep a
 * slot.
 */
#include "scripting/dm/class.h"

#include <algorithm>

namespace tarvik::dm {

Class::Class(std::string name, std::shared_ptr<const Class> super, bool service, bool creatable,
             std::vector<std::string> events, std::vector<Prop> props)
    : name_(std::move(name)),
      super_(std::move(super)),
      service_(service),
      creatable_(creatable),
      events_(std::move(events)),
      props_(std::move(props)) {
  std::sort(events_.begin(), events_.end());
  events_.erase(std::unique(events_.begin(), events_.end()), events_.end());
  if (super_) {
    lookup_ = super_->lookup_;
    allEvents_ = super_->allEvents_;
    chain_ = super_->chain_;
  }
  chain_.push_back(name_);
  if (super_) bySlot_ = super_->bySlot_;
  // Numbering carries on where the superclass stopped; the inherited pointers stay valid because
  // super_ keeps their owner alive.
  for (Prop& prop : props_) {
    prop.Slot = static_cast<uint16_t>(bySlot_.size());
    bySlot_.push_back(&prop);
  }
  for (const Prop& prop : props_) lookup_[prop.Name] = &prop;  // a later one of the same name wins
  for (const std::string& event : events_) allEvents_[event] = true;
  // IsA reads chain_ and FindProp reads lookup_, so both must be complete by here.
  gui_ = IsA("GuiBase2d") || IsA("UIComponent");
  for (size_t k = 0; k < kKeyCount; ++k) known_[k] = FindProp(kKeyNames[k]);
  for (size_t k = 0; k < kClassKeyCount; ++k) isA_[k] = IsA(kClassKeyNames[k]);
}

bool Class::IsA(std::string_view name) const {
  return std::find(chain_.begin(), chain_.end(), name) != chain_.end();
}

const Prop* Class::FindProp(std::string_view name) const {
  const auto found = lookup_.find(name);
  return found == lookup_.end() ? nullptr : found->second;
}

std::vector<const Prop*> Class::Props() const { return bySlot_; }

bool Class::HasEvent(std::string_view name) const { return allEvents_.find(name) != allEvents_.end(); }

}  // namespace tarvik::dm
