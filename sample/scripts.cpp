/*
 * Carries the sample's Lua scripts as string literals and hands them out, either as a list or
 * written into an Output. On the client, main.lua listens to two events and leaves the work to its
 * libraries: a map change goes to the banner and then to the music table, a console line to the
 * kill check and then to the next cheer.
 */
#include "sample/scripts.h"

namespace tarvik::sample {
namespace {

// Everything between the raw string's delimiters is the script's text, so a note added in there
// ends up in the written file.
constexpr std::string_view kServerMain =
    R"(-- The server script of Ferrow: greets whoever arrives and keeps the campfire burning.
local M = {}

function M.on_login(player)
  player:notice("welcome", player.name)
end

function M.on_hour(world, hour)
  if hour == 20 then
    world:say(1, "Se encienden los faroles de Ferrow.")
  end
end

return M
)";

// The client package: a banner with the name of each map entered, a line in the console when a
// creature is slain nearby, and the sea's music while the player walks the coast.
constexpr std::string_view kClientMain = R"(-- Ferrow's own touches on the player's screen.
local banner = require("./lib/banner")
local places = require("./lib/places")

local orvane = game:GetService("Orvane")
local player = game:GetService("Players").LocalPlayer

local shown = banner.new(player:WaitForChild("PlayerGui"))

orvane.MapChanged:Connect(function(id, name)
  shown:show(name)
  local music = places.musicOf(id)
  if music then
    orvane:PlayMusic(music)
  end
end)

orvane.ConsoleMessage:Connect(function(line)
  if places.isKill(line) then
    orvane:Print("Ferrow: " .. places.cheer())
  end
end)
)";

// shownAt is a counter, not a time. If map A is shown at 0 s and B at 1 s, the counter stands at 2
// when A's timer fires at 4 s; A remembered 1, so it hides nothing and B stays until 5 s. An empty
// name hides both labels at once.
constexpr std::string_view kClientBanner =
    R"(-- A place's name across the top of the view, shown for a few seconds. It has no back of its
-- own, which would take the clicks meant for what lies under it: a dark copy of the text one
-- pixel down and right keeps it readable over the world.
local Banner = {}
Banner.__index = Banner

local SHOWN_SECONDS = 4

local function words(name, x, y, color)
  local label = Instance.new("TextLabel")
  label.Name = name
  label.Size = UDim2.fromOffset(320, 28)
  label.Position = UDim2.fromOffset(x, y)
  label.BackgroundTransparency = 1
  label.TextColor3 = color
  label.TextSize = 18
  label.Text = ""
  label.Visible = false
  return label
end

function Banner.new(parent)
  local gui = Instance.new("ScreenGui")
  gui.Name = "FerrowBanner"
  gui.ResetOnSpawn = false
  local shade = words("Shade", 121, 149, Color3.fromRGB(20, 14, 10))
  local label = words("Place", 120, 148, Color3.fromRGB(239, 220, 174))
  shade.Parent = gui
  label.Parent = gui
  gui.Parent = parent
  return setmetatable({ labels = { shade, label }, shownAt = 0 }, Banner)
end

function Banner:show(name)
  for _, label in self.labels do
    label.Text = name
    label.Visible = name ~= ""
  end
  self.shownAt = self.shownAt + 1
  local mine = self.shownAt
  task.delay(SHOWN_SECONDS, function()
    -- A later map keeps its own banner up.
    if self.shownAt == mine then
      for _, label in self.labels do
        label.Visible = false
      end
    end
  end)
end

return Banner
)";

// musicOf gives nil for a map not in MUSIC, and main.lua then starts no music. isKill searches for
// plain text, not a pattern. cheer goes round in order: count runs 1, 2, 3, then 3 % 3 + 1 brings
// it back to 1.
constexpr std::string_view kClientPlaces =
    R"(-- What the client scripts know of Ferrow's maps and console lines.
local places = {}

-- Map number to the music played there by the scripts, over the map's own.
local MUSIC = {
  [3] = 2, -- the coast: the sea's tune
}

local CHEERS = {
  "el bosque respira un poco mejor.",
  "una criatura menos en los caminos.",
  "la guardia te lo agradece.",
}

local count = 0

function places.musicOf(map)
  return MUSIC[map]
end

function places.isKill(line)
  return string.find(line, "Has matado", 1, true) ~= nil
end

function places.cheer()
  count = count % #CHEERS + 1
  return CHEERS[count]
end

return places
)";

// Both functions below read this table, so a new script needs an entry here to be listed and
// written. The paths under client/lib have to match the require calls in client/main.lua, which
// are relative to that script.
constexpr ScriptFile kScripts[] = {{"scripts/main.lua", kServerMain},
                                   {"client/main.lua", kClientMain},
                                   {"client/lib/banner.lua", kClientBanner},
                                   {"client/lib/places.lua", kClientPlaces}};

}  // namespace

// The span and the views in it point at constants that last as long as the program, so callers may
// keep them.
std::span<const ScriptFile> Scripts() { return kScripts; }

// Builds a string of its own from each literal before handing it to Put.
void PutScripts(Output& out) {
  for (const ScriptFile& file : kScripts) out.Put(file.Path, std::string(file.Source));
}

}  // namespace tarvik::sample
