/*
 * Renders the client script API twice from the same engine data: ClientDocument as Markdown for
 * people, ClientTypes as Luau definitions for an editor. Both read the flat rows of
 * clientscript::Reference() and the class table that classes() puts in order, while small helpers
 * turn one row or property into text. Nothing is kept between calls. The text has to come out the
 * same for the same engine data, because the generator's main leaves its output file alone when
 * the text is unchanged.
 */
#include "creator/sdk/refgen/render.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "scripting/clientscript/frame.h"
#include "scripting/clientscript/reference.h"
#include "scripting/dm/class.h"

namespace tarvik::sdk {

namespace {

using clientscript::Member;

// Opens is pasted into one cell of a Markdown table, so it must hold no line break and no bare
// "|".
struct Permission {
  std::string_view Name;
  std::string_view Opens;
};
// What each permission opens; the names are the engine's, in its order.
constexpr Permission kPermissionDocs[] = {
    {"ui",
     "An interface of the scripts' own (the LocalPlayer's PlayerGui is laid out only when some package holds "
     "it), `Print`, `SetMinimapMarkers`, `StarterGui:SetCoreGuiEnabled`."},
    {"scene", "`HideWorld` stays set (without it the engine resets it)."},
    {"keys",
     "The services UserInputService and ContextActionService, making a TextChatCommand, "
     "`TextBox:CaptureFocus`."},
    {"channel", "`RemoteEvent:FireServer`."},
    {"actions", "Walk, Attack, Select, Use, Equip, CastSpell, Target, Say, PickUp and the kit's `Press`."},
    {"storage", "The service DataStoreService and `GetDataStore`."},
    {"sound", "`PlayMusic`, `SetAudio`, `Sound:Play`."},
};

// Class has to equal the Class of the reference rows letter for letter, since ClientDocument looks
// the sentence up by it.
struct Group {
  std::string_view Class;
  std::string_view Where;
};
// Where a script finds each group of rows.
constexpr Group kGroups[] = {
    {"Orvane", "The game service: `game:GetService(\"Orvane\")`."},
    {"Panel", "Attributes of the Configuration named Panel under the game service."},
    {"Spells",
     "One StringValue a known spell in the Spells folder under the game service, named by its slot from 1."},
    {"Player", "Attributes of `Players.LocalPlayer`."},
    {"Inventory slot", "Attributes of each slot in the Inventory folder under the game service."},
    {"DataStoreService", "The store service: `game:GetService(\"DataStoreService\")` (permission storage)."},
    {"DataStore", "What `GetDataStore` returns; one store a name, kept for the base on this machine."},
    {"RemoteEvent", "A channel to the server's scripts, made in ReplicatedStorage under the channel's name."},
};

// With marks, an optional argument gets a "?": a and an optional b give "a, b?", without marks "a,
// b".
std::string argNames(const Member& m, bool marks) {
  std::string out;
  for (const auto& a : m.Args) {
    if (!out.empty()) out += ", ";
    out += a.Name;
    if (marks && a.Optional) out += "?";
  }
  return out;
}

// One Markdown list item for a row. A method Foo with a: number and an optional b: string that
// returns boolean gives "- `:Foo(a, b?)`", its doc, then "`a`: `number`. `b` (optional): `string`.
// Returns `boolean`."
std::string rowText(const Member& m) {
  std::string head;
  if (m.Kind == "property") {
    head = fmt::format("`.{}: {}`", m.Name, m.Returns);
  } else if (m.Kind == "event") {
    head = fmt::format("`.{}({})`", m.Name, argNames(m, false));
  } else if (m.Kind == "method") {
    head = fmt::format("`:{}({})`", m.Name, argNames(m, true));
  } else {
    // Every kind other than the three above is written as an attribute, so a new kind of row needs
    // its own branch before this one.
    head = fmt::format("`:GetAttribute(\"{}\"): {}`", m.Name, m.Returns);
  }
  std::string out = fmt::format("- {} {}", head, m.Doc);
  if (m.Kind == "method" || m.Kind == "event") {
    for (const auto& a : m.Args) {
      out += fmt::format(" `{}`{}: `{}`.", a.Name, a.Optional ? " (optional)" : "", a.Type);
    }
  }
  if (m.Kind == "method" && !m.Returns.empty()) out += fmt::format(" Returns `{}`.", m.Returns);
  if (m.Kind == "method" && !m.Permission.empty()) out += fmt::format(" Permission `{}`.", m.Permission);
  return out + "\n";
}

std::string_view typeOf(const dm::Prop& p) {
  // There is no default label, so a compiler that checks switches over enums can point out a kind
  // without a case; at run time such a kind falls through to "any".
  switch (p.Kind) {
    case dm::Kind::Text:
    case dm::Kind::Content:
      return "string";
    case dm::Kind::Number:
    case dm::Kind::Integer:
      return "number";
    case dm::Kind::Bool:
      return "boolean";
    case dm::Kind::UDim:
      return "UDim";
    case dm::Kind::UDim2:
      return "UDim2";
    case dm::Kind::Vector2:
      return "Vector2";
    case dm::Kind::Color3:
      return "Color3";
    case dm::Kind::Rect:
      return "Rect";
    case dm::Kind::Enum:
      return "EnumItem";
    case dm::Kind::Instance:
      // The "?" is Luau's mark for a value that may be nil.
      return "Instance?";
  }
  return "any";
}

// The data model's classes, supers before subclasses and otherwise by name.
std::vector<dm::ClassRef> classes() {
  std::unordered_map<std::string, dm::ClassRef> table;
  dm::DefineBuiltinClasses(table);
  std::vector<dm::ClassRef> all;
  for (auto& [name, c] : table) all.push_back(c);
  // The hash table yields its entries in no fixed order; sorting by name first is what makes the
  // output repeatable.
  std::ranges::sort(all, {}, [](const dm::ClassRef& c) { return c->Name(); });
  std::vector<dm::ClassRef> ordered;
  std::vector<std::string> placed;
  // Goes over the sorted list until every class is placed, taking in each pass those whose
  // superclass is already there. If A and C extend B, the first pass skips A and places B and C,
  // the second places A: B, C, A. This needs every superclass to be in the table itself, without a
  // cycle, or the loop would not end.
  while (ordered.size() < all.size()) {
    for (const auto& c : all) {
      if (std::ranges::find(placed, c->Name()) != placed.end()) continue;
      if (c->Super() && std::ranges::find(placed, c->Super()->Name()) == placed.end()) continue;
      placed.push_back(c->Name());
      ordered.push_back(c);
    }
  }
  return ordered;
}

// A declared Luau method names self first, so even a method without arguments gives "self"; with
// a: number and an optional b: string it is "self, a: number, b: string?".
std::string luauArgs(const Member& m) {
  std::string out = "self";
  for (const auto& a : m.Args) {
    out += fmt::format(", {}: {}{}", a.Name, a.Type, a.Optional ? "?" : "");
  }
  return out;
}

// Types alone, for the comment beside an event: its declared type is the general Signal, whose
// handler takes any arguments.
std::string luauEventArgs(const Member& m) {
  std::string out;
  for (const auto& a : m.Args) {
    if (!out.empty()) out += ", ";
    out += a.Type;
  }
  return out;
}

// Luau has no tuple result type for a declared method; "(number?, number?)" is written as such.
std::string luauResult(const Member& m) { return m.Returns.empty() ? "()" : std::string(m.Returns); }

}  // namespace

std::string ClientDocument() {
  std::string out =
      "# The API of client scripts\n\n"
      "Client scripts are Luau sources in the folder `client/` of a base or a mod; each package needs "
      "`client/main.lua` or `client/main.luau`, and only `.lua` and `.luau` files are read (as source: a "
      "compiled chunk is refused). A base may carry its own copy of the interface kit under `client/kit/`, "
      "with `main.luau`. The manifest's client section lists the permissions a package asks for and whether "
      "the game needs it (`permissions`, `required`); the player consents to exactly that set, and any "
      "change of a file, a permission or a name asks again.\n\n"
      "## Permissions\n\n"
      "| permission | what it opens |\n|---|---|\n";
  // The engine's list leads, not the table of texts, so the order is the engine's. A permission
  // without a text throws, and as the generator's main does not catch it, the build step stops
  // before the output file is opened.
  for (const std::string_view name : clientscript::kPermissions) {
    const auto doc = std::ranges::find(kPermissionDocs, name, &Permission::Name);
    if (doc == std::end(kPermissionDocs))
      throw std::logic_error(fmt::format("no text for permission {}", name));
    out += fmt::format("| `{}` | {} |\n", name, doc->Opens);
  }

  std::string_view current;
  for (const Member& m : clientscript::Reference()) {
    // A heading is written whenever the class differs from the row before, so the rows of one
    // class must stand together in the reference; a class that came back later would get a second
    // heading.
    if (m.Class != current) {
      current = m.Class;
      const auto group = std::ranges::find(kGroups, m.Class, &Group::Class);
      out += fmt::format("\n## {}\n\n", m.Class);
      // Unlike a permission, a group without a sentence is no error: it gets its heading and goes
      // straight to its rows.
      if (group != std::end(kGroups)) out += fmt::format("{}\n\n", group->Where);
    }
    out += rowText(m);
  }

  out +=
      "\n## Classes of the data model\n\n"
      "Every class that scripts see, with its superclass, its own properties and its own events; a class "
      "also has everything of its superclasses. `Instance.new` makes only the creatable ones; a service "
      "comes from `game:GetService`.\n";
  for (const auto& c : classes()) {
    out += fmt::format("\n### {}\n\n", c->Name());
    std::vector<std::string> facts;
    if (c->Super()) facts.push_back(fmt::format("Extends `{}`.", c->Super()->Name()));
    if (c->Service()) facts.push_back("A service.");
    if (c->Creatable()) facts.push_back("Creatable.");
    // A class with none of these facts gets no empty paragraph.
    if (!facts.empty()) out += fmt::format("{}\n\n", fmt::join(facts, " "));
    // Inherited properties are not repeated here; the reader finds them under the class named
    // after "Extends".
    for (const dm::Prop& p : c->OwnProps()) {
      out += fmt::format("- `.{}: {}`{}\n", p.Name, typeOf(p), p.ReadOnly ? " (read only)" : "");
    }
    for (const std::string& e : c->OwnEvents()) out += fmt::format("- `.{}` (event)\n", e);
  }
  return out;
}

// The types written out by hand come first because the generated lines refer to them: typeOf
// returns names such as UDim2 and EnumItem, and events are declared as Signal.
std::string ClientTypes() {
  std::string out =
      "-- The API of client scripts, as type definitions for an editor's language server.\n\n"
      "declare class Connection\n  Connected: boolean\n  function Disconnect(self): ()\nend\n\n"
      "declare class Signal\n"
      "  function Connect(self, handler: (...any) -> ()): Connection\n"
      "  function Once(self, handler: (...any) -> ()): Connection\n"
      "  function Wait(self): ...any\nend\n\n"
      "declare class EnumItem\n  Name: string\n  Value: number\nend\n\n"
      "declare class UDim\n  Scale: number\n  Offset: number\nend\n\n"
      "declare class UDim2\n  X: UDim\n  Y: UDim\n  Width: UDim\n  Height: UDim\nend\n\n"
      "declare class Vector2\n  X: number\n  Y: number\n  Magnitude: number\n  Unit: Vector2\nend\n\n"
      "declare class Color3\n  R: number\n  G: number\n  B: number\nend\n\n"
      "declare class Rect\n  Min: Vector2\n  Max: Vector2\n  Width: number\n  Height: number\nend\n";
  // Kept for two uses: writing the classes, and telling below which reference classes the table
  // lacks. With supers first, each "extends" names a class already declared.
  const auto all = classes();
  for (const auto& c : all) {
    out += fmt::format("\ndeclare class {}{}\n", c->Name(),
                       c->Super() ? fmt::format(" extends {}", c->Super()->Name()) : "");
    for (const dm::Prop& p : c->OwnProps()) out += fmt::format("  {}: {}\n", p.Name, typeOf(p));
    for (const std::string& e : c->OwnEvents()) out += fmt::format("  {}: Signal\n", e);
    // The service's members and the store classes come from the reference rows.
    for (const Member& m : clientscript::Reference()) {
      // The reference is a flat list, so it is searched once for each class. Only events and
      // methods are taken from it here; the property lines come from the class table above.
      if (m.Class != c->Name()) continue;
      if (m.Kind == "event") {
        out += fmt::format("  {}: Signal -- ({})\n", m.Name, luauEventArgs(m));
      } else if (m.Kind == "method") {
        out += fmt::format("  function {}({}): {}\n", m.Name, luauArgs(m), luauResult(m));
      }
    }
    out += "end\n";
  }
  // The reference's own classes that the class table lacks.
  std::vector<std::string_view> extra;
  for (const Member& m : clientscript::Reference()) {
    // A class known only by attribute rows gets no declaration, since its attributes are listed as
    // comments at the end.
    if (m.Kind != "property" && m.Kind != "method" && m.Kind != "event") continue;
    if (std::ranges::any_of(all, [&](const auto& c) { return c->Name() == m.Class; })) continue;
    // Each class is kept once, in the order of its first row, however many rows it has.
    if (std::ranges::find(extra, m.Class) == extra.end()) extra.push_back(m.Class);
  }
  for (const std::string_view name : extra) {
    out += fmt::format("\ndeclare class {} extends Instance\n", name);
    for (const Member& m : clientscript::Reference()) {
      if (m.Class != name) continue;
      if (m.Kind == "property") {
        out += fmt::format("  {}: {}\n", m.Name, m.Returns);
      } else if (m.Kind == "event") {
        out += fmt::format("  {}: Signal -- ({})\n", m.Name, luauEventArgs(m));
      } else {
        out += fmt::format("  function {}({}): {}\n", m.Name, luauArgs(m), luauResult(m));
      }
    }
    out += "end\n";
  }
  // Attributes are read by a string name rather than as members, so they are written as Luau
  // comments: they inform a reader and leave the type definitions untouched.
  out += "\n-- Attributes, read with :GetAttribute(name):\n";
  for (const Member& m : clientscript::Reference()) {
    if (m.Kind == "attribute") out += fmt::format("--   {}: {} {}\n", m.Class, m.Name, m.Returns);
  }
  return out;
}

}  // namespace tarvik::sdk
