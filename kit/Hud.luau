-- The game's screen: the base's fixed pictures under the world, the interface over it while the
-- character is in the world, and the open windows over the server scripts' own interface.
local React = require("@pkg/@jsdotlua/react")
local Backpack = require("./Backpack")
local Console = require("./Console")
local Minimap = require("./Minimap")
local Panel = require("./Panel")
local Spells = require("./Spells")
local Store = require("./Store")
local Ui = require("./Ui")
local Widgets = require("./Widgets")
local Windows = require("./Windows")

local e = React.createElement

local function screen(order: number, children)
	return e("ScreenGui", { DisplayOrder = order, IgnoreGuiInset = true, ResetOnSpawn = false }, children)
end

local function layer(order: number, child)
	return e(Ui.Layer, { order = order + 1 }, { part = child })
end

local function Hud()
	local ready = Store.use("ready")
	local on = Store.use("on")
	local tab = Store.use("tab")
	local under = {}
	if on.Panel then
		under.pictures = e(Panel.Pictures)
	end
	local parts = {}
	local windows = {}
	if ready then
		parts.console = if on.Chat then layer(0, e(Console)) else layer(8, e(Console, { boxOnly = true }))
		if on.Panel then
			parts.labels = layer(1, e(Panel.Labels))
		end
		if on.Health then
			parts.bars = layer(2, e(Panel.Bars))
		end
		if tab == "spells" then
			if on.Spells then
				parts.list = layer(3, e(Spells))
			end
		elseif tab ~= "menu" and on.Backpack then
			parts.list = layer(3, e(Backpack))
		end
		if on.Panel then
			parts.buttons = layer(4, e(Panel.Buttons))
		end
		if on.Minimap then
			parts.minimap = layer(5, e(Minimap.Map))
		end
		if on.Panel then
			parts.clock = layer(6, e(Minimap.Clock))
		end
		parts.widgets = layer(7, e(Widgets))
		windows.windows = e(Windows)
	end
	return e(React.Fragment, nil, {
		Under = screen(-1, under),
		Interface = screen(0, parts),
		Windows = screen(10, windows),
	})
end

return Hud
