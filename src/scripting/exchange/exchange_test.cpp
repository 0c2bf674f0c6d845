/*
 * Pins down the records exchanged with a script engine and the helpers that check them. fullInput
 * and fullOutput build filled records, throughText sends a value through JSON and back, and
 * equality then shows whether anything was lost on the way. Further tests fix the names and order
 * of the listed fields, what the decoder accepts from another sender, and the edges of rectangles,
 * tile grids, answers, volumes and picture lookups. The tests share the builders but no state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/json/json.h"
#include "scripting/exchange/input.h"
#include "scripting/exchange/output.h"
#include "scripting/exchange/package.h"
#include "scripting/exchange/store.h"

namespace tarvik::exchange {
namespace {

// std::byte takes no implicit conversion from int, so each number is cast; callers keep to 0 to
// 255.
fields::Bytes bytes(std::initializer_list<int> values) {
  fields::Bytes out;
  for (const int v : values) out.push_back(std::byte(v));
  return out;
}

// Every field of every record set to something other than its zero, so that a field missing
// from a list shows as a difference after a trip through the text form.
Actor fullActor(uint32_t id) {
  return {.ID = id,
          .Name = "Ana",
          .Guild = "Norte",
          .X = 12,
          .Y = 34,
          .Heading = 2,
          .Body = 1,
          .Head = 2,
          .Helmet = 3,
          .Weapon = 4,
          .Shield = 5,
          .Invisible = true,
          .Dead = true,
          .Kind = "criminal",
          .Attrs = bytes({1, 2, 255})};
}

Input fullInput() {
  Input in;
  View& v = in.View;
  v.Tick = 99;
  v.Ready = true;
  v.MapID = 7;
  v.MapName = "Ullathorpe";
  v.Self = fullActor(1);
  v.Stats.Health = {.Cur = 10, .Max = 20};
  v.Stats.Thirst = {.Cur = 3, .Max = 4};
  v.Stats.Gold = 1000;
  v.Stats.Agility = 18;
  v.Inventory = {{.Slot = 1, .Item = 5, .Amount = 3, .Equipped = true, .Graphic = 77, .Name = "Daga"}};
  v.Selected = 1;
  // The empty second name checks that a blank entry keeps its place in the list, as spells are
  // chosen by position.
  v.Spells = {"Dardo", ""};
  v.Spell = 1;
  v.Actors = {fullActor(2), fullActor(3)};
  v.Far = {{.ID = 9, .Kind = "creature", .X = 200, .Y = 150, .Attrs = bytes({7})}};
  v.Minimap = MinimapFrame{.Area = {1, 2, 3, 4},
                           .SrcX = 0.5,
                           .SrcY = 1.5,
                           .TileX = 2,
                           .TileY = 3,
                           .ScaleX = 1.25,
                           .ScaleY = 0.75,
                           .Width = 100,
                           .Height = 90};
  v.Console = {"hola", "adios"};
  v.Ext = {{"hp", "5"}};
  v.State = 0x101;
  v.Screen = {0, 0, 800, 600};
  v.Area = {10, 10, 544, 416};
  v.Aim = "fish";
  v.Cursor = Point{50, 51};
  v.Combat = true;
  // Several of these strings hold JSON themselves. Widgets contains quotes, so the encoder has to
  // escape them and the decoder has to hand back a string, not an object.
  v.Panel = exchange::Panel{.Tab = "spells",
                            .FirstSpell = 4,
                            .Placeholders = {{"name", "Ana"}},
                            .CoreGuiOff = {"Chat"},
                            .State = "{}",
                            .Console = "[]",
                            .Clock = "sol.png",
                            .Window = "[1]",
                            .Widgets = "{\"a\":1}"};
  v.Audio = {
      .Music = true, .Sounds = true, .Ambient = true, .Sound3D = true, .MusicVolume = 40, .SoundVolume = 60};
  v.Ping = 35;
  in.Grid = {{.Blocked = true, .Trigger = 3, .Layers = {1, 2, 3, 4, 5, 6}}};
  in.GridArea = {41, 1, 128, 128};
  in.Events = {{.Kind = EventKind::Command, .Name = "tienda", .Args = "abrir ya"}};
  in.Messages = {{.Channel = "quests", .Data = bytes({0, 9})}};
  in.GUI = {{.Kind = 2, .Pos = {3.5, 4.5}, .Button = 2, .Key = "E", .Text = "e", .Wheel = -1}};
  return in;
}

Output fullOutput() {
  Output out;
  out.HideWorld = true;
  // The counts here and in Taken need not match fullInput's single event and single GUI event: the
  // round trip compares the output with itself and never asks Answers.
  out.Claimed = {true, false};
  out.Actions = {{.Kind = ActionKind::Target, .Slot = 2, .X = 5, .Y = 6, .Heading = 3, .Text = "/meditar"}};
  out.Send = {{.Channel = "shop", .Data = bytes({4})}};
  out.Console = {"from a script"};
  out.Sounds = {12, 14};
  out.Music = 3;
  // Music false and MusicVolume 0 are present values equal to their type's zero. The fields are
  // listed with kOmitEmpty, so this shows that only an absent optional may be left out; dropping a
  // present zero would turn "switch off" into "leave as it is".
  out.Audio = AudioSet{
      .Music = false, .Sounds = true, .Ambient = true, .Sound3D = false, .MusicVolume = 0, .SoundVolume = 70};
  out.Store = Store{{"seen", "true"}};
  out.Reports = {"main:3: boom"};
  out.Commands = {"tienda", "shop"};
  // 1.5 milliseconds, so a text form rounded to whole milliseconds would show as a difference.
  out.Spent = std::chrono::microseconds(1500);
  // TextAlpha 0.1 and ImageAlpha 0.2 have no exact binary form, so they come back equal only if
  // the text carries enough digits.
  dmgui::Draw draw{.ID = 4,
                   .Kind = dmgui::DrawKind::TextBox,
                   .Pos = {1, 2},
                   .Size = {3, 4},
                   .Clip = {{0, 0}, {800, 600}},
                   .Color = 0x102030,
                   .Alpha = 0.5,
                   .Border = 1,
                   .BorderRGB = 0xFF0000,
                   .Radius = 4,
                   .Stroke = 1.5,
                   .StrokeColor = 0x00FF00,
                   .StrokeAlpha = 0.25,
                   .Text = "Nombre",
                   .TextSize = 14,
                   .TextColor = 0xFFFFFF,
                   .TextAlpha = 0.1,
                   .XAlign = -1,
                   .YAlign = 1,
                   .Wrap = true,
                   .Font = "Cinzel",
                   .Caret = 3,
                   .Placeholder = true,
                   .Image = "skarn://icon/5",
                   .ImageColor = 0xABCDEF,
                   .ImageAlpha = 0.2,
                   .ImageRect = {{1, 1}, {9, 9}},
                   .Slice = {{2, 2}, {8, 8}},
                   .ScaleType = "Slice",
                   .Hover = true,
                   .Pressed = true,
                   .Layer = 2};
  out.GUI = {draw};
  out.GUISet = true;
  out.Taken = {false, true, true};
  out.Log = {"print: hola"};
  out.Markers = {{.X = 10, .Y = 20, .Image = "flag.png", .Color = {1, 2, 3, 255}, .Size = 8}};
  out.MarkersSet = true;
  out.CoreGuiOff = {"Backpack", "Chat"};
  out.Presses = {"tab:spells"};
  return out;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
// failed decode is reported and then gives T{}, so the caller's comparison with a filled record
// fails as well. The streamed error() is evaluated only when the expectation fails.
template <class T>
T throughText(const T& value) {
  const Result<std::string> text = json::Encode(value);
  EXPECT_TRUE(text.has_value()) << text.error().Text();
  Result<T> back = json::Decode<T>(*text, {.Strict = true});
  EXPECT_TRUE(back.has_value()) << back.error().Text();
  return std::move(back).value_or(T{});
}

TEST(ExchangeRecords, EveryFieldSurvivesTheTextForm) {
  const Input in = fullInput();
  EXPECT_EQ(throughText(in), in);
  const Output out = fullOutput();
  EXPECT_EQ(throughText(out), out);

  Package package{.Owner = "base",
                  .Name = "Misiones",
                  .Files = {{"main.luau", bytes({'x'})}},
                  .Permissions = {"sound", "minimap"},
                  .Required = true,
                  .Kit = true};
  EXPECT_EQ(throughText(package), package);
  // UI has no operator==, as its SizeOf is a std::function, which cannot be compared. Its listed
  // fields are therefore checked one by one, and a new one needs its own line here.
  UI ui{.Layout = bytes({'{', '}'}), .Screen = "watch", .Sizes = {{"a.png", {16, 32}}}, .Kit = true};
  const UI back = throughText(ui);
  EXPECT_EQ(back.Layout, ui.Layout);
  EXPECT_EQ(back.Screen, ui.Screen);
  EXPECT_EQ(back.Sizes, ui.Sizes);
  EXPECT_TRUE(back.Kit);
}

// The names are those of the script host's stream, in the documented order.
TEST(ExchangeRecords, TopLevelNamesInOrder) {
  // Only the type of the argument matters: ForEachField walks T's field list and the lambda keeps
  // the names, in listing order.
  const auto names = []<class T>(const T&) {
    std::vector<std::string> out;
    fields::ForEachField<T>([&](std::string_view name, auto, fields::Flags) { out.emplace_back(name); });
    return out;
  };
  using V = std::vector<std::string>;
  // The match is exact, so adding, renaming or moving a listed field fails here until the expected
  // list is changed too.
  EXPECT_EQ(names(Input{}), (V{"View", "Grid", "GridArea", "Events", "Messages", "GUI"}));
  EXPECT_EQ(names(View{}),
            (V{"Tick",   "Ready", "MapID",  "MapName", "Self",    "Stats",   "Inventory", "Selected",
               "Spells", "Spell", "Actors", "Far",     "Minimap", "Console", "Ext",       "State",
               "Screen", "Area",  "Aim",    "Cursor",  "Combat",  "Panel",   "Audio",     "Ping"}));
  EXPECT_EQ(names(Output{}),
            (V{"HideWorld", "Claimed", "Actions", "Send",       "Console",    "Sounds", "Music",
               "Audio",     "Store",   "Reports", "Commands",   "Spent",      "GUI",    "GUISet",
               "Taken",     "Log",     "Markers", "MarkersSet", "CoreGuiOff", "Presses"}));
  // The third name is "Fields", although the member that fullInput sets in that place is called
  // Placeholders: the name in the stream is the listed string, not the C++ name.
  EXPECT_EQ(names(Panel{}), (V{"Tab", "FirstSpell", "Fields", "CoreGuiOff", "State", "Console", "Clock",
                               "Window", "Widgets"}));
}

TEST(ExchangeRecords, AnOutputFromElsewhereIsReadWithinItsTypes) {
  // An unknown action kind is kept as its number, for the receiver to ignore.
  const Output odd = json::Decode<Output>(R"({"Actions":[{"Kind":200}]})").value();
  // An ASSERT, so that the test stops before indexing an empty list.
  ASSERT_EQ(odd.Actions.size(), 1u);
  EXPECT_EQ(static_cast<int>(odd.Actions[0].Kind), 200);
  // ActionKind is stored in a uint8_t. 200 fits and is kept, while 256 is refused and does not
  // wrap round to 0.
  EXPECT_FALSE(json::Decode<Output>(R"({"Actions":[{"Kind":256}]})").has_value());
  EXPECT_FALSE(json::Decode<Input>(R"({"Grid":[{"Trigger":-1}]})").has_value());
  // A tile with more layers than a tile has keeps the first six.
  const Input in = json::Decode<Input>(R"({"Grid":[{"Layers":[1,2,3,4,5,6,7,8]}]})").value();
  // Layers[5] being 6 shows that the surplus is cut from the end; keeping the last six would give
  // 8.
  EXPECT_EQ(in.Grid.at(0).Layers[5], 6u);
}

TEST(Rect, ContainsIsHalfOpen) {
  const Rect map{1, 1, 100, 100};
  struct Case {
    int64_t x, y;
    bool in;
  };
  for (const Case c : {Case{1, 1, true}, Case{100, 100, true}, Case{101, 1, false}, Case{0, 5, false},
                       Case{5, 101, false}, Case{5, 0, false}}) {
    EXPECT_EQ(map.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
  }
  // Far corners do not overflow.
  const Rect huge{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
  // The far edge is INT64_MIN + INT64_MAX = -1 and is itself outside, which makes -2 the last
  // coordinate inside.
  EXPECT_TRUE(huge.Contains(-2, -2));
  // The difference here is 2^64 - 1, too large for 64 bits; wrapped round it would be -1 and pass
  // as inside.
  EXPECT_FALSE(huge.Contains(INT64_MAX, 0));
  EXPECT_FALSE((Rect{0, 0, -5, 10}).Contains(0, 0));
}

TEST(Output, AnEngineThatRunsNothingStillAnswersEveryEvent) {
  Input in;
  in.Events.resize(3);
  in.GUI.resize(2);
  const Output out = Unanswered(in);
  // Comparing whole records also proves that every other field keeps its default, not just that
  // the two lists have the right length.
  Output expected;
  expected.Claimed = {false, false, false};
  expected.Taken = {false, false};
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(Answers(out, in));

  // One list is changed at a time, one too short and the other too long, so each size check has to
  // fail by itself.
  Output fewer = out;
  fewer.Taken.pop_back();
  EXPECT_FALSE(Answers(fewer, in));
  Output more = out;
  more.Claimed.push_back(true);
  EXPECT_FALSE(Answers(more, in));
}

TEST(Output, ClampBringsSizesAndVolumesIntoRange) {
  Output out;
  // One size below the range, one inside it and one above: -4 becomes 0, 30 stays and 1,000,000
  // becomes 64.
  out.Markers = {{.Size = -4}, {.Size = 30}, {.Size = 1'000'000}};
  out.Audio = AudioSet{.MusicVolume = 250, .SoundVolume = -1};
  Clamp(out);
  EXPECT_EQ(out.Markers[0].Size, 0);
  EXPECT_EQ(out.Markers[1].Size, 30);
  EXPECT_EQ(out.Markers[2].Size, kMaxMarkerSize);
  EXPECT_EQ(out.Audio->MusicVolume, 100);
  EXPECT_EQ(out.Audio->SoundVolume, 0);
  // Clamp must not fill in absent settings, or clamping would turn "unchanged" into a value.
  EXPECT_FALSE(out.Audio->Music.has_value());
}

TEST(Output, AnAudioSetChangesOnlyWhatIsPresent) {
  const Audio before{.Music = true,
                     .Sounds = false,
                     .Ambient = true,
                     .Sound3D = false,
                     .MusicVolume = 30,
                     .SoundVolume = 40};
  Audio expected = before;
  expected.SoundVolume = 90;
  EXPECT_EQ(AudioSet{.SoundVolume = 90}.Over(before), expected);
  // 900 is cut to 100 by Over itself, as Clamp is not called here.
  expected.SoundVolume = 100;
  EXPECT_EQ(AudioSet{.SoundVolume = 900}.Over(before), expected);
  EXPECT_EQ(AudioSet{}.Over(before), before);
}

TEST(Input, GridFitsItsCover) {
  const auto tiles = [](int64_t n) { return std::vector<Tile>(size_t(n)); };
  struct Case {
    const char* what;
    Rect area;
    int64_t count;
    bool fits;
  };
  // Most refused cases break a single rule. The too wide, off the map and negative cases carry
  // exactly W * H tiles, so the count cannot be what refuses them: -10 * -10 is 100, the number
  // given. The case with no height holds one tile because an empty grid would be accepted whatever
  // its area.
  for (const Case c : {
           Case{"nothing new", {}, 0, true},
           Case{"the classic map", {}, 100 * 100, true},
           Case{"the classic map short of a tile", {}, 100 * 100 - 1, false},
           Case{"a full window", {41, 1, 128, 128}, 128 * 128, true},
           Case{"a narrow map", {1, 1, 101, 50}, 101 * 50, true},
           Case{"a window too wide", {1, 1, 129, 10}, 129 * 10, false},
           Case{"a window off the map", {0, 1, 10, 10}, 100, false},
           Case{"no height", {1, 1, 10, 0}, 0 + 1, false},
           Case{"a negative width", {1, 1, -10, -10}, 100, false},
           Case{"too many tiles", {1, 1, 10, 10}, 101, false},
       }) {
    Input in;
    in.GridArea = c.area;
    in.Grid = tiles(c.count);
    EXPECT_EQ(GridFits(in), c.fits) << c.what;
  }
  // A default GridArea has width 0, so the cover is the classic map.
  Input classic;
  EXPECT_EQ(GridCover(classic), (Rect{1, 1, 100, 100}));
}

TEST(Package, HasAndPictureSizes) {
  const Package package{.Permissions = {"sound", "minimap"}};
  // Permissions match as whole names with their case: neither "Sound" nor the prefix "soun" counts
  // as "sound".
  EXPECT_TRUE(package.Has("sound"));
  EXPECT_FALSE(package.Has("Sound"));
  EXPECT_FALSE(package.Has("soun"));

  UI ui{.Sizes = {{"a.png", {16, 32}}}};
  EXPECT_EQ(ui.Size("a.png"), (PictureSize{16, 32}));
  EXPECT_FALSE(ui.Size("b.png").has_value());
  // The lookup knows only b.png and the map only a.png, so each answer tells which of the two was
  // asked.
  ui.SizeOf = [](std::string_view path) -> std::optional<PictureSize> {
    if (path == "b.png") return PictureSize{8, 8};
    return std::nullopt;
  };
  EXPECT_EQ(ui.Size("b.png"), (PictureSize{8, 8}));
  EXPECT_FALSE(ui.Size("a.png").has_value());  // the lookup, once set, is asked instead
}

}  // namespace
}  // namespace tarvik::exchange
