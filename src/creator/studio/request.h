// The editor's request and reply records, as JSON texts exchanged with the game server. A
// request names its operation in "op"; every other member is left out while it holds its zero
// value, so a request carries only what its operation reads. The reply always says "ok" and
// carries the members its operation answers in.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "creator/studio/entries.h"
#include "creator/studio/option.h"
#include "creator/studio/tomldoc.h"
#include "creator/studio/workspace.h"
#include "foundation/fields/fields.h"
#include "foundation/json/codec.h"
#include "model/grid/shape.h"
#include "model/serverdata/server_map.h"
#include "model/world/place.h"

namespace tarvik::studio {

using Pair = std::array<int64_t, 2>;  // a tile [x, y]

// One tile change; an absent graphic, blocked or trigger leaves that property as it is.
struct TilePaint {
  // Both coordinates are written even when they are 0, because neither has an omit option below.
  int64_t X = 0, Y = 0;
  int64_t W = 0, H = 0;  // 0: one tile
  int64_t Layer = 0;
  // An optional that holds 0 still counts as present under kOmitEmpty, so the order to empty a
  // layer reaches the server. A plain integer with kOmitZero would lose it and look like "leave as
  // it is".
  std::optional<int64_t> Graphic;  // 0 empties the layer
  std::optional<bool> Blocked;
  std::optional<int64_t> Trigger;
  // The comma operator calls f from left to right, so the order written here is the order in which
  // members are visited, and the result is that of the last call. The list is a template over f,
  // so one list serves whatever visitor is passed in. A member missing here never reaches a
  // visitor.
  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("x", &TilePaint::X), f("y", &TilePaint::Y), f("w", &TilePaint::W, kOmitZero),
           f("h", &TilePaint::H, kOmitZero), f("layer", &TilePaint::Layer, kOmitZero),
           f("graphic", &TilePaint::Graphic, kOmitEmpty), f("blocked", &TilePaint::Blocked, kOmitEmpty),
           f("trigger", &TilePaint::Trigger, kOmitEmpty);
  }
};

// The map part of a map operation.
struct MapRequest {
  // Written even when 0, unlike the rest of this record.
  int64_t Map = 0;
  // The rectangle form of an area; the terrain and restore tools fill it from x, y, ancho and
  // alto. It goes out next to Tiles and Route, and whichever form was not given stays zero or
  // empty and leaves no key.
  int64_t X = 0, Y = 0, W = 0, H = 0;
  std::vector<TilePaint> Paint;
  // The removing 0 is also the value kOmitZero drops, so a removal goes out without an "npc" key
  // and the reader has to take the missing key as 0.
  int64_t NPC = 0;  // 0 removes the creature spawn on the tile
  int64_t Item = 0, Amount = 0;
  std::optional<world::Position> To;  // an exit's destination
  int64_t Radius = 0;
  // Held as raw JSON, where MapArea::Info is the full record, so that it can name just some of the
  // members.
  json::Raw Info;  // the map-information members to change
  // Read together with Remove: the same terrain name is either painted on the area or taken off
  // it.
  std::string Terrain;
  // An area given tile by tile, used by both map_terrain and map_restore in place of the
  // rectangle.
  std::vector<Pair> Tiles;
  // The points of a path or a river in walking order; reordering them changes the ground they
  // cover.
  std::vector<Pair> Route;
  bool Remove = false;
  std::string Prefab;
  int64_t Variant = 0;
  bool Force = false;
  int64_t Near = 0;
  bool Try = false;
  std::vector<Pair> Points;
  bool Auto = false;  // the two points are a start and an end; the server finds the way
  int64_t Width = 0;
  bool Closed = false;
  std::vector<Pair> Gaps;
  std::vector<Pair> Polygon;
  // These three are dropped when 0, so a seed of 0 and no seed give the same text and cannot be
  // told apart by the reader.
  int64_t Density = 0, Spacing = 0, Seed = 0;
  std::vector<Pair> Keep;

