// The cases of the game service, its methods, the store, channels and the interface kit's side.
#include <gtest/gtest.h>

#include "scripting/clientscript/frame.h"
#include "scripting/clientscript/script_cases_test.h"

namespace tarvik::clientscript::testing {

namespace {

using exchange::Input;
using exchange::Output;
using V = std::vector<std::string>;

// Both the raised message and the lack of any effect are checked. The package "all" stands first
// in the list, so its command "theirs" and the DataStoreService exist when mod/x starts. Without
// them, the routes that go through an object made by someone else could not be tried.
ScriptCase permissionsRefused() {
  // Every route to each of the seven permissions, for a package that holds none. A second
  // package with every right but "scene" (which is checked for the engine as a whole) makes the
  // things the first then reaches for.
  const std::string maker = Script(R"(
    local cmd = Instance.new("TextChatCommand")
    cmd.Name = "theirs"
    cmd.Parent = game:GetService("TextChatService")
    game:GetService("DataStoreService")
  )");
  // Each try adds one line to the log, so the order of these calls must match the order of the
  // expected texts below. GetService refuses the services outright, so the script finds them by
  // walking game's children and then tries their methods. Setting HideWorld raises nothing: the
  // value just stays false, and the refusal goes to the reports.
  const std::string body = Script(R"(
    try(function() skarn:Print("x") end)
    try(function() skarn:SetMinimapMarkers({}) end)
    try(function() game:GetService("StarterGui"):SetCoreGuiEnabled(Enum.CoreGuiType.Chat, false) end)
    skarn.HideWorld = true
    print(skarn.HideWorld)
    try(function() game:GetService("UserInputService") end)
    try(function() game:FindService("ContextActionService") end)
    local uis, cas, dss
    for _, child in game:GetChildren() do
      if child.ClassName == "UserInputService" then uis = child end
      if child.ClassName == "ContextActionService" then cas = child end
      if child.ClassName == "DataStoreService" then dss = child end
    end
    try(function() uis:IsKeyDown(Enum.KeyCode.A) end)
    try(function() uis.InputBegan:Connect(function() end) end)
    try(function() cas:BindAction("a", function() end, false, Enum.KeyCode.A) end)
    try(function() Instance.new("TextChatCommand") end)
    try(function() game:GetService("TextChatService").theirs:Clone() end)
    try(function() Instance.new("TextBox"):CaptureFocus() end)
    try(function() Instance.new("RemoteEvent"):FireServer(1) end)
    try(function() skarn:Walk("North") end)
    try(function() skarn:Attack() end)
    try(function() skarn:Select(1) end)
    try(function() skarn:Use(1) end)
    try(function() skarn:Equip(1) end)
    try(function() skarn:CastSpell(0) end)
    try(function() skarn:Target(1, 2) end)
    try(function() skarn:Say("hola") end)
    try(function() skarn:PickUp() end)
    try(function() skarn:Press("slot:3") end)
    try(function() game:GetService("DataStoreService") end)
    try(function() dss:GetDataStore("x") end)
    try(function() skarn:PlayMusic(2) end)
    try(function() skarn:SetAudio({Music = false}) end)
    try(function() local s = Instance.new("Sound") s.SoundId = "skarn://sound/3" s:Play() end)
    try(function() skarn:Walk("north") end)
    local gui = Instance.new("ScreenGui")
    Instance.new("Frame", gui).Size = UDim2.fromOffset(10, 10)
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
  )");
  return {
      .Name = "each permission is refused by every route when absent",
      .Packages = {Pkg("all", {{"main.luau", maker}},
                       {"ui", "keys", "channel", "actions", "storage", "sound"}),
                   Pkg("mod/x", {{"main.luau", body}})},
      .Frames = {At(1)},
      .Check =
          [](const std::vector<Output>& outs) {
            const Output& out = outs.at(0);
            // Builds the wording most routes share; the routes that word their refusal differently
            // are written out in the list.
            const auto may = [](std::string_view what, std::string_view right) {
              return fmt::format("mod/x may not use {} (permission \"{}\")", what, right);
            };
            // Nine calls in a row give this same text, from Walk("North") to PickUp; Press gives
            // it too, with its own name in front. The last entry comes from Walk("north"), which
            // fails on its argument before the permission is looked at.
            const std::string play = "mod/x may not play for the player (permission \"actions\")";
            V want = {"Print: permission \"ui\"",
                      "SetMinimapMarkers: mod/x may not draw (permission \"ui\")",
                      may("StarterGui:SetCoreGuiEnabled", "ui"),
                      "false",
                      may("UserInputService", "keys"),
                      may("ContextActionService", "keys"),
                      may("UserInputService", "keys"),
                      may("UserInputService", "keys"),
                      may("ContextActionService", "keys"),
                      may("TextChatCommand", "keys"),
                      may("TextChatCommand", "keys"),
                      may("TextBox:CaptureFocus", "keys"),
                      "FireServer: mod/x may not speak to the server (permission \"channel\")",
                      play,
                      play,
                      play,
                      play,
                      play,
                      play,
                      play,
                      play,
                      play,
                      "Press: " + play,
                      may("DataStoreService", "storage"),
                      "GetDataStore: mod/x may not keep data (permission \"storage\")",
                      "PlayMusic: permission \"sound\"",
                      "SetAudio: mod/x may not change the sound (permission \"sound\")",
                      "Sound:Play: permission \"sound\"",
                      "bad argument #2 (North, East, South or West)"};
            V log;
            // Printed takes an initializer list, so a vector built at run time has to be prefixed
            // here.
            for (const std::string& line : want) log.push_back("print: " + line);
            EXPECT_EQ(out.Log, log);
            EXPECT_TRUE(Reported(out, "Orvane.HideWorld: permission scene"));
            EXPECT_FALSE(out.HideWorld);
            // A refusal must also leave nothing behind: after every route has been tried, none of
            // these outputs may hold anything.
            EXPECT_TRUE(out.Actions.empty());
            EXPECT_TRUE(out.Console.empty());
            EXPECT_TRUE(out.Presses.empty());
            EXPECT_TRUE(out.Send.empty());
            EXPECT_TRUE(out.Sounds.empty());
            EXPECT_EQ(out.Music, 0);
            EXPECT_FALSE(out.Audio.has_value());
            EXPECT_FALSE(out.MarkersSet);
            // "ui" is held by the other package, so the frame is laid out; the refused one's
            // ScreenGui is drawn with it, since layout is per engine.
            EXPECT_TRUE(out.GUISet);
          },
  };
}

// The largest double below 2^63, where a saturated cast ends.
constexpr int64_t kHuge = 9223372036854774784;

// Covers what each call becomes in the output once its permission is held, and how odd numbers are
// brought into range. The calls before the Heartbeat run while the script starts, and their
// effects come out with the first frame. The map conversions, ping and volume are read in
// Heartbeat, when the frame's View is there to answer them.
ScriptCase actsWithRights() {
  const std::string body = Script(R"(
    skarn:Walk("West")
    skarn:Attack()
    skarn:Select(2)
    skarn:CastSpell(0)
    skarn:Target(5, 6)
    skarn:Say("/meditar")
    skarn:Print("hola")
    skarn:PlayMusic(2)
    skarn:PlayMusic(5)
    skarn:SetAudio({MusicVolume = 49.5, Music = 1})
    skarn:SetAudio({Music = false, SoundVolume = 250})
    local s = Instance.new("Sound")
    s.SoundId = "skarn://sound/12"
    s:Play()
    print(s.Playing)
    s.SoundId = "skarn://sound/0"
    s:Play()
    skarn:SetMinimapMarkers({
      {X = 3.7, Y = 4, Size = 100, Color = Color3.new(1, 0.5, 0)},
      {X = 1, Y = 1, Size = -5, Image = "a.png"},
      {X = 0/0, Y = math.huge, Size = 0/0, Color = Color3.new(0/0, 2, -1)},
      {X = -1e300, Y = 2^70, Size = math.huge},
    })
    skarn:SetAudio({SoundVolume = 0/0})
    try(function() skarn:SetMinimapMarkers({{X = 1}}) end)
    local many = {}
    for i = 1, 4097 do many[i] = {X = 1, Y = 1} end
    try(function() skarn:SetMinimapMarkers(many) end)
    game:GetService("RunService").Heartbeat:Connect(function()
      print(skarn:TileToMinimap(1, 1))
      print(skarn:MinimapToTile(10, 20))
      print(skarn:MinimapToTile(110, 20))
      print(skarn:GetPing(), skarn:GetAudio().SoundVolume)
    end)
  )");
  Input in = At(1);
  // The map conversions need this area. Tile (1, 1) gives pixel 10 20 and back again, while x =
  // 110 is 10 + 100, the first pixel past the right edge, and gives nil.
  in.View.Minimap = UnitMinimap();
  in.View.Ping = 42;
  // The View's volume differs from what the script asks for, so the log's last line, "42 70",
  // shows that GetAudio answers from the View and not from the script's own pending change.
  in.View.Audio.SoundVolume = 70;
  return {
      .Name = "actions, sounds and marks with the rights",
      .Packages = {Pkg("base", {{"main.lua", body}}, {"actions", "ui", "sound"})},
      .Frames = {in},
      .Check =
          [](const std::vector<Output>& outs) {
            using exchange::ActionKind;
            const Output& out = outs.at(0);
            const std::vector<exchange::Action> acts = {
                {.Kind = ActionKind::Walk, .Heading = 4},     {.Kind = ActionKind::Attack},
                {.Kind = ActionKind::Select, .Slot = 2},      {.Kind = ActionKind::CastSpell, .Slot = 0},
                {.Kind = ActionKind::Target, .X = 5, .Y = 6}, {.Kind = ActionKind::Say, .Text = "/meditar"}};
            // Actions come out in the order of the calls. Text given to Say travels as an action,
            // while text given to Print goes to the console output checked next.
            EXPECT_EQ(out.Actions, acts);
            EXPECT_EQ(out.Console, V{"hola"});
            // Of two PlayMusic calls in a frame the last one wins, 5 over 2.
            EXPECT_EQ(out.Music, 5);
            // The three SetAudio calls merge field by field: MusicVolume 49.5 rounds to 50 and
            // survives the later calls, Music takes the second call's false, and SoundVolume ends
            // at 0 because the last call gives NaN.
            EXPECT_EQ(out.Audio, (exchange::AudioSet{.Music = false, .MusicVolume = 50, .SoundVolume = 0}));
            EXPECT_EQ(out.Sounds, std::vector<int64_t>{12});
            ASSERT_TRUE(out.MarkersSet);
            // Positions drop their fraction, 3.7 to 3. Sizes are held to 0 to 64, so 100 gives 64
            // and -5 gives 0. Color parts are clamped and scaled to 255 with rounding, so 0.5
            // gives 128, 2 gives 255 and -1 gives 0. NaN becomes 0 everywhere. The last mark's X
            // is the lowest 64-bit integer, -2^63, written as a sum because 2^63 itself does not
            // fit the type.
            const std::vector<exchange::Marker> marks = {
                {.X = 3, .Y = 4, .Color = {255, 128, 0, 255}, .Size = 64},
                {.X = 1, .Y = 1, .Image = "a.png", .Size = 0},
                // Numbers past an integer's range saturate.
                {.X = 0, .Y = kHuge, .Color = {0, 255, 0, 255}, .Size = 0},
                {.X = -kHuge - 1024, .Y = kHuge, .Size = 64}};
            // The two later calls, one with a mark lacking Y and one with 4097 marks, are refused
            // whole and leave this list as it was.
            EXPECT_EQ(out.Markers, marks);
            EXPECT_EQ(out.Log,
                      Printed({"true", "SetMinimapMarkers: mark 1: want X and Y",
                               "SetMinimapMarkers: up to 4096 marks", "10 20", "1 1", "nil", "42 70"}));
          },
  };
}

// The script writes while it starts, removes all four keys in its second Heartbeat and removes a
// missing key in its third. That gives the three answers a frame can have: a full store, an empty
// one, and none when nothing changed. It also puts its DataStore in workspace under the name
// "shared", so other packages can get hold of the object and try to use it.
ScriptCase store() {
  const std::string body = Script(R"(
    local ds = game:GetService("DataStoreService"):GetDataStore("scores")
    ds:SetAsync("list", {1, 2, 3})
    ds:SetAsync("map", {a = 1})
    ds:SetAsync("none", nil)
    print(#ds:GetAsync("list"), ds:GetAsync("map").a, ds:GetAsync("none"), ds:GetAsync("raw"))
    try(function() ds:SetAsync("nan", 0/0) end)
    try(function() ds:GetAsync(string.rep("k", 114)) end)
    try(function() ds:GetAsync(string.rep("k", 115)) end)
    try(function() ds.GetAsync(workspace, "other/x/k") end)
    try(function() ds:Clone():GetAsync("k") end)
    try(function() ds:SetAsync("big", string.rep("<", 16384 // 6 + 1)) end)
    ds.Name = "shared"
    ds.Parent = workspace
    local frame = 0
    game:GetService("RunService").Heartbeat:Connect(function()
      frame += 1
      if frame == 2 then
        for _, k in {"list", "map", "none", "raw"} do ds:RemoveAsync(k) end
      elseif frame == 3 then
        ds:RemoveAsync("absent")
      end
    end)
  )");
  // base/x must come first in the list, since the other two reach for workspace.shared as they
  // start. spy holds "storage" and is refused because the data is not its own; thief lacks the
  // permission and is refused for that.
  return {
      .Name = "the store keeps each package's keys and hands out every change",
      .Packages = {Pkg("base/x", {{"main.luau", body}}, {"storage"}),
                   Pkg("spy", {{"main.lua", Script("try(function() workspace.shared:GetAsync('list') end)")}},
                       {"storage"}),
                   Pkg("thief",
                       {{"main.lua", Script("try(function() workspace.shared:SetAsync('list', 1) end)")}})},
      .Store = {{"base.x/scores/raw", "not json"}},
      .Frames = {At(1), At(2), At(3)},
      .Check =
          [](const std::vector<Output>& outs) {
            // The output is the whole store, not just the changes: "raw" was there from the start
            // and is listed untouched. The slash in the owner becomes a dot in the key, which
            // keeps the slash as the separator between owner, store and key. Storing nil writes
            // "null", so the key exists although reading it gives nil.
            EXPECT_EQ(outs[0].Store, (exchange::Store{{"base.x/scores/list", "[1,2,3]"},
                                                      {"base.x/scores/map", "{\"a\":1}"},
                                                      {"base.x/scores/none", "null"},
                                                      {"base.x/scores/raw", "not json"}}));
            // One print and six tries from base/x, then one try from each of the other two
            // packages.
            ASSERT_EQ(outs[0].Log.size(), 9u);
            // A stored text that does not parse as JSON is handed to the script as it stands.
            EXPECT_EQ(outs[0].Log[0], "print: 3 1 nil not json");
            EXPECT_NE(outs[0].Log[1].find("SetAsync: json: unsupported value: NaN"), std::string::npos)
                << outs[0].Log[1];
            EXPECT_EQ(outs[0].Log[2], "print: ok");
            EXPECT_EQ(outs[0].Log[3], "print: bad argument #2 (a key of 1 to 114 bytes)");
            // Neither another object passed as self nor a clone of the DataStore will do: both are
            // refused before any key is read.
            EXPECT_EQ(outs[0].Log[4], "print: bad argument #1 (DataStore expected)");
            EXPECT_EQ(outs[0].Log[5], "print: bad argument #1 (DataStore expected)");
            // The limit applies to the encoded value. Each "<" is written as a six-byte escape, so
            // 16384 // 6 + 1 = 2731 of them take 16386 bytes, though the text itself is far below
            // the limit.
            EXPECT_EQ(outs[0].Log[6], "print: SetAsync: a value of up to 16384 bytes");
            EXPECT_EQ(outs[0].Log[7], "print: GetAsync: spy may not reach another package's data");
            EXPECT_EQ(outs[0].Log[8], "print: SetAsync: thief may not keep data (permission \"storage\")");
            // A present but empty store says that everything was removed; it must not be mistaken
            // for the absent one of the next frame, which says that nothing changed.
            EXPECT_EQ(outs[1].Store, exchange::Store{});
            EXPECT_FALSE(outs[2].Store.has_value());
          },
  };
}

// The Folder named "news" is a decoy: a message for that channel must get a RemoteEvent of its own
// and not settle on whatever child has the name. The script connects to that event in ChildAdded,
// and the first message still reaches it, so the event must be announced before the message is
// delivered.
ScriptCase channels() {
  const std::string body = Script(R"(
    local rs = game:GetService("ReplicatedStorage")
    local folder = Instance.new("Folder")
    folder.Name = "news"
    folder.Parent = rs
    rs.ChildAdded:Connect(function(child)
      if child:IsA("RemoteEvent") then
        child.OnClientEvent:Connect(function(v) print("got", type(v) == "table" and v[1] or v) end)
      end
    end)
    game:GetService("RunService").Heartbeat:Connect(function()
      local n = 0
      for _, c in rs:GetChildren() do if c.Name == "news" then n += 1 end end
      print("news", n)
    end)
    local shop = Instance.new("RemoteEvent")
    shop.Name = "shop"
    shop:FireServer({10, 20})
    shop.Name = string.rep("n", 33)
    try(function() shop:FireServer(1) end)
    shop.Name = "shop"
    try(function() shop:FireServer(print) end)
  )");
  Input in = At(1);
  // The message in the middle is broken. It must be reported without stopping the one after it, so
  // the log shows two "got" lines.
  in.Messages = {{.Channel = "news", .Data = ByteList({4, 4, 'h', 'o', 'l', 'a'})},
                 {.Channel = "news", .Data = ByteList({0, 0})},
                 {.Channel = "news", .Data = ByteList({5, 1, 3, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2})}};
  return {
      .Name = "channel messages reach one RemoteEvent and values go out encoded",
      .Packages = {Pkg("base", {{"main.luau", body}}, {"channel"})},
      .Frames = {in},
      .Check =
          [](const std::vector<Output>& outs) {
            const Output& out = outs[0];
            // Just the first FireServer gets through. The channel's name is taken at the moment of
            // the call, so renaming the event afterwards does not change what was sent.
            ASSERT_EQ(out.Send.size(), 1u);
            EXPECT_EQ(out.Send[0].Channel, "shop");
            EXPECT_EQ(out.Send[0].Data,
                      ByteList({5,    2, 3, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 3, 0, 0, 0, 0, 0, 0,    0x24,
                                0x40, 3, 0, 0, 0, 0, 0, 0, 0, 0x40, 3,    0, 0, 0, 0, 0, 0, 0x34, 0x40}));
            // The refusals come first because those calls run while the script starts. "news 2"
            // counts the Folder and a single RemoteEvent, so both good messages went through the
            // same event.
            EXPECT_EQ(out.Log, Printed({"FireServer: a channel's name of 1 to 32 bytes",
                                        "FireServer: only nil, booleans, numbers, strings and tables travel",
                                        "got hola", "got true", "news 2"}));
            EXPECT_TRUE(Reported(out, "message on news: a broken message"));
          },
  };
}

// The counterpart of the refusal in permissionsRefused: with the permission, a value set while the
// script starts reaches the frame's output and nothing is reported.
ScriptCase sceneKept() {
  return {.Name = "with scene the world may stay hidden",
          .Packages = {Pkg("base", {{"main.lua", "game:GetService('Orvane').HideWorld = true"}}, {"scene"})},
          .Frames = {At(1)},
          .Check = [](const std::vector<Output>& outs) {
            EXPECT_TRUE(outs[0].HideWorld);
            EXPECT_TRUE(outs[0].Reports.empty());
          }};
}

// Three inputs, each copied from the one before, show which View changes raise events and what the
// script can read afterwards. The events of a frame come before its Heartbeat, so the Heartbeat's
// line closes each log and already sees the new state. The ConsoleMessage handler skips "x"
// because the second frame brings 250 such lines, which would fill the log's 200.
ScriptCase mirror() {
  const std::string body = Script(R"(
    local p = game:GetService("Players").LocalPlayer
    skarn.MapChanged:Connect(function(id, name) print("map", id, name) end)
    skarn.ActorsChanged:Connect(function() print("actors", #skarn:GetActors(), #skarn:GetFarActors()) end)
    skarn.ExtChanged:Connect(function(k, v) print("ext", k, v) end)
    skarn.ConsoleMessage:Connect(function(line) if line ~= "x" then print("line", line) end end)
    p.Inventory.ChildAdded:Connect(function(c) print("slot", c.Name, c:GetAttribute("Slot"), c:GetAttribute("Name")) end)
    game:GetService("RunService").Heartbeat:Connect(function()
      local t = skarn:GetTile(2, 1)
      local far = skarn:GetFarActors()[1]
      print(p.Name, p:GetAttribute("Health"), p:GetAttribute("MaxHealth"), p:GetAttribute("Dead"),
        skarn.Ready, skarn.MapId, #p.Spells:GetChildren(), #p.Inventory:GetChildren(),
        t and t.Layers[1], far and far.Attributes.hp, #skarn:GetConsole(), #skarn:GetConsole(500),
        skarn:GetExt("hp"), skarn:GetSelf().Kind)
    end)
  )");
  Input a = At(1);
  a.View.Ready = true;
  a.View.MapID = 3;
  a.View.MapName = "Bosque";
  a.View.Self = {.ID = 7, .Name = "Ana", .Kind = "citizen"};
  a.View.Stats.Health = {.Cur = 10, .Max = 20};
  // The second slot has item 0 and counts as empty: no child is made for it, so the Inventory
  // folder holds one.
  a.View.Inventory = {{.Slot = 1, .Item = 5, .Amount = 2, .Name = "Daga"}, {.Slot = 2, .Item = 0}};
  a.View.Spells = {"Dardo", "Curar"};
  a.View.Far = {{.ID = 9,
                 .Kind = "creature",
                 .Attrs = ByteList({5, 1, 4, 2, 'h', 'p', 3, 0, 0, 0, 0, 0, 0, 0x14, 0x40})}};
  // An empty value counts as not set: "hp" raises no event here and GetExt gives nil for it.
  a.View.Ext = {{"hp", ""}, {"mp", "3"}};
  a.View.Console = {"uno", "dos"};
  a.Grid.resize(100 * 100);
  // Scripts count tiles and layers from 1, the grid from 0. On a map 100 wide, tile (2, 1) is
  // index 0 * 100 + 1, and its first layer is Layers[1] in the script.
  a.Grid[1].Layers[0] = 77;
  Input b = a;
  b.View.Tick = 2;
  // An empty grid means no new one, not an empty map: the tile still reads 77 in the second and
  // third frames, even after the map's number changes.
  b.Grid.clear();
  b.View.Ext = {{"hp", "9"}};
  b.View.Console.assign(250, "x");
  // This is what turns the Dead attribute true, while Health stays at 10.
  b.View.State = 1;
  b.View.Inventory = {};
  b.View.Spells = {"Dardo"};
  Input c = b;
  c.View.Tick = 3;
  c.View.Console.clear();
  c.View.MapID = 4;
  c.View.Far.clear();
  return {
      .Name = "the View reaches properties, attributes, folders and events",
      .Packages = {Pkg("base", {{"main.luau", body}})},
      .Frames = {a, b, c},
      .Check =
          [](const std::vector<Output>& outs) {
            // GetConsole without a count gives one line, which is why the log shows "1 2" for the
            // two lines received.
            EXPECT_EQ(outs[0].Log,
                      Printed({"actors 0 1", "map 3 Bosque", "slot 1 1 Daga", "ext mp 3", "line uno",
                               "line dos", "Ana 10 20 false true 3 2 1 77 5 1 2 nil citizen"}));
            ASSERT_FALSE(outs[1].Log.empty());
            EXPECT_EQ(outs[1].Log.front(), "print: ext hp 9");
            // 252 console lines have come by now and 500 are asked for, but the engine keeps the
            // last 200.
            EXPECT_EQ(outs[1].Log.back(), "print: Ana 10 20 true true 3 1 0 77 5 1 200 9 citizen");
            // The third frame brings no console lines, yet 200 are still held. "hp" keeps its
            // value and so raises no event, and with no far character left its column reads nil.
            EXPECT_EQ(outs[2].Log, Printed({"actors 0 0", "map 4 Bosque",
                                            "Ana 10 20 true true 4 1 0 77 nil 1 200 9 citizen"}));
          },
  };
}

// Each character is a read-only record of every field, its attributes too, in the View's order.
ScriptCase actorRecords() {
  // The records and their Attributes refuse writes, but the list that holds them is an ordinary
  // table: inserting into it works and takes its length from 2 to 3. Attributes is a table even
  // for a character that has none, so a script may index it without a check.
  const std::string body = Script(R"(
    skarn.ActorsChanged:Connect(function()
      local list, far = skarn:GetActors(), skarn:GetFarActors()
      for i, a in list do
        print(i, a.Id, a.Name, a.Guild, a.X, a.Y, a.Heading, a.Body, a.Head, a.Helmet, a.Weapon, a.Shield,
          a.Invisible, a.Kind, a.Dead, a.Attributes.hp, next(a.Attributes) == nil)
      end
      print(#list, far[1].Id, far[1].Kind, far[1].X, far[1].Y, far[1].Attributes.hp, skarn:GetSelf().Name)
      try(function() list[1].X = 0 end)
      try(function() list[2].Attributes.hp = 1 end)
      try(function() far[1].Attributes.hp = 1 end)
      table.insert(list, 1)
      print(#list)
    end)
  )");
  const fields::Bytes hp = ByteList({5, 1, 4, 2, 'h', 'p', 3, 0, 0, 0, 0, 0, 0, 0x14, 0x40});
  Input a = At(1);
  a.View.Self = {.ID = 7, .Name = "Ana", .Kind = "citizen"};
  a.View.Actors = {
      {.ID = 3, .Name = "Lobo", .X = 10, .Y = 11, .Heading = 2, .Body = 8, .Kind = "creature", .Attrs = hp},
      {.ID = 4,
       .Name = "Beto",
       .Guild = "Sur",
       .X = 12,
       .Y = 13,
       .Heading = 4,
       .Body = 1,
       .Head = 2,
       .Helmet = 3,
       .Weapon = 5,
       .Shield = 6,
       .Invisible = true,
       .Dead = true,
       .Kind = "criminal"}};
  a.View.Far = {{.ID = 9, .Kind = "creature", .X = 40, .Y = 41, .Attrs = hp}};
  return {.Name = "characters are read-only records",
          .Packages = {Pkg("base", {{"main.luau", body}})},
          .Frames = {a},
          .Check = [](const std::vector<Output>& outs) {
            // The two spaces after Lobo are its empty guild. Numbers that were not set read 0 and
            // flags read false, not nil, so only a missing attribute prints nil.
            EXPECT_EQ(outs[0].Log, Printed({"1 3 Lobo  10 11 2 8 0 0 0 0 false creature false 5 false",
                                            "2 4 Beto Sur 12 13 4 1 2 3 5 6 true criminal true nil true",
                                            "2 9 creature 40 41 5 Ana", "attempt to modify a readonly table",
                                            "attempt to modify a readonly table",
                                            "attempt to modify a readonly table", "3"}));
          }};
}

// The first print covers the interface settings: the layout is JSON, so its array counts from 1 in
// the script and its null reads nil, and an image without a known size gives nil. The rest follows
// the panel, whose placeholders appear as attributes named "Field_" and the placeholder's name.
ScriptCase kitScreen() {
  const std::string body = Script(R"(
    print(skarn:GetScreen(), skarn:GetLayout().a[2], skarn:GetLayout().b, skarn:GetImageSize("x.png").Y,
      skarn:GetImageSize("y.png"))
    skarn:Press("slot:3")
    local panel = skarn:WaitForChild("Panel")
    panel:GetAttributeChangedSignal("Field_gold"):Connect(function() print("gold", panel:GetAttribute("Field_gold")) end)
    panel:GetAttributeChangedSignal("Tab"):Connect(function() print("tab", panel:GetAttribute("Tab")) end)
  )");
  exchange::UI ui{.Layout = ByteList({'{', '"', 'a', '"', ':', '[', '1', ',', '2', ']',
                                      ',', '"', 'b', '"', ':', 'n', 'u', 'l', 'l', '}'}),
                  .Screen = "watch",
                  .Sizes = {{"x.png", {16, 32}}},
                  .Kit = true};
  Input a = At(1);
  a.View.Panel = exchange::Panel{.Tab = "spells", .Placeholders = {{"gold", "5"}}, .CoreGuiOff = {"Chat"}};
  // The placeholder is gone but the tab is the same, so one signal fires, with nil for the cleared
  // attribute.
  Input b = At(2);
  b.View.Panel = exchange::Panel{.Tab = "spells", .CoreGuiOff = {"Chat"}};
  // No panel at all in this frame, and nothing may fire for it.
  Input c = At(3);
  return {
      .Name = "the kit's methods and panel",
      .Packages = {Pkg("core", {{"main.luau", body}}, V(std::begin(kPermissions), std::end(kPermissions)))},
      .UI = ui,
      .Frames = {a, b, c},
      .Check =
          [](const std::vector<Output>& outs) {
            EXPECT_EQ(outs[0].Presses, V{"slot:3"});
            ASSERT_GE(outs[0].Log.size(), 1u);
            EXPECT_EQ(outs[0].Log[0], "print: watch 2 nil 32 nil");
            // The two signals may fire in either order, so each line is looked for and its place
            // is left open.
            EXPECT_NE(std::ranges::find(outs[0].Log, "print: gold 5"), outs[0].Log.end());
            EXPECT_NE(std::ranges::find(outs[0].Log, "print: tab spells"), outs[0].Log.end());
            EXPECT_EQ(outs[1].Log, Printed({"gold nil"}));
            EXPECT_TRUE(outs[2].Log.empty());
            // The kit's own switches mirror the panel's, and are not reported back.
            EXPECT_TRUE(outs[0].CoreGuiOff.empty());
          },
  };
}

// The package holds no permission: reading a switch is open to all, while setting one needs "ui".
// The frame's own panel must be applied before Heartbeat, or this first frame would still print
// "true".
ScriptCase panelSwitches() {
  const std::string body = R"(
    game:GetService("RunService").Heartbeat:Connect(function()
      print(game:GetService("StarterGui"):GetCoreGuiEnabled(Enum.CoreGuiType.Chat))
    end)
  )";
  Input in = At(1);
  in.View.Panel = exchange::Panel{.CoreGuiOff = {"Chat"}};
  exchange::UI kit{.Kit = true};
  return {.Name = "the panel's switched-off parts reach the kit's switches only",
          .Packages = {Pkg("core", {{"main.luau", body}})},
          .UI = kit,
          .Frames = {in},
          .Check = [](const std::vector<Output>& outs) { EXPECT_EQ(outs[0].Log, Printed({"false"})); }};
}

// Reuses the script and the frame of panelSwitches, so the kind of engine is what makes the
// difference. The owner has to change along with the settings, because "core" would be refused
// without the kit.
ScriptCase panelSwitchesIgnored() {
  ScriptCase c = panelSwitches();
  c.Name = "a game's own engine ignores the panel's switched-off parts";
  c.Packages[0].Owner = "base";
  c.UI.reset();
  c.Check = [](const std::vector<Output>& outs) {
    EXPECT_EQ(outs[0].Log, Printed({"true"}));
    EXPECT_TRUE(outs[0].CoreGuiOff.empty());
  };
  return c;
}

// The Store and UI are left unset, so the starter gets no settings. The methods still answer, with
// nil or an empty string, and raise nothing, so a script may call them in any engine.
ScriptCase noSettings() {
  return {
      .Name = "an engine without interface settings answers the kit's methods empty",
      .Packages = {Pkg(
          "base", {{"main.lua",
                    Script("print(skarn:GetLayout(), skarn:GetScreen() == '', skarn:GetImageSize('a'))")}})},
      .Frames = {At(1)},
      .Check = [](const std::vector<Output>& outs) { EXPECT_EQ(outs[0].Log, Printed({"nil true nil"})); }};
}

}  // namespace

// ScriptCases adds this list to its own, so a case listed here is run by every starter. A case
// function left out of the list is not run.
std::vector<ScriptCase> ServiceCases() {
  return {
      permissionsRefused(), actsWithRights(), store(),      channels(),      sceneKept(),           mirror(),
      actorRecords(),       kitScreen(),      noSettings(), panelSwitches(), panelSwitchesIgnored()};
}

}  // namespace tarvik::clientscript::testing
