/*
 * Builds the class table and the root, creates instances and hands out services and the local
 * player. NewInstance and Make both go through the private make, which numbers the instance and
 * enters it in two maps: byID_ owns it, while known_ watches it through a weak pointer. Service
 * and LocalPlayer build on Make. NewInstance and Service return errors for bad names, whereas Make
 * and MustService throw.
 */
#include "scripting/dm/data_model.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/text/quote.h"

namespace tarvik::dm {

DataModel::DataModel() {
  // The classes must come first: Make looks up "DataModel" in this table and throws if it is not
  // there.
  DefineBuiltinClasses(classes_);
  root_ = Make("DataModel", "Game");
  root_->SetLocked(true);
}

DataModel::~DataModel() {
  // Hold everything first, so that emptying one instance frees no other while we walk.
  std::vector<InstanceRef> all;
  all.reserve(known_.size());
  // Walks known_ and not byID_, so that instances already taken out of the index are emptied too
  // if something still holds them.
  for (const auto& [id, weak] : known_) {
    if (InstanceRef instance = weak.lock()) all.push_back(std::move(instance));
  }
  byID_.clear();
  services_.clear();
  root_.reset();
  for (const InstanceRef& instance : all) instance->releaseAll();
}

ClassRef DataModel::FindClass(std::string_view name) const {
  const auto found = classes_.find(std::string(name));
  return found == classes_.end() ? nullptr : found->second;
}

ClassRef DataModel::DefineClass(std::string name, std::string_view super, bool service, bool creatable,
                                std::vector<std::string> events, std::vector<Prop> props) {
  // The superclass is looked up before the new entry is stored, so a class that names itself as
  // its superclass inherits from the previous class of that name. The name is copied here and
  // moved only in the next statement, which still needs it.
  auto cls = std::make_shared<const Class>(name, FindClass(super), service, creatable, std::move(events),
                                           std::move(props));
  classes_[std::move(name)] = cls;
  return cls;
}

Result<InstanceRef> DataModel::NewInstance(std::string_view className) {
  ClassRef cls = FindClass(className);
  if (!cls || !cls->Creatable()) return Fail("unable to create an Instance of type {}", text::Q(className));
  const int64_t bytes = Instance::kBaseBytes + static_cast<int64_t>(cls->Name().size());
  // The bytes are claimed before the instance exists, so a refusal leaves nothing to undo. A
  // TextButton costs kBaseBytes plus 10 for its name.
  if (HostBudget && !HostBudget->Hold(bytes)) return Fail(kOutOfMemory, "not enough memory");
  InstanceRef made = make(cls, cls->Name());
  made->held_ = bytes;
  return made;
}

InstanceRef DataModel::Make(std::string_view className, std::string name, const InstanceRef& parent) {
  ClassRef cls = FindClass(className);
  if (!cls) throw std::logic_error("dm: no class " + std::string(className));
  InstanceRef instance = make(std::move(cls), std::move(name));
  instance->keep(Instance::kBaseBytes + static_cast<int64_t>(instance->name_.size()));
  if (parent) (void)instance->SetParent(parent);
  return instance;
}

InstanceRef DataModel::make(ClassRef cls, std::string name) {
  const int64_t id = ++nextID_;
  InstanceRef instance(new Instance(this, id, std::move(cls), std::move(name)));
  byID_.emplace(id, instance);
  // Expired entries are swept out only when the map reaches the threshold, which is then set to
  // twice the survivors but at least 1024. With 900 left the next sweep comes at 1800, with 300
  // left at 1024, so the cost of sweeping stays spread over many creations.
  if (known_.size() >= pruneAt_) {
    std::erase_if(known_, [](const auto& entry) { return entry.second.expired(); });
    pruneAt_ = std::max<size_t>(1024, known_.size() * 2);
  }
  known_.emplace(id, instance);
  // The hook runs before the caller has set a parent or recorded the bytes, so it sees a bare
  // instance.
  if (Made) Made(instance);
  return instance;
}

InstanceRef DataModel::ByID(int64_t id) const {
  const auto found = byID_.find(id);
  return found == byID_.end() ? nullptr : found->second;
}

InstanceRef DataModel::Find(int64_t id) const {
  const auto found = known_.find(id);
  return found == known_.end() ? nullptr : found->second.lock();
}

// Drops the index's own reference; Find still returns the instance for as long as something else
// holds it.
void DataModel::Forget(const Instance& instance) { byID_.erase(instance.Id()); }

Result<InstanceRef> DataModel::Service(std::string_view name) {
  if (const auto found = services_.find(name); found != services_.end()) return found->second;
  ClassRef cls = FindClass(name);
  if (!cls || !cls->Service()) return Fail("{} is not a valid Service name", text::Q(name));
  InstanceRef service = Make(name, std::string(name), root_);
  service->SetLocked(true);
  services_.emplace(std::string(name), service);
  return service;
}

InstanceRef DataModel::FindService(std::string_view name) const {
  const auto found = services_.find(name);
  return found == services_.end() ? nullptr : found->second;
}

InstanceRef DataModel::MustService(std::string_view name) {
  auto service = Service(name);
  if (!service) throw std::logic_error(service.error().Text());
  return *service;
}

InstanceRef DataModel::LocalPlayer(std::string_view name) {
  InstanceRef players = MustService("Players");
  // The name matters on the first call only: later calls return the existing player, whatever name
  // they pass. An empty property falls through to the creation below.
  if (auto* existing =
          std::get_if<InstanceRef>(&players->Read(*players->GetClass().FindProp("LocalPlayer")))) {
    if (*existing) return *existing;
  }
  InstanceRef player = Make("Player", std::string(name));
  player->SetEngine("DisplayName", std::string(name));
  // Both containers are put under the player before it joins Players, so code that reacts to its
  // arrival finds them in place.
  Make("PlayerGui", "PlayerGui", player)->SetLocked(true);
  Make("Backpack", "Backpack", player)->SetLocked(true);
  (void)player->SetParent(players);
  player->SetLocked(true);
  // Set before PlayerAdded fires, so that a handler can already read LocalPlayer.
  players->SetEngine("LocalPlayer", player);
  const Value arg = player;
  players->FireIf("PlayerAdded", {&arg, 1});
  return player;
}

void DataModel::watch(std::string_view event) {
  if (event == "AncestryChanged") watched_[kAncestryChanged] = true;
  if (event == "DescendantAdded") watched_[kDescendantAdded] = true;
  if (event == "DescendantRemoving") watched_[kDescendantRemoving] = true;
}

std::pair<bool, bool> DataModel::Changes() {
  const std::pair changes{visual_, structure_};
  visual_ = structure_ = false;
  return changes;
}

}  // namespace tarvik::dm
