/*
 * Reads and edits the game's entries, kept in one JSON file, and a chosen set of rules kept in
 * TOML files. GameOp sends each operation to its function: list and entry look entries up by kind
 * and number, entry_set checks one field and writes the whole data file, and the option operations
 * compare or change rules against the Originals that OptionOriginals took earlier. Nothing is
 * remembered between requests: files are read again through the workspace, and a write passes
 * along the hash of the text it started from.
 */
#include "sample/standin/studio_game.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "creator/catalog/catalog.h"
#include "creator/studio/entries.h"
#include "creator/studio/paths.h"
#include "creator/studio/tomldoc.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "model/content/folder.h"
#include "model/serverdata/server.h"
#include "model/serverdata/server_map.h"

namespace tarvik::standin {

using studio::Reply;
using studio::Request;

namespace {

constexpr std::string_view kData = "server/data.json";

struct Table {
  std::string_view Kind, Key;
};
// Pairs the kind a request names with the key its entries lie under in the data file. The list
// reply offers its kinds in this order.
constexpr std::array<Table, 4> kTables{
    {{"npc", "npcs"}, {"item", "items"}, {"spell", "spells"}, {"quest", "quests"}}};

// Empty for an unknown kind, which list tests before it goes on.
std::string_view tableOf(std::string_view kind) {
  for (const Table& t : kTables)
    if (t.Kind == kind) return t.Key;
  return {};
}

// The value at a dotted key; null when any part is missing.
const json::Value* at(const json::Value& root, std::string_view key) {
  // Goes down one part a round. In "loot.drops.0.item" the 0 is an index because "drops" is an
  // array; in an object the same digits would be looked up as a key. An index outside the array,
  // or a part below a plain value, ends in null.
  const json::Value* v = &root;
  for (size_t start = 0;;) {
    const size_t dot = key.find('.', start);
    const std::string_view part = key.substr(start, dot == std::string_view::npos ? key.npos : dot - start);
    if (v->IsArray()) {
      const Result<int64_t> i = text::ParseInt(part);
      if (!i || *i < 0 || size_t(*i) >= v->Items().size()) return nullptr;
      v = &v->Items()[size_t(*i)];
    } else if (v->IsObject()) {
      v = v->Find(part);
      if (v == nullptr) return nullptr;
    } else {
      return nullptr;
    }
    // Tested after the step down, so the last part has been followed before the value is returned.
    if (dot == std::string_view::npos) return v;
    start = dot + 1;
  }
}

// Puts the value at a dotted key, making the objects on the way.
Result<void> put(json::Value& root, std::string_view key, json::Value value) {
  json::Value* v = &root;
  for (size_t start = 0;;) {
    const size_t dot = key.find('.', start);
    const std::string part(key.substr(start, dot == std::string_view::npos ? key.npos : dot - start));
    // The last part is where the value goes: it replaces an element the array already has, or sets
    // a key of an object. Arrays do not grow here.
    if (dot == std::string_view::npos) {
      if (v->IsArray()) {
        const Result<int64_t> i = text::ParseInt(part);
        if (!i || *i < 0 || size_t(*i) >= v->Items().size()) return Fail("{}: no existe", key);
        v->Items()[size_t(*i)] = std::move(value);
        return {};
      }
      if (!v->IsObject()) return Fail("{}: no existe", key);
      v->Set(part, std::move(value));
      return {};
    }
    if (v->IsArray()) {
      const Result<int64_t> i = text::ParseInt(part);
      if (!i || *i < 0 || size_t(*i) >= v->Items().size()) return Fail("{}: no existe", key);
      v = &v->Items()[size_t(*i)];
    } else if (v->IsObject()) {
      // With "combat.hp.max" on an entry that has no "combat", this makes "combat" and then "hp"
      // before the last part is set. The part is looked up again after Set, so that v points at
      // the stored object and not at a temporary.
      if (v->Find(part) == nullptr) v->Set(part, json::Value::Object());
      v = v->Find(part);
    } else {
      return Fail("{}: no existe", key);
    }
    start = dot + 1;
  }
}

// Keeps the exact bytes beside the tree parsed from them, because their hash, not one of a
// rewritten tree, tells whether the file has changed.
struct Data {
  json::Value Root;
  std::string Bytes;
};

Result<Data> readData(const studio::Workspace& w) {
  TRY(const studio::Contents contents, w.Read(kData));
  if (!contents.Bytes) return Fail("{}: no existe", kData);
  TRY(json::Value root, json::Parse(*contents.Bytes));
  return Data{std::move(root), *contents.Bytes};
}

// Entries are keyed by their number written as text. The result points into root and must not
// outlive it.
const json::Value* entryOf(const json::Value& root, std::string_view kind, int64_t num) {
  const json::Value* table = root.Find(tableOf(kind));
  return table == nullptr ? nullptr : table->Find(std::to_string(num));
}

// A missing value, one of another type and a number that does not parse as an integer all read as
// 0, so the summaries need no case for absent fields.
int64_t integer(const json::Value* v) {
  if (v == nullptr || !v->IsNumber()) return 0;
  return text::ParseInt(v->Text()).value_or(0);
}

std::string textOf(const json::Value* v) { return v != nullptr && v->IsString() ? v->Text() : std::string(); }

// A kind with no picture of its own, such as a quest, gets an empty look.
studio::Look lookOf(std::string_view kind, const json::Value& e) {
  if (kind == "npc") return {.Body = integer(e.Find("body")), .Head = integer(e.Find("head"))};
  if (kind == "item") return {.Graphic = integer(e.Find("graphic"))};
  if (kind == "spell") return {.FX = integer(e.Find("fx"))};
  return {};
}

std::string summaryOf(std::string_view kind, const json::Value& e) {
  if (kind == "npc")
    return fmt::format("vida {} · oro {}", integer(at(e, "combat.hp.max")), integer(at(e, "loot.gold")));
  if (kind == "item") return fmt::format("precio {}", integer(e.Find("value")));
  if (kind == "spell") return fmt::format("maná {}", integer(e.Find("mana")));
  if (kind == "quest") return fmt::format("nivel {}", integer(e.Find("level")));
  return {};
}

// Applied to the search text and to the names alike; a comparison with just one side folded would
// miss matches.
std::string fold(std::string_view text) { return studio::Fold(text::ToLower(text)); }

Result<Reply> list(const studio::Workspace& w, const Request& r) {
  const std::string kind = r.Kind.empty() ? "npc" : r.Kind;
  if (tableOf(kind).empty()) return Fail("list: no hay una lista {}", kind);
  TRY(const Data data, readData(w));
  // The rows point into data.Root, so data has to stay alive and unchanged until the reply is
  // filled.
  std::vector<std::pair<int64_t, const json::Value*>> rows;
  if (const json::Value* table = data.Root.Find(tableOf(kind))) {
    const std::string wanted = fold(r.Text);
    for (const json::Member& m : table->Members()) {
      const Result<int64_t> num = text::ParseInt(m.Key);
      if (!num) continue;
      const std::string name = fold(textOf(m.Val.Find("name")));
      // A search matches part of a name or the whole number: "12" finds entry 12 and names
      // containing "12", but not entry 112.
      if (!wanted.empty() && name.find(wanted) == std::string::npos && m.Key != r.Text) continue;
      rows.emplace_back(*num, &m.Val);
    }
  }
  // Sorted by value, since the file may hold its keys in another order, for instance 10 before 9
  // when ordered as text.
  std::ranges::sort(rows, {}, &std::pair<int64_t, const json::Value*>::first);
  // Counted before the page is cut, so the client learns how many entries match in all.
  Reply reply{.OK = true, .Total = int64_t(rows.size())};
  for (const Table& t : kTables)
    if (data.Root.Find(t.Key) != nullptr) reply.Kinds.emplace_back(t.Kind);
  // A Limit of 0 still gives one row and a large one is held to 200. With 230 rows, an Offset of
  // 200 and a Limit of 50, the page holds rows 200 to 229.
  const int64_t limit = std::clamp<int64_t>(r.Limit, 1, 200);
  for (int64_t i = std::max<int64_t>(r.Offset, 0); i < int64_t(rows.size()) && i < r.Offset + limit; ++i) {
    const auto& [num, e] = rows[size_t(i)];
    reply.Entries.push_back({.Num = num,
                             .Name = textOf(e->Find("name")),
                             .Look = lookOf(kind, *e),
                             .Summary = summaryOf(kind, *e)});
  }
  return reply;
}

// The field's value as raw JSON, its zero when the entry leaves it out.
std::string valueOf(const studio::Field& f, const json::Value& e) {
  if (const json::Value* v = at(e, f.Key)) return json::Write(*v).value_or("null");
  if (f.Kind == "int") return "0";
  if (f.Kind == "bool") return "false";
  // A choice left out of the entry shows as its first option, encoded so that it comes quoted like
  // any JSON text.
  if (f.Kind == "choice" && !f.Choices.empty()) return json::Encode(f.Choices.front().Value).value_or("\"\"");
  return "\"\"";
}

// Every creature spawn of the game's maps, map by map: the placed ones, then the middle of each
// area where a kind appears.
struct Spawn {
  int64_t Map = 0;
  serverdata::NPCSpawn At;
};
std::vector<Spawn> spawns(const files::Path& base) {
  std::vector<Spawn> out;
  const Result<content::NumberedFiles> maps =
      content::ListNumbered(base, content::kServerMapsFolder, ".json");
  // Maps are passed over rather than reported: a failed listing gives no spawns, and a map that
  // cannot be read or decoded is skipped while the others still count.
  if (!maps) return out;
  for (const int64_t map : maps->Numbers) {
    const Result<std::string> bytes = files::ReadBeneath(base, maps->Names.at(map), files::kDataCap);
    if (!bytes) continue;
    const Result<serverdata::ServerMap> decoded = content::DecodeJson<serverdata::ServerMap>(*bytes);
    if (!decoded) continue;
    for (const serverdata::NPCSpawn& s : decoded->NPCs) out.push_back({map, s});
    // An area is reduced to one point: X 10 with W 6 gives 13.
    for (const serverdata::SpawnArea& a : decoded->Spawns)
      out.push_back({map, {.X = a.X + a.W / 2, .Y = a.Y + a.H / 2, .NPC = a.NPC}});
  }
  return out;
}

// Where a creature appears on the maps of the game, and what it drops.
std::vector<studio::Ref> refsOf(const files::Path& base, const json::Value& root, std::string_view kind,
                                int64_t num, const json::Value& e) {
  std::vector<studio::Ref> refs;
  if (kind != "npc") return refs;
  int64_t shown = 0;
  for (const Spawn& s : spawns(base)) {
    // The count goes up for this creature's spawns alone, because || does not reach it for others,
    // so the first three places are shown.
    if (s.At.NPC != num || ++shown > 3) continue;
    refs.push_back({.Group = "Aparece en",
                    .Text = fmt::format("Mapa {} ({}, {})", s.Map, s.At.X, s.At.Y),
                    .Map = s.Map,
                    .X = s.At.X,
                    .Y = s.At.Y});
  }
  if (const json::Value* drops = at(e, "loot.drops"); drops != nullptr && drops->IsArray()) {
    for (const json::Value& d : drops->Items()) {
      const int64_t item = integer(d.Find("item"));
      const json::Value* named = entryOf(root, "item", item);
      // A drop that names no item, or one the item table lacks, has no name to show and is left
      // out.
      if (item == 0 || named == nullptr) continue;
      refs.push_back({.Group = "Suelta", .Text = textOf(named->Find("name")), .Kind = "item", .Num = item});
    }
  }
  return refs;
}

// The entry itself is read through the workspace, while the places where it appears come from the
// maps under `base`, which may be another folder.
Result<Reply> entry(const studio::Workspace& w, const files::Path& base, const Request& r) {
  const studio::EntryKind* kind = studio::KindOf(r.Kind);
  if (kind == nullptr) return Fail("entry: no hay entradas {}", r.Kind);
  TRY(const Data data, readData(w));
  const json::Value* e = entryOf(data.Root, r.Kind, r.Num);
  if (e == nullptr) return Fail("no hay {} {}", kind->Noun, r.Num);
  studio::EntryInfo info{.Kind = r.Kind,
                         .Num = r.Num,
                         .Name = textOf(e->Find("name")),
                         .Look = lookOf(r.Kind, *e),
                         .Summary = summaryOf(r.Kind, *e),
                         .Sha256 = studio::Sum(data.Bytes)};
  for (const studio::FieldDef& def : kind->Fields) {
    // A field that depends on another key is left out when the entry lacks that key.
    if (!def.Needs.empty() && at(*e, def.Needs) == nullptr) continue;
    // A copy, because the definition is shared by all entries of the kind and just this reply gets
    // the value.
    studio::Field f = def.Field;
    f.Value.Text = valueOf(f, *e);
    info.Fields_.push_back(std::move(f));
  }
  info.Refs = refsOf(base, data.Root, r.Kind, r.Num, *e);
  return Reply{.OK = true, .Entry_ = std::move(info)};
}

// The value checked against its field's table row.
Result<json::Value> checked(const studio::Field& f, std::string_view raw) {
  // The raw value must be JSON, so a text comes with its quotes and a bare word fails here.
  TRY(json::Value v, json::Parse(raw));
  if (f.Kind == "int") {
    // The "no" is a mere marker; the next line replaces it with a message that names the field.
    const Result<int64_t> n = v.IsNumber() ? text::ParseInt(v.Text()) : Fail("no");
    if (!n) return Fail("{} es un número entero", f.Label);
    if (*n < f.Min || *n > f.Max) return Fail("{} va de {} a {}", f.Label, f.Min, f.Max);
  } else if (f.Kind == "bool") {
    if (!v.IsBool()) return Fail("{} es sí o no", f.Label);
  } else if (f.Kind == "text") {
    // For a text, Min and Max bound its length in code points, not bytes: "maná" counts 4 although
    // it takes 5 bytes in UTF-8.
    const size_t n = v.IsString() ? text::CountCodePoints(v.Text()) : 0;
    if (!v.IsString() || int64_t(n) < f.Min || int64_t(n) > f.Max)
      return Fail("{} es un texto de {} a {} letras", f.Label, f.Min, f.Max);
  } else if (f.Kind == "choice") {
    const bool known = v.IsString() && std::ranges::any_of(f.Choices, [&](const studio::Choice& c) {
                         return c.Value == v.Text();
                       });
    if (!known) return Fail("{} no tiene esa opción", f.Label);
  }
  return v;
}

Result<Reply> entrySet(const studio::Workspace& w, std::string_view who, const Request& r) {
  const studio::EntryKind* kind = studio::KindOf(r.Kind);
  if (kind == nullptr) return Fail("entry_set: no hay entradas {}", r.Kind);
  // The key has to be among the kind's fields, so a request cannot put a value anywhere else in
  // the data file.
  const auto def =
      std::ranges::find_if(kind->Fields, [&](const studio::FieldDef& d) { return d.Field.Key == r.Key; });
  if (def == kind->Fields.end()) return Fail("{} no tiene el campo {}", kind->Noun, r.Key);
  TRY(Data data, readData(w));
  const json::Value* e = entryOf(data.Root, r.Kind, r.Num);
  if (e == nullptr) return Fail("no hay {} {}", kind->Noun, r.Num);
  TRY(json::Value value, checked(def->Field, r.Value));
  // Looked up a second time for a value that can be changed. The dereferences hold because entryOf
  // has just found the same table and number.
  json::Value& entryValue = *data.Root.Find(tableOf(r.Kind))->Find(std::to_string(r.Num));
  TRY_VOID(put(entryValue, r.Key, std::move(value)));
  // Written back as the server's own record, so its keys keep their order.
  serverdata::Server server;
  // A tree that the server's record does not accept fails here, before anything is written.
  TRY_VOID(json::FromValue(data.Root, server));
  TRY(const std::string bytes, json::Encode(server, json::kContent));
  // The hash is that of the bytes this edit started from, so a change that slips in between the
  // read and the write is refused, not overwritten.
  TRY(const studio::Written written, w.Write(who, kData, bytes, studio::Sum(data.Bytes)));
  return Reply{.OK = true, .Pending = written.Pending, .Live = written.Applied, .Change_ = written.ID};
}

// The sample's rules offered as options.
struct Offered {
  std::string_view File, Key, Topic, Group, Name, Kind;
  // Bounds for the "int" rows; the others leave them at 0.
  int64_t Min = 0, Max = 0;
  bool Restart = false;
  // Room for two choices. A pair with an empty value is an unused slot, which optionOf skips.
  std::array<std::array<std::string_view, 2>, 2> Choices{};
};
// File and Key together make the option's id, so no two rows may share both. The topic must be a
// key of kTopics, or the option is counted under none of them.
constexpr std::array<Offered, 8> kOffered{{
    {"rules/progress.toml", "first_level_exp", "progreso", "Niveles", "Experiencia del primer nivel", "int",
     1, 1000000, true},
    {"rules/progress.toml", "skills_stop_at", "progreso", "Niveles", "Tope de las habilidades", "int", 1,
     1000},
    {"rules/progress.toml", "sailing_factor", "progreso", "Navegar", "Factor de navegación", "float"},
    {"rules/progress.toml", "exp_curve", "progreso", "Niveles", "Curva de experiencia", "advanced"},
    {"rules/combat.toml", "gold_to_killer", "combate", "", "El oro va al que mata", "bool"},
    {"rules/combat.toml",
     "meditating_attack",
     "combate",
     "",
     "Golpe al que medita",
     "choice",
     0,
     0,
     false,
     {{{"wakes", "Lo despierta"}, {"ignored", "No lo despierta"}}}},
    {"rules/trade.toml", "sell_divisor", "comercio", "", "Divisor de venta", "int", 1, 100},
    {"rules/trade.toml", "win_percent", "comercio", "", "Ganancia de las apuestas (%)", "int", 0, 100},
}};

struct Topic {
  std::string_view Key, Name, Doc;
};
// The reply lists the topics in this order, those without any option included.
constexpr std::array<Topic, 3> kTopics{{{"progreso", "Progreso", "Niveles, experiencia y habilidades."},
                                        {"combate", "Combate", "Cómo se pelea y qué gana el que mata."},
                                        {"comercio", "Comercio", "Ventas y apuestas."}}};

std::string literalIn(const std::string& bytes, std::string_view key) {
  const Result<studio::Doc> doc = studio::ParseDoc(bytes);
  if (!doc) return {};
  // Split at the last dot, so "a.b.c" is key "c" of table "a.b", and a key without a dot belongs
  // to no table.
  const size_t dot = key.rfind('.');
  const std::string_view table = dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
  const std::string_view name = dot == std::string_view::npos ? key : key.substr(dot + 1);
  for (const studio::Entry& e : doc->Entries)
    if (e.Table == table && e.Key == name && e.Item == 0) return e.Value;
  // A missing key and a file that does not parse both give an empty text, which callers take as
  // not found.
  return {};
}

// For example "rules/trade.toml|sell_divisor". The same id keys the Originals and names the rule
// in option_set and option_reset.
std::string idOf(const Offered& o) { return fmt::format("{}|{}", o.File, o.Key); }

Result<studio::Option> optionOf(const studio::Workspace& w, const Originals& originals, const Offered& o) {
  TRY(const studio::Contents contents, w.Read(o.File));
  const catalog::Explained explained = catalog::Explain(o.File, o.Key);
  studio::Option option{.File = std::string(o.File),
                        .Key = std::string(o.Key),
                        .Type = explained.Type,
                        .Help = explained.Help,
                        .ID = idOf(o),
                        .Topic = std::string(o.Topic),
                        .Group = std::string(o.Group),
                        .Name = std::string(o.Name),
                        .Kind = std::string(o.Kind),
                        .Min = o.Min,
                        .Max = o.Max,
                        .Restart = o.Restart};
  // The value stays as the file's literal. Without a file or without the key it stays empty, and
  // so Found is false.
  if (contents.Bytes) option.Value = literalIn(*contents.Bytes, o.Key);
  option.Found = !option.Value.empty();
  // A rule with no original keeps an empty one, and optionSet refuses to reset it.
  if (const auto original = originals.find(option.ID); original != originals.end())
    option.Original = original->second;
  for (const auto& [value, label] : o.Choices)
    if (!value.empty()) option.Choices.push_back({std::string(value), std::string(label)});
  return option;
}

Result<Reply> options(const studio::Workspace& w, const Originals& originals, const Request& r) {
  Reply reply{.OK = true};
  std::vector<studio::Option> all;
  for (const Offered& o : kOffered) {
    Result<studio::Option> option = optionOf(w, originals, o);
    // A rule whose file cannot be read is left out, and the rest are still shown.
    if (option) all.push_back(*std::move(option));
  }
  for (const Topic& t : kTopics) {
    studio::OptionTopic topic{
        .Key = std::string(t.Key), .Name = std::string(t.Name), .Doc = std::string(t.Doc)};
    // The topics are counted over all the options, before the search narrows them and before the
    // loop below moves them out of `all`; in the other order the counts would read moved-from
    // options.
    for (const studio::Option& o : all) {
      if (o.Topic != t.Key) continue;
      ++topic.Count;
      topic.Changed += o.Changed();
    }
    reply.Topics.push_back(std::move(topic));
  }
  const std::string wanted = fold(r.Text);
  for (studio::Option& o : all) {
    const bool inTopic = !r.Kind.empty() && o.Topic == r.Kind;
    const bool found = !wanted.empty() && (fold(o.Name).find(wanted) != std::string::npos ||
                                           fold(o.Key).find(wanted) != std::string::npos);
    // A search text looks through every topic and overrides Kind; without one, the topic in Kind
    // decides. With neither, the reply holds the topics but no options.
    if (wanted.empty() ? inTopic : found) reply.Options.push_back(std::move(o));
  }
  reply.Total = int64_t(reply.Options.size());
  return reply;
}

Result<Reply> optionSet(const studio::Workspace& w, const Originals& originals, std::string_view who,
                        const Request& r, bool reset) {
  const auto offered = std::ranges::find_if(kOffered, [&](const Offered& o) { return idOf(o) == r.Key; });
  if (offered == kOffered.end()) return Fail("no hay una regla {}", r.Key);
  TRY(const studio::Option option, optionOf(w, originals, *offered));
  std::string literal;
  if (reset) {
    if (option.Original.empty()) return Fail("{} no tiene un valor original", option.Name);
    // The original was copied from a file as its literal, so it needs no conversion, unlike a
    // typed value.
    literal = option.Original;
  } else {
    // The value comes as the game master typed it; it becomes the file's literal here.
    TRY(literal, option.Literal(r.Value));
  }
  // Read here for the whole text, since the option above carries no more than the one value.
  TRY(const studio::Contents contents, w.Read(offered->File));
  // Without a file the edit starts from an empty text, and the write below then gets an empty hash
  // instead of the hash of that text.
  const std::string bytes = contents.Bytes.value_or("");
  TRY(const studio::Doc doc, studio::ParseDoc(bytes));
  const std::string_view key = offered->Key;
  const size_t dot = key.rfind('.');
  // The key is split as in literalIn, so the value lands where the next read looks for it.
  TRY(const std::string edited,
      doc.Put(dot == std::string_view::npos ? std::string_view() : key.substr(0, dot),
              dot == std::string_view::npos ? key : key.substr(dot + 1), literal));
  TRY(const studio::Written written,
      w.Write(who, offered->File, edited, contents.Bytes ? studio::Sum(bytes) : ""));
  return Reply{.OK = true, .Pending = written.Pending, .Live = written.Applied, .Change_ = written.ID};
}

}  // namespace

// Reads the folder directly and not through a workspace, so the values are those of the files in
// `base` itself. Rules that are absent or unreadable get no entry in the map.
Originals OptionOriginals(const files::Path& base) {
  Originals out;
  for (const Offered& o : kOffered)
    if (const Result<std::string> bytes = files::ReadBeneath(base, o.File, files::kDataCap))
      if (std::string literal = literalIn(*bytes, o.Key); !literal.empty()) out[idOf(o)] = std::move(literal);
  return out;
}

bool IsGameOp(std::string_view op) {
  static constexpr std::array<std::string_view, 7> kOps{"list",    "entry",      "entry_set",
                                                        "options", "option_set", "option_reset"};
  return std::ranges::find(kOps, op) != kOps.end();
}

// The editor calls this for names that IsGameOp accepts, so a new operation has to be added in
// both places.
Result<Reply> GameOp(const studio::Workspace& w, const files::Path& base, const Originals& originals,
                     std::string_view who, const Request& r) {
  if (r.Op == "list") return list(w, r);
  if (r.Op == "entry") return entry(w, base, r);
  if (r.Op == "entry_set") return entrySet(w, who, r);
  if (r.Op == "options") return options(w, originals, r);
  if (r.Op == "option_set") return optionSet(w, originals, who, r, false);
  if (r.Op == "option_reset") return optionSet(w, originals, who, r, true);
  return Fail("studio: {} no es una operación de este servidor", r.Op);
}

}  // namespace tarvik::standin
