// The game service and its companions on the data model, and the frame's synchronisation of
// the View into them.
#include <cmath>

#include "scripting/clientscript/channel.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/data_model.h"
#include "scripting/dm/numbers.h"

namespace tarvik::clientscript {

namespace {

// Marks a property as read-only for Set; Sync writes these through SetEngine instead.
dm::Prop readOnly(std::string name, dm::Kind kind, dm::Value def) {
  return {.Name = std::move(name), .Kind = kind, .Default = std::move(def), .ReadOnly = true};
}

// Script numbers are doubles, so integers beyond 2^53 lose their exact value here.
double num(int64_t v) { return static_cast<double>(v); }

// Fires an event of the instance's class chain, only when someone listens.
void fire(const dm::InstanceRef& instance, std::string_view event, std::span<const dm::Value> args) {
  instance->FireIf(event, args);
}

// Compares with the copies Sync stored when it last fired ActorsChanged.
bool sameActors(const Mirror& m, const exchange::View& v) {
  return m.LastSelf == v.Self && m.LastActors == v.Actors && m.LastFar == v.Far;
}

// Serves new and existing children alike. Slot is missing here because it is the child's key: it
// is written once, when the child is made.
void setSlot(const dm::InstanceRef& slot, const protocol::ItemSlot& item) {
  slot->SetAttribute("Item", num(item.Item));
  slot->SetAttribute("Name", item.Name);
  slot->SetAttribute("Amount", num(item.Amount));
  slot->SetAttribute("Graphic", num(item.Graphic));
  slot->SetAttribute("Equipped", item.Equipped);
}

// Brings the folder in line with the items, matching children by slot number as their name. A slot
// that stays filled keeps its instance, so connections scripts made on it survive a change of
// item.
void syncInventory(Context& c, const std::vector<protocol::ItemSlot>& items) {
  const dm::InstanceRef& folder = c.Game.Inventory;
  std::set<std::string, std::less<>> noted;
  for (const protocol::ItemSlot& item : items) {
    // An empty slot is not noted, so a child left from when it was filled is destroyed by the last
    // loop.
    if (item.Item == 0) continue;
    const std::string name = std::to_string(item.Slot);
    noted.insert(name);
    if (dm::InstanceRef slot = folder->FindFirstChild(name)) {
      setSlot(slot, item);
      continue;
    }
    // Attributes first, so that ChildAdded handlers find them set.
    dm::InstanceRef slot = c.Rt->DM().Make("Configuration", name);
    slot->SetAttribute("Slot", num(item.Slot));
    setSlot(slot, item);
    (void)slot->SetParent(folder);
  }
  for (const dm::InstanceRef& child : folder->Children()) {
    if (!noted.contains(child->Name())) child->Destroy();
  }
}

// Matches by position, not by spell name: with three children and two names, the first two get new
// values and the third is destroyed. The children are copied into a local vector first, so
// destroying them can't disturb the loop.
void syncSpells(Context& c, const std::vector<std::string>& names) {
  const std::vector<dm::InstanceRef> children = c.Game.Spells->Children();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i < children.size()) {
      (void)children[i]->Set("Value", names[i]);
      continue;
    }
    // Named from 1, so index 0 becomes "1". The value is set before the parent, so that ChildAdded
    // handlers find it.
    dm::InstanceRef value = c.Rt->DM().Make("StringValue", std::to_string(i + 1));
    (void)value->Set("Value", names[i]);
    (void)value->SetParent(c.Game.Spells);
  }
  for (size_t i = names.size(); i < children.size(); ++i) children[i]->Destroy();
}

void message(Context& c, const exchange::Message& m) {
  dm::InstanceRef storage = c.Rt->DM().MustService("ReplicatedStorage");
  // The first RemoteEvent of that name: another class holding the name stays beside it, and a
  // second message must not make yet another event that nobody listens to.
  dm::InstanceRef event;
  for (const dm::InstanceRef& child : storage->ChildList()) {
    if (child->Name() == m.Channel && child->IsA("RemoteEvent")) {
      event = child;
      break;
    }
  }
  // Made before the data is decoded, so a message that fails to decode still leaves its event in
  // ReplicatedStorage.
  if (!event) event = c.Rt->DM().Make("RemoteEvent", m.Channel, storage);
  luau::State& s = c.Rt->Vm();
  auto value = Decode(s, m.Data);
  if (!value) {
    c.Log.Report(fmt::format("message on {}: {}", m.Channel, value.error().Text()));
    return;
  }
  const dm::Value args[] = {c.Rt->FromLua(*value)};
  c.Rt->Within([&] { event->Event("OnClientEvent")->Fire(args); });
}

}  // namespace

