#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/data_model.h"
#include "scripting/script/method_sets.h"

namespace tarvik::clientscript {

namespace {

int64_t length(const std::string& s) { return static_cast<int64_t>(s.size()); }

// Stored values nest at most 65 levels (deeper ones are written as null); text from elsewhere
// is read no deeper than the runtime reads JSON.
constexpr int kStoredDepth = 256;

}  // namespace

ScriptStore::ScriptStore(const exchange::Store& saved) : data_(saved) {
  // Not checked here: the client checks what an engine hands back before it saves it.
  for (const auto& [k, v] : data_) size_ += length(k) + length(v);
}

Result<void> ScriptStore::Set(const std::string& key, std::string value) {
  if (key.empty() || length(key) > exchange::kStoreKeyMax) {
    return Fail("a key of 1 to {} bytes", exchange::kStoreKeyMax);
  }
  if (length(value) > exchange::kStoreValueMax)
    return Fail("a value of up to {} bytes", exchange::kStoreValueMax);
  const auto found = data_.find(key);
  const int64_t next = size_ + length(value) - (found == data_.end() ? -length(key) : length(found->second));
  if (next > exchange::kStoreTotalMax) return Fail("full ({} bytes)", exchange::kStoreTotalMax);
  data_.insert_or_assign(key, std::move(value));
  size_ = next;
  dirty_ = true;
  return {};
}

void ScriptStore::Remove(const std::string& key) {
  const auto found = data_.find(key);
  if (found == data_.end()) return;
  size_ -= length(found->first) + length(found->second);
  data_.erase(found);
  dirty_ = true;
}

const std::string* ScriptStore::Get(const std::string& key) const {
  const auto found = data_.find(key);
  return found == data_.end() ? nullptr : &found->second;
}

std::optional<exchange::Store> ScriptStore::TakeChange() {
  if (!dirty_) return std::nullopt;
  dirty_ = false;
  return data_;
}

namespace {

// The full key of a DataStore method: the store's prefix and the script's key. The receiver
// must be a DataStore that GetDataStore made: any other instance, or a copy that lost its
// prefix, would reach every package's keys. A store handed to another package stays its
// maker's: each package sees only its own keys, and only with the right to keep data.
std::string fullKey(Context& c, luau::State& s, const dm::InstanceRef& self, std::string_view method) {
  const auto* key = std::get_if<dm::StoreKey>(&self->Data);
  if (!self->IsA("DataStore") || !key || key->Prefix.empty()) s.ArgError(1, "DataStore expected");
  const std::string owner = c.Caller(s);
  if (!c.Grants.May(owner, "storage")) {
    s.RaiseError("{}: {} may not keep data (permission {})", method, owner, text::Q("storage"));
  }
  if (!key->Prefix.starts_with(AliasOf(owner) + "/")) {
    s.RaiseError("{}: {} may not reach another package's data", method, owner);
  }
  const std::string name = s.CheckString(2);
  const int64_t room = exchange::kStoreKeyMax - length(key->Prefix);
  if (name.empty() || length(name) > room) s.ArgError(2, fmt::format("a key of 1 to {} bytes", room));
  return key->Prefix + name;
}

}  // namespace

void StoreMethods(Context& c) {
  script::Runtime& rt = *c.Rt;
  rt.Methods("DataStoreService", {{"GetDataStore", [&c, &rt](luau::State& s, const dm::InstanceRef&) {
                                     const std::string owner = c.Caller(s);
                                     if (!c.Grants.May(owner, "storage")) {
                                       s.RaiseError("GetDataStore: {} may not keep data (permission {})",
                                                    owner, text::Q("storage"));
                                     }
                                     const std::string name = s.CheckString(2);
                                     dm::InstanceRef store = rt.DM().Make("DataStore", name);
                                     // The alias has no "/" and is unique in the engine, so no two owners'
                                     // prefixes can meet the way "base/x" + "n" and "base" + "x/n" would.
                                     store->Data = dm::StoreKey{AliasOf(owner) + "/" + name + "/"};
                                     return s.Return(rt.Handle(store));
                                   }}});
  rt.Methods("DataStore", {{"GetAsync",
                            [&c](luau::State& s, const dm::InstanceRef& self) {
                              const std::string* text = c.Store.Get(fullKey(c, s, self, "GetAsync"));
                              if (!text) return s.Return(nullptr);
                              auto parsed = json::Parse(*text, {.MaxDepth = kStoredDepth});
                              if (!parsed) return s.Return(*text);
                              auto value = script::FromJson(s, *parsed);
                              if (!value) return s.Return(*text);
                              return s.Return(*value);
                            }},
                           {"SetAsync",
                            [&c, &rt](luau::State& s, const dm::InstanceRef& self) {
                              const std::string key = fullKey(c, s, self, "SetAsync");
                              const luau::Value value = s.GetTop() >= 3 ? s.Get(3) : luau::Value();
                              auto plain = rt.Plain(value);
                              if (!plain) s.RaiseError("SetAsync: {}", plain.error().Text());
                              auto text = json::Write(*plain, json::kCompact);
                              if (!text) s.RaiseError("SetAsync: {}", text.error().Text());
                              if (auto set = c.Store.Set(key, std::move(*text)); !set) {
                                s.RaiseError("SetAsync: {}", set.error().Text());
                              }
                              return 0;
                            }},
                           {"RemoveAsync", [&c](luau::State& s, const dm::InstanceRef& self) {
                              c.Store.Remove(fullKey(c, s, self, "RemoveAsync"));
                              return 0;
                            }}});
}

}  // namespace tarvik::clientscript