  // Numbers, flags and strings use kOmitZero, while lists and optionals use kOmitEmpty. A new
  // member needs the matching option, or its key appears in every request that has an area.
  static constexpr auto Fields(auto& f) {
    using M = MapRequest;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("map", &M::Map), f("x", &M::X, kOmitZero), f("y", &M::Y, kOmitZero), f("w", &M::W, kOmitZero),
           f("h", &M::H, kOmitZero), f("paint", &M::Paint, kOmitEmpty), f("npc", &M::NPC, kOmitZero),
           f("item", &M::Item, kOmitZero), f("amount", &M::Amount, kOmitZero), f("to", &M::To, kOmitEmpty),
           f("radius", &M::Radius, kOmitZero), f("info", &M::Info, kOmitZero),
           f("terrain", &M::Terrain, kOmitZero), f("tiles", &M::Tiles, kOmitEmpty),
           f("route", &M::Route, kOmitEmpty), f("remove", &M::Remove, kOmitZero),
           f("prefab", &M::Prefab, kOmitZero), f("variant", &M::Variant, kOmitZero),
           f("force", &M::Force, kOmitZero), f("near", &M::Near, kOmitZero), f("try", &M::Try, kOmitZero),
           f("points", &M::Points, kOmitEmpty), f("auto", &M::Auto, kOmitZero),
           f("width", &M::Width, kOmitZero), f("closed", &M::Closed, kOmitZero),
           f("gaps", &M::Gaps, kOmitEmpty), f("polygon", &M::Polygon, kOmitEmpty),
           f("density", &M::Density, kOmitZero), f("spacing", &M::Spacing, kOmitZero),
           f("seed", &M::Seed, kOmitZero), f("keep", &M::Keep, kOmitEmpty);
  }
};

// One flat record serves every operation. A member left at its default costs nothing in the text,
// but it also means that an explicit zero, false or empty string reads the same as a member nobody
// set.
struct Request {
  std::string Op;
  std::string Path, Content, Sha256, Table, Key;
  // With Table, Key and Value this has the shape of the arguments of Doc::Set, where items count
  // from 0, so the first block of an array of tables has no "item" key.
  int64_t Item = 0;
  std::string Value;
  int64_t ID = 0, Limit = 0, Num = 0;
  std::string Text, Name;
  uint32_t Actor = 0;
  std::string Kind;
  int64_t Offset = 0;
  // Separate from the Map, X and Y inside Area: these go out at the top level and those under
  // "area", so filling one set does not fill the other.
  int64_t Map = 0, X = 0, Y = 0;
  // Optional so that the whole "area" object vanishes for operations without a map part. Once
  // present, it carries at least its "map" key.
  std::optional<MapRequest> Area;
  std::optional<BotPlan> Plan;
  int64_t Speed = 0;

  // Only "op" has no omit option, so a request in which nothing else is set comes out as a single
  // member.
  static constexpr auto Fields(auto& f) {
    using R = Request;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("op", &R::Op), f("path", &R::Path, kOmitZero), f("content", &R::Content, kOmitZero),
           f("sha256", &R::Sha256, kOmitZero), f("table", &R::Table, kOmitZero), f("key", &R::Key, kOmitZero),
           f("item", &R::Item, kOmitZero), f("value", &R::Value, kOmitZero), f("id", &R::ID, kOmitZero),
           f("limit", &R::Limit, kOmitZero), f("num", &R::Num, kOmitZero), f("text", &R::Text, kOmitZero),
           f("name", &R::Name, kOmitZero), f("actor", &R::Actor, kOmitZero), f("kind", &R::Kind, kOmitZero),
           f("offset", &R::Offset, kOmitZero), f("map", &R::Map, kOmitZero), f("x", &R::X, kOmitZero),
           f("y", &R::Y, kOmitZero), f("area", &R::Area, kOmitEmpty), f("plan", &R::Plan, kOmitEmpty),
           f("speed", &R::Speed, kOmitZero);
  }
};

// The records a reply can carry. Keys stand in the order of their fields.

struct File {
  std::string Path;
  int64_t Size = 0;
  std::string Sha256;
  std::string Section;
  // Written even when false, whereas Pending and Deleted appear only when true. A reader may count
  // on finding "live", but has to take the absence of the other two as false.
  bool Live = false;
  bool Pending = false;
  bool Deleted = false;  // deleted in the draft
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("path", &File::Path), f("size", &File::Size), f("sha256", &File::Sha256),
           f("section", &File::Section), f("live", &File::Live), f("pending", &File::Pending, kOmitZero),
           f("deleted", &File::Deleted, kOmitZero);
  }
};