// The property and event names here must match those Sync passes to SetEngine and fire. HideWorld
// is the one property scripts may set.
void DefineClasses(dm::DataModel& model) {
  model.DefineClass("Orvane", "Instance", true, false,
                    {"ConsoleMessage", "MapChanged", "ExtChanged", "ActorsChanged"},
                    {readOnly("Ready", dm::Kind::Bool, false),
                     readOnly("Tick", dm::Kind::Number, 0.0),
                     readOnly("MapId", dm::Kind::Number, 0.0),
                     readOnly("MapName", dm::Kind::Text, std::string()),
                     readOnly("WorldArea", dm::Kind::Rect, dm::Rect{}),
                     readOnly("Combat", dm::Kind::Bool, false),
                     readOnly("Aim", dm::Kind::Text, std::string()),
                     readOnly("SelectedSlot", dm::Kind::Number, 0.0),
                     readOnly("SelectedSpell", dm::Kind::Number, 0.0),
                     {.Name = "HideWorld", .Kind = dm::Kind::Bool, .Default = false, .Visual = true}});
  model.DefineClass("DataStoreService", "Instance", true, false, {}, {});
  model.DefineClass("DataStore", "Instance", false, false, {}, {});
}

// Copies one frame's input into the instances that scripts read. Messages are handled after the
// properties, attributes, inventory, spells and console, so their handlers find this frame's
// state; the panel comes last.
void Sync(Context& c, const exchange::Input& in) {
  Mirror& m = c.Game;
  const exchange::View& v = in.View;
  m.View = v;
  // An empty tile list means unchanged, here as on the stream, which cannot tell it from none.
  if (!in.Grid.empty()) {
    // Both change together, because TileTable uses GridArea to compute indexes into Grid; a new
    // grid under an old area would give the wrong tiles.
    m.Grid = in.Grid;
    m.GridArea = exchange::GridCover(in);
  }
  const dm::InstanceRef& svc = m.Service;
  svc->SetEngine("Ready", v.Ready);
  svc->SetEngine("Tick", num(v.Tick));
  // Turns position and size into two corners: X 10 with W 800 gives 10 and 810.
  svc->SetEngine("WorldArea", dm::Rect{{num(v.Area.X), num(v.Area.Y)},
                                       {num(v.Area.X + v.Area.W), num(v.Area.Y + v.Area.H)}});
  svc->SetEngine("Combat", v.Combat);
  svc->SetEngine("Aim", v.Aim);
  svc->SetEngine("SelectedSlot", num(v.Selected));
  svc->SetEngine("SelectedSpell", num(v.Spell));
  if (!sameActors(m, v)) {
    m.LastSelf = v.Self;
    m.LastActors = v.Actors;
    m.LastFar = v.Far;
    fire(svc, "ActorsChanged", {});
  }
  // A view without a map (id 0) leaves the last map in place, so going from 5 to 0 and back to 5
  // fires nothing. Id and name are both set before the event, so handlers read the new map from
  // the service as well.
  if (v.MapID != 0 && v.MapID != m.MapID) {
    m.MapID = v.MapID;
    svc->SetEngine("MapId", num(v.MapID));
    svc->SetEngine("MapName", v.MapName);
    const dm::Value args[] = {num(v.MapID), v.MapName};
    fire(svc, "MapChanged", args);
  }
  const dm::InstanceRef& p = m.Player;
  // An empty name means no rename: the player keeps the last one.
  if (!v.Self.Name.empty() && v.Self.Name != p->Name()) {
    (void)p->Set("Name", v.Self.Name);
    p->SetEngine("DisplayName", v.Self.Name);
  }
  const protocol::Stats& st = v.Stats;
  const std::pair<std::string_view, const protocol::Gauge*> gauges[] = {{"Health", &st.Health},
                                                                        {"Mana", &st.Mana},
                                                                        {"Stamina", &st.Stamina},
                                                                        {"Hunger", &st.Hunger},
                                                                        {"Thirst", &st.Thirst}};
  // Each gauge gives two attributes: Health at 30 of 100 becomes Health = 30 and MaxHealth = 100.
  for (const auto& [name, g] : gauges) {
    p->SetAttribute(std::string(name), num(g->Cur));
    p->SetAttribute("Max" + std::string(name), num(g->Max));
  }
  const std::pair<std::string_view, int64_t> numbers[] = {
      {"Gold", st.Gold},   {"Exp", st.Exp},           {"NextLevel", st.NextLevel},
      {"Level", st.Level}, {"Strength", st.Strength}, {"Agility", st.Agility},
      {"X", v.Self.X},     {"Y", v.Self.Y},           {"Heading", v.Self.Heading},
      {"State", v.State}};
  for (const auto& [name, n] : numbers) p->SetAttribute(std::string(name), num(n));
  // Only the lowest bit counts: a State of 5 is dead, 4 is not.
  p->SetAttribute("Dead", (v.State & 0x1) != 0);
  p->SetAttribute("Invisible", v.Self.Invisible);
  syncInventory(c, v.Inventory);
  syncSpells(c, v.Spells);
  for (const auto& [name, value] : v.Ext) {
    // A name not kept yet counts as the empty text.
    const auto kept = m.Ext.find(name);
    if (kept == m.Ext.end() ? value.empty() : kept->second == value) continue;
    // Stored before firing, so the mirror already holds the new text when handlers run. Names
    // absent from the view keep their earlier text.
    m.Ext.insert_or_assign(name, value);
    const dm::Value args[] = {name, value};
    fire(svc, "ExtChanged", args);
  }
  for (const std::string& line : v.Console) {
    m.History.push_back(line);
    const dm::Value args[] = {line};
    fire(svc, "ConsoleMessage", args);
  }
  // The size check also keeps end() - kHistoryLimit from pointing before begin(). With a limit of
  // 200, a history of 203 lines loses its oldest 3.
  if (m.History.size() > kHistoryLimit) m.History.erase(m.History.begin(), m.History.end() - kHistoryLimit);
  for (const exchange::Message& msg : in.Messages) message(c, msg);
  SyncPanel(c, v.Panel);
}

