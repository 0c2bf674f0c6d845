-- The start of the interface kit: the module of the screen the client asked for, rendered
-- through a portal into the player's GUI. From here on the kit only reacts to changes; the
-- client's frames drive it.
local React = require("@pkg/@jsdotlua/react")
local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")

local Players = game:GetService("Players")
local skarn = game:GetService("Orvane")

local modules = {
	create = "./Creation",
	watch = "./Watch",
	studio = "./Studio",
}

local name = skarn:GetScreen()
local Screen = require(modules[name] or "./Hud")

if modules[name] == nil then
	-- The game's screen also keeps the minimap's marks.
	require("./Minimap").track(skarn:GetLayout())
end

local root = ReactRoblox.createRoot(Instance.new("Folder"))
root:render(ReactRoblox.createPortal(React.createElement(Screen), Players.LocalPlayer.PlayerGui))