// One key of a configuration file together with its place and its help texts. Table, Key, Value
// and Line are written even when empty, so a key of the root table shows as an empty "table" and
// not as a missing one.
struct ConfigEntry {
  std::string Table, Key;
  // Counts from 0 and is left out at 0, so the first block of an array of tables and a key outside
  // such arrays look alike here; only the table's own record can tell them apart.
  int64_t Item = 0;
  std::string Value;
  int64_t Line = 0;
  std::string Comment, Type, Doc, DocEs;
  static constexpr auto Fields(auto& f) {
    using C = ConfigEntry;
    using fields::kOmitZero;
    return f("table", &C::Table), f("key", &C::Key), f("item", &C::Item, kOmitZero), f("value", &C::Value),
           f("line", &C::Line), f("comment", &C::Comment, kOmitZero), f("type", &C::Type, kOmitZero),
           f("doc", &C::Doc, kOmitZero), f("doc_es", &C::DocEs, kOmitZero);
  }
};

struct ConfigFile {
  std::string Path, Title, TitleEs, Head, Sha256;
  bool Live = false, Pending = false;
  std::vector<studio::Table> Tables;
  // Has no omit option, so a file without entries still answers with an "entries" key, while an
  // empty Tables leaves no key at all.
  std::vector<ConfigEntry> Entries;
  // Sits in the record of the file, so one unreadable file can be reported next to others that
  // were read.
  std::string Error;  // why the file could not be read
  static constexpr auto Fields(auto& f) {
    using C = ConfigFile;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("path", &C::Path), f("title", &C::Title, kOmitZero), f("title_es", &C::TitleEs, kOmitZero),
           f("head", &C::Head, kOmitZero), f("sha256", &C::Sha256), f("live", &C::Live),
           f("pending", &C::Pending, kOmitZero), f("tables", &C::Tables, kOmitEmpty),
           f("entries", &C::Entries), f("error", &C::Error, kOmitZero);
  }
};

struct NPCInfo {
  int64_t Num = 0;
  std::string Name, Sha256;
  // The trailing underscore keeps the member clear of the static function Fields, since a class
  // cannot have a data member and a function of the same name. The JSON key is plain "fields".
  std::vector<Field> Fields_;
  static constexpr auto Fields(auto& f) {
    return f("num", &NPCInfo::Num), f("name", &NPCInfo::Name), f("sha256", &NPCInfo::Sha256),
           f("fields", &NPCInfo::Fields_);
  }
};

struct DraftChange {
  std::string Path, Action, Label;
  static constexpr auto Fields(auto& f) {
    return f("path", &DraftChange::Path), f("action", &DraftChange::Action),
           f("label", &DraftChange::Label, fields::kOmitZero);
  }
};

// Each part is dropped at 0, but the records that hold a Look write "look" without an omit option,
// so a look of zeros becomes an empty object and not a missing key.
struct Look {
  int64_t Graphic = 0, Body = 0, Head = 0, FX = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("graphic", &Look::Graphic, kOmitZero), f("body", &Look::Body, kOmitZero),
           f("head", &Look::Head, kOmitZero), f("fx", &Look::FX, kOmitZero);
  }
};

struct CatalogEntry {
  int64_t Num = 0;
  std::string Name;
  // The type is qualified because the member has the same name: an unqualified Look would change
  // its meaning inside the class, which the language does not allow.
  studio::Look Look;
  std::string Summary;
  static constexpr auto Fields(auto& f) {
    return f("num", &CatalogEntry::Num), f("name", &CatalogEntry::Name), f("look", &CatalogEntry::Look),
           f("summary", &CatalogEntry::Summary, fields::kOmitZero);
  }
};

// Group and Text are always there; the number and the place are added only when they are not 0, so
// a reference may carry text alone.
struct Ref {
  std::string Group, Text, Kind;
  int64_t Num = 0, Map = 0, X = 0, Y = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("group", &Ref::Group), f("text", &Ref::Text), f("kind", &Ref::Kind, kOmitZero),
           f("num", &Ref::Num, kOmitZero), f("map", &Ref::Map, kOmitZero), f("x", &Ref::X, kOmitZero),
           f("y", &Ref::Y, kOmitZero);
  }
};

// The full form of a CatalogEntry: the same number, name, look and summary, with the kind, the
// hash, the fields and the references added.
struct EntryInfo {
  std::string Kind;
  int64_t Num = 0;
  std::string Name;
  studio::Look Look;
  std::string Summary, Sha256;
  std::vector<Field> Fields_;
  std::vector<Ref> Refs;
  static constexpr auto Fields(auto& f) {
    using E = EntryInfo;
    return f("kind", &E::Kind), f("num", &E::Num), f("name", &E::Name), f("look", &E::Look),
           f("summary", &E::Summary, fields::kOmitZero), f("sha256", &E::Sha256), f("fields", &E::Fields_),
           f("refs", &E::Refs, fields::kOmitEmpty);
  }
};