// Gives a table in every case: empty bytes, data that fails to decode and a value that is no table
// all end in an empty record, so scripts can index Attributes without a nil check.
luau::Table AttrsTable(const luau::State& s, std::span<const std::byte> bytes) {
  if (!bytes.empty()) {
    if (auto value = Decode(s, bytes)) {
      if (const luau::Table* t = value->If<luau::Table>()) {
        t->SetReadOnly(true);
        return *t;
      }
    }
  }
  return s.NewRecord({}, true);
}

// The field names and types here must agree with the kActor and kActors texts in reference.cpp;
// nothing compares them.
luau::Table ActorTable(const luau::State& s, const exchange::Actor& a) {
  const luau::State::Field fields[] = {
      {"Id", num(a.ID)},         {"Name", a.Name},          {"Guild", a.Guild},
      {"X", num(a.X)},           {"Y", num(a.Y)},           {"Heading", num(a.Heading)},
      {"Body", num(a.Body)},     {"Head", num(a.Head)},     {"Helmet", num(a.Helmet)},
      {"Weapon", num(a.Weapon)}, {"Shield", num(a.Shield)}, {"Invisible", a.Invisible},
      {"Kind", a.Kind},          {"Dead", a.Dead},          {"Attributes", AttrsTable(s, a.Attrs)}};
  return s.NewRecord(fields, true);
}

luau::Table FarTable(const luau::State& s, const exchange::FarActor& a) {
  const luau::State::Field fields[] = {{"Id", num(a.ID)},
                                       {"Kind", a.Kind},
                                       {"X", num(a.X)},
                                       {"Y", num(a.Y)},
                                       {"Attributes", AttrsTable(s, a.Attrs)}};
  return s.NewRecord(fields, true);
}

// Builds a fresh table for each call, so a script that changes it does not alter Grid. A tile
// outside GridArea gives an empty value.
luau::Value TileTable(const luau::State& s, const Mirror& m, int64_t x, int64_t y) {
  const exchange::Rect& a = m.GridArea;
  if (!a.Contains(x, y)) return {};
  // Tiles lie row by row: with an area at (100, 50) and 128 wide, tile (103, 52) has index 128 * 2
  // + 3 = 259. The wide type keeps the product from overflowing.
  const auto index = static_cast<__int128>(a.W) * (y - a.Y) + (x - a.X);
  // Grid may hold fewer tiles than GridArea promises, so being inside the area is not enough.
  if (index < 0 || index >= static_cast<__int128>(m.Grid.size())) return {};
  const exchange::Tile& tile = m.Grid[static_cast<size_t>(index)];
  luau::Table t = s.NewTable();
  t.RawSetString("Blocked", tile.Blocked);
  t.RawSetString("Trigger", num(tile.Trigger));
  luau::Table layers = s.NewTable();
  // Lua lists count from 1, so layer 0 goes to index 1.
  for (size_t i = 0; i < tile.Layers.size(); ++i)
    layers.RawSetInt(static_cast<int>(i + 1), num(tile.Layers[i]));
  t.RawSetString("Layers", layers);
  return t;
}

// Reads the positive number after the kind's prefix. Digits are read up to the first other
// character, so "12abc" gives 12, and "+7" gives 7; "-7", "0" and an empty rest give nothing.
std::optional<int64_t> AssetNumber(const dm::Value& value, std::string_view kind) {
  const auto* text = std::get_if<std::string>(&value);
  const std::string prefix = fmt::format("skarn://{}/", kind);
  if (!text || !std::string_view(*text).starts_with(prefix)) return std::nullopt;
  std::string_view rest = std::string_view(*text).substr(prefix.size());
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int64_t n = 0;
  size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    // Tested before multiplying, so that n * 10 + 9 still fits. The highest number that passes is
    // 9223372036854775799, slightly below INT64_MAX.
    if (n > (INT64_MAX - 9) / 10) return std::nullopt;
    n = n * 10 + (rest[digits] - '0');
  }
  if (digits == 0 || negative || n <= 0) return std::nullopt;
  return n;
}

}  // namespace tarvik::clientscript
