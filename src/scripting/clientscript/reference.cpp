/*
 * Holds the client-script reference as a constant table of plain texts and turns it into Member
 * rows on demand. The first call to Reference walks kRows, has Args parse each argument text, and
 * keeps the result for later calls. Args is also usable on its own and depends on nothing in the
 * table. The rows only describe: permissions, types and limits written here take effect elsewhere,
 * so a change in behaviour needs its row changed by hand.
 */
#include "scripting/clientscript/reference.h"

namespace tarvik::clientscript {

namespace {

// The compile-time form of Member, field for field, except that the arguments stay one text.
// Member owns a vector and strings, which a constexpr table can't keep, so the parsing waits until
// Reference runs. Returns holds a method's result or the value type of a property or attribute;
// events leave it empty and name their handler's parameters in ArgText.
struct Row {
  std::string_view Class, Kind, Name, Permission, ArgText, Returns, Doc;
};

// The type of one character, as GetSelf returns it. It describes the table that ActorTable in
// mirror.cpp builds, so a field added there belongs here too.
constexpr std::string_view kActor =
    "{Id: number, Name: string, Guild: string, X: number, Y: number, Heading: number, Body: number, Head: "
    "number, "
    "Helmet: number, Weapon: number, Shield: number, Invisible: boolean, Dead: boolean, Kind: string, "
    "Attributes: "
    "{[string]: any}}";
// The same type inside one more pair of braces, which makes it a list. String views can't be
// joined in a constant expression the way literals are, so the text is written out twice and both
// copies must be changed together.
constexpr std::string_view kActors =
    "{{Id: number, Name: string, Guild: string, X: number, Y: number, Heading: number, Body: number, Head: "
    "number, "
    "Helmet: number, Weapon: number, Shield: number, Invisible: boolean, Dead: boolean, Kind: string, "
    "Attributes: "
    "{[string]: any}}}";

// Rows stand in the order the document shows them, grouped by class, and a class and name pair may
// appear once. Neighbouring literals are joined by the compiler, which lets long texts span lines;
// but a comma forgotten between two fields joins them as well, shifts the later fields and leaves
// Doc empty without a compile error. The test for empty Doc texts catches that. HideWorld leaves
// its Permission empty and names the permission in its Doc instead, which the test also expects.
constexpr Row kRows[] = {
    {"Orvane", "property", "Ready", "", "", "boolean",
     "True while the character stands on a map the client has loaded."},
    {"Orvane", "property", "Tick", "", "", "number", "Frames since the game started, 60 a second."},
    {"Orvane", "property", "MapId", "", "", "number",
     "The number of the current map; 0 before the first one."},
    {"Orvane", "property", "MapName", "", "", "string", "The name of the current map."},
    {"Orvane", "property", "WorldArea", "", "", "Rect",
     "Where the world is drawn in the window, in screen pixels."},
    {"Orvane", "property", "Combat", "", "", "boolean",
     "True while combat mode is on, or the game keeps everyone in combat."},
    {"Orvane", "property", "Aim", "", "", "string",
     "The target the game asks for: spell, fish, chop, mine, smelt, smith, steal, tame or projectile; empty "
     "if none."},
    {"Orvane", "property", "SelectedSlot", "", "", "number", "The chosen inventory slot."},
    {"Orvane", "property", "SelectedSpell", "", "", "number", "The chosen spell, counted from 0."},
    {"Orvane", "property", "HideWorld", "", "", "boolean",
     "Set it to draw the GUI instead of the world (permission scene)."},

    {"Orvane", "event", "ConsoleMessage", "", "line: string", "",
     "A line arrived in the game's console; fired once for each, oldest first."},
    {"Orvane", "event", "MapChanged", "", "id: number, name: string", "",
     "The character entered another map; not fired again for the same map."},
    {"Orvane", "event", "ExtChanged", "", "name: string, value: string", "",
     "The server's scripts gave an extension value a new text."},
    {"Orvane", "event", "ActorsChanged", "", "", "",
     "Something about the characters changed: who is in sight, where, or how they look."},

    {"Orvane", "method", "GetSelf", "", "", kActor,
     "The player's own character, in the same shape as GetActors; zeros and empty texts while it is not in "
     "the world."},
    {"Orvane", "method", "GetActors", "", "", kActors,
     "Every character in sight. Kind is \"creature\", \"citizen\" or \"criminal\"; Attributes are what the "
     "server's "
     "scripts gave it (c:set_attribute), read only."},
    {"Orvane", "method", "GetFarActors", "", "",
     "{{Id: number, Kind: string, X: number, Y: number, Attributes: {[string]: any}}}",
     "The characters the server tracks on the whole map, near or far: those its scripts gave an attribute of "
     "scope "
     "\"map\". On a classic map every character is in sight anyway; on a large one these come from the whole "
     "map."},
    {"Orvane", "method", "GetTile", "", "x: number, y: number",
     "{Blocked: boolean, Trigger: number, Layers: {number}}?",
     "A tile of the map, or nil outside what the client knows: on a large map, the 128 by 128 tiles around "
     "the "
     "player."},
    {"Orvane", "method", "SetMinimapMarkers", "ui",
     "marks: {{X: number, Y: number, Image: string?, Color: Color3?, Size: number?}}", "",
     "Replaces the marks the scripts show on the minimap: a picture of the base, or a square of a colour and "
     "size "
     "(0 to 64 pixels); up to 4096 marks, an empty list clears them."},
    {"Orvane", "method", "TileToMinimap", "", "x: number, y: number", "(number?, number?)",
     "The screen point where the minimap last drawn shows the centre of a tile; nil when no minimap is "
     "drawn."},
    {"Orvane", "method", "MinimapToTile", "", "x: number, y: number", "(number?, number?)",
     "The tile shown under a screen point of the minimap; nil when no minimap is drawn or the point is off "
     "it."},
    {"Orvane", "method", "GetCursorTile", "", "", "(number?, number?)",
     "The tile under the mouse; nil when the mouse is outside the world's area."},
    {"Orvane", "method", "GetConsole", "", "n?: number", "{string}",
     "The last n console lines (1 by default), oldest first; the client keeps the last 200."},
    {"Orvane", "method", "GetExt", "", "name: string", "string?",
     "The extension value of that name as the server's scripts last sent it; nil when none was sent."},
    {"Orvane", "method", "GetScreen", "", "", "string",
     "The screen an interface engine draws: \"\" the game's, \"create\", \"watch\" or \"studio\"."},
    {"Orvane", "method", "GetLayout", "", "", "{[string]: any}?",
     "The interface layout the engine was started with, as tables; nil without one."},
    {"Orvane", "method", "GetImageSize", "", "path: string", "Vector2?",
     "The width and height of a picture of the base; nil when it has no known size."},
    {"Orvane", "method", "Press", "actions", "action: string", "",
     "Asks the client to do one of its interface's actions, named by its press text."},
    {"Orvane", "method", "Print", "ui", "text: string", "",
     "Writes a line in the console, in the scripts' colour."},
    {"Orvane", "method", "PlayMusic", "sound", "id: number", "",
     "Plays a piece of music of the base; the last call of a frame wins."},
    {"Orvane", "method", "GetAudio", "", "", "{[string]: any}",
     "The player's sound settings: Music, Sounds, Ambient and Sound3D switches, and MusicVolume and "
     "SoundVolume from "
     "0 to 100."},
    {"Orvane", "method", "GetPing", "", "", "number",
     "The milliseconds the server took to answer the last ping (-1 before the first answer; the client pings "
     "once a "
     "second)."},
    {"Orvane", "method", "SetAudio", "sound", "settings: {[string]: any}", "",
     "Changes the named sound settings and keeps them; volumes are rounded and held to 0 to 100, other "
     "fields "
     "stay."},
    {"Orvane", "method", "Walk", "actions", "heading: string", "",
     "Takes one step North, East, South or West, paced like the player's own walking."},
    {"Orvane", "method", "Attack", "actions", "", "", "Strikes whatever stands in front of the character."},
    {"Orvane", "method", "Select", "actions", "slot: number", "",
     "Chooses an inventory slot, counted from 0."},
    {"Orvane", "method", "Use", "actions", "slot: number", "",
     "Chooses an inventory slot and uses what it holds."},
    {"Orvane", "method", "Equip", "actions", "slot: number", "",
     "Chooses an inventory slot and equips or takes off what it holds."},
    {"Orvane", "method", "CastSpell", "actions", "spell: number", "",
     "Chooses a spell, counted from 0, and aims it: the next target or click casts it."},
    {"Orvane", "method", "Target", "actions", "x: number, y: number", "",
     "Clicks a tile of the map, as the player would to aim."},
    {"Orvane", "method", "Say", "actions", "text: string", "",
     "Sends a line as if typed in the chat box, a slash command included."},
    {"Orvane", "method", "PickUp", "actions", "", "", "Picks up what lies under the character."},

    {"Panel", "attribute", "Tab", "", "", "string",
     "The open tab of the character's panel: \"inventory\", \"spells\" or \"menu\"."},
    {"Panel", "attribute", "FirstSpell", "", "", "number", "The first spell the list of spells shows."},
    {"Panel", "attribute", "Field_<name>", "", "", "string",
     "The value of each {name} placeholder the layout's labels write; nil once the client drops it."},
    {"Panel", "attribute", "Console", "", "", "string", "JSON of the console and the chat box as they show."},
    {"Panel", "attribute", "Clock", "", "", "string",
     "The picture of the hour of the base's clock, or empty."},
    {"Panel", "attribute", "Window", "", "", "string",
     "JSON list of the game's open windows, in drawing order."},
    {"Panel", "attribute", "Widgets", "", "", "string",
     "JSON of the layout's widgets with what the server's scripts last sent them."},
    {"Panel", "attribute", "State", "", "", "string",
     "JSON of what a screen other than the game's shows; empty on the game's screen."},

    {"Spells", "attribute", "Value", "", "", "string",
     "The name of the spell in that slot: one StringValue per known spell, named by its slot from 1; empty "
     "for an "
     "empty slot."},

    {"Player", "attribute", "Health", "", "", "number",
     "The character's health, with MaxHealth; Mana, Stamina, Hunger and Thirst come the same way, each with "
     "its "
     "Max."},
    {"Player", "attribute", "Level", "", "", "number", "The character's level."},
    {"Player", "attribute", "Exp", "", "", "number",
     "The experience gathered, with NextLevel, the experience the next level needs."},
    {"Player", "attribute", "Gold", "", "", "number", "The gold the character carries."},
    {"Player", "attribute", "Strength", "", "", "number", "The character's strength, with Agility."},
    {"Player", "attribute", "X", "", "", "number",
     "The character's tile, with Y and Heading (1 north, 2 east, 3 south, 4 west)."},
    {"Player", "attribute", "Dead", "", "", "boolean", "True while the character is dead."},
    {"Player", "attribute", "Invisible", "", "", "boolean", "True while the character is invisible."},

    {"Inventory slot", "attribute", "Slot", "", "", "number",
     "The slot's number; one Configuration per filled slot under the LocalPlayer's Inventory folder, named "
     "by it."},
    {"Inventory slot", "attribute", "Item", "", "", "number", "The number of the object the slot holds."},
    {"Inventory slot", "attribute", "Amount", "", "", "number", "How many of it the slot holds."},
    {"Inventory slot", "attribute", "Graphic", "", "", "number",
     "Its picture: an ImageLabel shows it with Image = \"skarn://grh/\" .. Graphic."},
    {"Inventory slot", "attribute", "Equipped", "", "", "boolean",
     "True while the character wears or wields it."},

    {"DataStoreService", "method", "GetDataStore", "storage", "name: string", "DataStore",
     "A store of values kept on the player's machine from one visit to the next; each package sees only its "
     "own "
     "keys."},
    {"DataStore", "method", "GetAsync", "storage", "key: string", "any",
     "The value kept under the key, or nil when there is none."},
    {"DataStore", "method", "SetAsync", "storage", "key: string, value: any", "",
     "Keeps a value (strings, numbers, booleans and tables of them): keys of up to 128 bytes, values of up "
     "to 16 "
     "KiB, 1 MiB in all for the base."},
    {"DataStore", "method", "RemoveAsync", "storage", "key: string", "",
     "Forgets the key; an absent key is no error."},

    {"RemoteEvent", "method", "FireServer", "channel", "value: any", "",
     "Sends a value (nil, booleans, numbers, strings and tables of them, up to 4 KiB) to the server's "
     "scripts on the "
     "channel named as the RemoteEvent. The server drops what goes past 30 messages or 64 KiB a second."},
    {"RemoteEvent", "event", "OnClientEvent", "", "value: any", "",
     "The server's scripts sent a value on the channel (p:send(channel, value)); the RemoteEvent is made in "
     "ReplicatedStorage when the first comes."},
};

// Narrows the view without copying, so the result points into the caller's text. A text of blanks
// alone ends up empty. Comparing with four fixed characters avoids std::isspace, which depends on
// the locale and is undefined for negative char values.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Works in two passes: first split into pieces, then read each piece as name, type and optional
// mark. For "marks: {{X: number, Y: number}}, n?: number" the first comma lies at depth 2 and is
// passed over, the second at depth 0 splits, giving marks with its whole table type and an
// optional n.
std::vector<Arg> Args(std::string_view text) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // One counter serves all three kinds of bracket, so the text must be balanced: after an
    // unclosed bracket no later comma splits. Parentheses count so that a function type such as
    // "(a: number, b: number) -> any" stays in one piece.
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    // In "x: number, y: number" the comma is at index 9: the first piece is the 9 characters
    // before it, and the next starts at 10 with a blank that trim removes later.
    if (c == ',' && depth == 0) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece has no comma after it, so the loop never pushes it. For an empty text, or one
  // ending in a comma, this adds an empty piece, and start is at most the text's size, which
  // substr accepts.
  pieces.push_back(text.substr(start));
  std::vector<Arg> out;
  for (std::string_view piece : pieces) {
    piece = trim(piece);
    // Drops the middle of "a, , b" and the single piece of an empty text, so a member without
    // arguments gets an empty vector.
    if (piece.empty()) continue;
    // Only the first colon separates, since types contain colons of their own: "settings:
    // {[string]: any}" gives the type "{[string]: any}". Without a colon, substr up to npos takes
    // the whole piece as the name and Type stays empty.
    const size_t colon = piece.find(':');
    Arg arg{.Name = std::string(trim(piece.substr(0, colon)))};
    if (colon != std::string_view::npos) arg.Type = std::string(trim(piece.substr(colon + 1)));
    // Looks at the name, not the type: "n?: number" is optional and is kept as "n", while "Image:
    // string?" stays required and keeps the mark in its type.
    if (arg.Name.ends_with('?')) {
      arg.Optional = true;
      arg.Name.pop_back();
    }
    out.push_back(std::move(arg));
  }
  return out;
}

// The rows are built on the first call, which C++ makes thread-safe for a local static, and are
// never changed afterwards. The returned span therefore stays valid for as long as the static
// vector lives.
std::span<const Member> Reference() {
  static const std::vector<Member> rows = [] {
    std::vector<Member> out;
    for (const Row& r : kRows) {
      // The views keep pointing at the literals in kRows, which last for the whole program; only
      // Args owns its strings. The initialisers must follow the order in which Member declares its
      // fields.
      out.push_back({.Class = r.Class,
                     .Kind = r.Kind,
                     .Name = r.Name,
                     .Permission = r.Permission,
                     .Args = Args(r.ArgText),
                     .Returns = r.Returns,
                     .Doc = r.Doc});
    }
    return out;
  }();
  return rows;
}

}  // namespace tarvik::clientscript