struct Thing {
  std::string Kind;
  int64_t Num = 0;
  std::string Name;
  // Dist is written even when 0, so a thing at distance 0 still states it. Amount is left out at
  // 0, which suits kinds that have no amount.
  int64_t X = 0, Y = 0, Amount = 0, Dist = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("kind", &Thing::Kind), f("num", &Thing::Num, kOmitZero), f("name", &Thing::Name),
           f("x", &Thing::X), f("y", &Thing::Y), f("amount", &Thing::Amount, kOmitZero),
           f("dist", &Thing::Dist);
  }
};

struct OptionTopic {
  std::string Key, Name, Doc;
  // Count is always written and Changed only when it is not 0, so a topic without changes has no
  // "changed" key.
  int64_t Count = 0, Changed = 0;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitZero;
    return f("key", &OptionTopic::Key), f("name", &OptionTopic::Name), f("doc", &OptionTopic::Doc, kOmitZero),
           f("count", &OptionTopic::Count), f("changed", &OptionTopic::Changed, kOmitZero);
  }
};

// A creature spawn or a ground object of a read area, with the name the server gives it.
struct MapNPC {
  int64_t X = 0, Y = 0, NPC = 0;
  std::string Name;
  static constexpr auto Fields(auto& f) {
    return f("x", &MapNPC::X), f("y", &MapNPC::Y), f("npc", &MapNPC::NPC),
           f("name", &MapNPC::Name, fields::kOmitZero);
  }
};

// Also used by TerrainReply for the objects left standing on water, so a change of its keys
// reaches both replies.
struct MapObject {
  int64_t X = 0, Y = 0, Item = 0, Amount = 0;
  std::string Name;
  static constexpr auto Fields(auto& f) {
    return f("x", &MapObject::X), f("y", &MapObject::Y), f("item", &MapObject::Item),
           f("amount", &MapObject::Amount), f("name", &MapObject::Name, fields::kOmitZero);
  }
};

// A read map area: one w×h grid of graphic numbers per layer, row by row.
struct MapArea {
  int64_t Map = 0;
  std::string Name;
  int64_t Width = 0, Height = 0;
  std::vector<grid::Layer> Layers;
  // The corner and the sides of the part that was read. W, not Width, is the row length of the
  // grids below.
  int64_t X = 0, Y = 0, W = 0, H = 0;
  // The outer index is the layer and the inner one the tile. With W = 10, the tile two to the
  // right of and one below the corner stands at 1 * 10 + 2 = 12.
  std::vector<std::vector<int64_t>> Graphics;
  // std::vector<bool> packs its elements as bits, so indexing it gives a proxy: a bool& or a
  // pointer to an element does not compile.
  std::vector<bool> Blocked;
  std::vector<int64_t> Triggers;
  std::vector<MapNPC> NPCs;
  std::vector<MapObject> Objects;
  // Exits, like NPCs and Objects, leave no key when the area has none, while the grids are written
  // even when empty.
  std::vector<serverdata::Exit> Exits;
  serverdata::MapInfo Info;
  static constexpr auto Fields(auto& f) {
    using A = MapArea;
    using fields::kOmitEmpty;
    return f("map", &A::Map), f("name", &A::Name, fields::kOmitZero), f("width", &A::Width),
           f("height", &A::Height), f("layers", &A::Layers), f("x", &A::X), f("y", &A::Y), f("w", &A::W),
           f("h", &A::H), f("graphics", &A::Graphics), f("blocked", &A::Blocked), f("triggers", &A::Triggers),
           f("npcs", &A::NPCs, kOmitEmpty), f("objects", &A::Objects, kOmitEmpty),
           f("exits", &A::Exits, kOmitEmpty), f("info", &A::Info);
  }
};

struct TerrainReply {
  std::string Terrain;
  int64_t Block = 0;
  // These corners travel under the upper-case keys "X1" to "Y2", while PrefabReply uses lower-case
  // ones. JSON keys are case-sensitive, so the reader has to use the same spelling.
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  // Nearest counts the edges whose shape the base's maps lack; above 0 it makes TerrainText add a
  // warning. The number of changed tiles in that text comes from Reply::Tiles and not from
  // Changed.
  int64_t Changed = 0, Edges = 0, Nearest = 0;
  std::string Ground;
  std::map<std::string, int64_t> Replaced;  // ground name -> tiles
  // TerrainText merges this list with Objects and NPCs into a single warning about what was left
  // on the water.
  std::vector<world::Position> Covered;     // tiles whose layer 3 now stands on water
  std::vector<MapObject> Objects;
  std::vector<MapNPC> NPCs;
  static constexpr auto Fields(auto& f) {
    using T = TerrainReply;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("terrain", &T::Terrain), f("block", &T::Block), f("X1", &T::X1), f("Y1", &T::Y1),
           f("X2", &T::X2), f("Y2", &T::Y2), f("changed", &T::Changed), f("edges", &T::Edges),
           f("nearest", &T::Nearest, kOmitZero), f("ground", &T::Ground, kOmitZero),
           f("replaced", &T::Replaced, kOmitEmpty), f("covered", &T::Covered, kOmitEmpty),
           f("objects", &T::Objects, kOmitEmpty), f("npcs", &T::NPCs, kOmitEmpty);
  }
};

struct TrialTile {
  int64_t X = 0, Y = 0;
  // Both flags are dropped when false, so an open tile without a roof is just its x and y.
  bool Blocked = false, Roof = false;
  static constexpr auto Fields(auto& f) {
    return f("x", &TrialTile::X), f("y", &TrialTile::Y), f("blocked", &TrialTile::Blocked, fields::kOmitZero),
           f("roof", &TrialTile::Roof, fields::kOmitZero);
  }
};

struct PrefabClash {
  int64_t X = 0, Y = 0;
  std::string What;
  bool Force = false;  // forcing would clear it
  static constexpr auto Fields(auto& f) {
    return f("x", &PrefabClash::X), f("y", &PrefabClash::Y), f("what", &PrefabClash::What),
           f("force", &PrefabClash::Force, fields::kOmitZero);
  }
};

struct PrefabReply {
  std::string Prefab, Name, Kind;
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int64_t Changed = 0, Variant = 0;
  // Optionals and not plain pairs, so a prefab without a door has no key and cannot be mistaken
  // for one with its door at [0, 0].
  std::optional<Pair> Door, Front;
  std::vector<std::string> Removed;
  std::vector<Pair> Way;
  std::vector<std::array<int64_t, 4>> Bridges;
  bool Joined = false;
  std::vector<std::string> Notes;
  int64_t Area = 0, Free = 0, Placed = 0;
  // A std::map iterates in key order, so the same reasons come out in the same order each time.
  std::map<std::string, int64_t> Skipped;  // reason -> count
  // Neither is written when false, so "tried" is what tells a trial that does not fit from a reply
  // that made no trial.
  bool Tried = false, Fits = false;
  std::vector<TrialTile> Footprint;
  std::vector<PrefabClash> Clashes;
  static constexpr auto Fields(auto& f) {
    using P = PrefabReply;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("prefab", &P::Prefab), f("name", &P::Name), f("kind", &P::Kind), f("x1", &P::X1, kOmitZero),
           f("y1", &P::Y1, kOmitZero), f("x2", &P::X2, kOmitZero), f("y2", &P::Y2, kOmitZero),
           f("changed", &P::Changed), f("variant", &P::Variant, kOmitZero), f("door", &P::Door, kOmitEmpty),
           f("front", &P::Front, kOmitEmpty), f("removed", &P::Removed, kOmitEmpty),
           f("way", &P::Way, kOmitEmpty), f("bridges", &P::Bridges, kOmitEmpty),
           f("joined", &P::Joined, kOmitZero), f("notes", &P::Notes, kOmitEmpty),
           f("area", &P::Area, kOmitZero), f("free", &P::Free, kOmitZero), f("placed", &P::Placed, kOmitZero),
           f("skipped", &P::Skipped, kOmitEmpty), f("tried", &P::Tried, kOmitZero),
           f("fits", &P::Fits, kOmitZero), f("footprint", &P::Footprint, kOmitEmpty),
           f("clashes", &P::Clashes, kOmitEmpty);
  }
};

// The answer to every operation in one record. Each operation fills its own members and the others
// leave no key, which is why a reader should look at "ok" first and then only at the members its
// operation is known to set.
struct Reply {
  // Starts as false, so a reply that nobody marks as good reads as a failure. It is the one key
  // present in every reply.
  bool OK = false;
  std::string Error;
  std::string Base, Name, Version, Engine, Server, Who;
  int64_t Studio = 0;
  bool Running = false, Draft = false;
  std::string License;
  bool Noncommercial = false, Packs = false;
  std::vector<std::string> Prefabs;
  std::vector<studio::File> Files;
  std::vector<ConfigFile> Config;
  std::vector<Change> Changes;
  std::vector<Problem> Problems;
  // The test for leaving it out looks at the optional and not at the string, which is what lets an
  // empty string through.
  std::optional<std::string> Content;  // present and empty: an empty file
  std::string Sha256;
  bool Pending = false, Live = false;
  // The underscore keeps the member from hiding the type Change, which Changes above uses inside
  // this same class. The JSON key is "change".
  int64_t Change_ = 0;  // the history id of the change made; 0 when nothing changed
  std::optional<NPCInfo> NPC;
  int64_t Num = 0;
  std::vector<DraftChange> Drafted;
  int64_t Published = 0;
  std::string Commit, Next, Warning;
  std::vector<CatalogEntry> Entries;
  int64_t Total = 0;
  std::vector<std::string> Kinds;
  std::optional<EntryInfo> Entry_;
  int64_t Map = 0, X = 0, Y = 0;
  std::vector<Thing> Around;
  // Qualified for the same reason as Look in CatalogEntry: the member bears the name of its type.
  std::optional<studio::MapArea> MapArea;
  // The number of tiles changed, as TerrainText and the restore tool report it; TerrainText takes
  // 0 to mean that the map already was as asked.
  int64_t Tiles = 0;
  // Readers must test it before use. TerrainText answers with a fixed sentence when it is absent.
  std::optional<TerrainReply> Terrain;
  std::optional<PrefabReply> Laid;
  std::vector<OptionTopic> Topics;
  std::vector<Option> Options;
  std::optional<studio::Bots> Bots;

  // Every member but OK has an omit option. One added without it would show up in the replies of
  // all operations.
  static constexpr auto Fields(auto& f) {
    using R = Reply;
    using fields::kOmitEmpty, fields::kOmitZero;
    return f("ok", &R::OK), f("error", &R::Error, kOmitZero), f("base", &R::Base, kOmitZero),
           f("name", &R::Name, kOmitZero), f("version", &R::Version, kOmitZero),
           f("engine", &R::Engine, kOmitZero), f("server", &R::Server, kOmitZero),
           f("who", &R::Who, kOmitZero), f("studio", &R::Studio, kOmitZero),
           f("running", &R::Running, kOmitZero), f("draft", &R::Draft, kOmitZero),
           f("license", &R::License, kOmitZero), f("noncommercial", &R::Noncommercial, kOmitZero),
           f("packs", &R::Packs, kOmitZero), f("prefabs", &R::Prefabs, kOmitEmpty),
           f("files", &R::Files, kOmitEmpty), f("config", &R::Config, kOmitEmpty),
           f("changes", &R::Changes, kOmitEmpty), f("problems", &R::Problems, kOmitEmpty),
           f("content", &R::Content, kOmitEmpty), f("sha256", &R::Sha256, kOmitZero),
           f("pending", &R::Pending, kOmitZero), f("live", &R::Live, kOmitZero),
           f("change", &R::Change_, kOmitZero), f("npc", &R::NPC, kOmitEmpty), f("num", &R::Num, kOmitZero),
           f("drafted", &R::Drafted, kOmitEmpty), f("published", &R::Published, kOmitZero),
           f("commit", &R::Commit, kOmitZero), f("next", &R::Next, kOmitZero),
           f("warning", &R::Warning, kOmitZero), f("entries", &R::Entries, kOmitEmpty),
           f("total", &R::Total, kOmitZero), f("kinds", &R::Kinds, kOmitEmpty),
           f("entry", &R::Entry_, kOmitEmpty), f("map", &R::Map, kOmitZero), f("x", &R::X, kOmitZero),
           f("y", &R::Y, kOmitZero), f("around", &R::Around, kOmitEmpty),
           f("map_area", &R::MapArea, kOmitEmpty), f("tiles", &R::Tiles, kOmitZero),
           f("terrain", &R::Terrain, kOmitEmpty), f("laid", &R::Laid, kOmitEmpty),
           f("topics", &R::Topics, kOmitEmpty), f("options", &R::Options, kOmitEmpty),
           f("bots", &R::Bots, kOmitEmpty);
  }
};

}  // namespace tarvik::studio
