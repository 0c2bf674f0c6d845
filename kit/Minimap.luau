-- The minimap: the marks of the characters on it, kept up to date while the game's screen runs,
-- the picture the client draws of the map, and the base's clock.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement
local StarterGui = game:GetService("StarterGui")
local skarn = game:GetService("Orvane")

local Minimap = {}

local kKinds = { creature = "Creature", criminal = "Criminal" }

local function markerOf(markers, kind: string?): string
	local picture = markers[kKinds[kind or ""] or "Citizen"]
	return if type(picture) == "string" then picture else ""
end

-- The marks to show: every character in sight but the invisible and the player, then every
-- tracked character not yet seen, then the player's own mark on top.
function Minimap.marks(layout): { any }
	local map = layout and layout.Minimap
	if not map or not skarn.Ready or not StarterGui:GetCoreGuiEnabled(Enum.CoreGuiType.Minimap) then
		return {}
	end
	local markers = map.Markers or {}
	local me = skarn:GetSelf()
	local marks = {}
	local seen = {}
	for _, actor in skarn:GetActors() do
		seen[actor.Id] = true
		if actor.Invisible or (me and actor.Id == me.Id) then
			continue
		end
		local picture = markerOf(markers, actor.Kind)
		if picture ~= "" then
			table.insert(marks, { X = actor.X, Y = actor.Y, Image = picture })
		end
	end
	for _, actor in skarn:GetFarActors() do
		if seen[actor.Id] or (me and actor.Id == me.Id) then
			continue
		end
		seen[actor.Id] = true
		local picture = markerOf(markers, actor.Kind)
		if picture ~= "" then
			table.insert(marks, { X = actor.X, Y = actor.Y, Image = picture })
		end
	end
	if me then
		if type(markers.Self) == "string" and markers.Self ~= "" then
			table.insert(marks, { X = me.X, Y = me.Y, Image = markers.Self })
		else
			table.insert(
				marks,
				{ X = me.X, Y = me.Y, Color = Ui.color(map.Marker, Ui.palette.red), Size = 3 }
			)
		end
	end
	return marks
end

-- Hands the client the marks at start and whenever the characters, the map, Ready or the core
-- parts change.
function Minimap.track(layout)
	local function update()
		skarn:SetMinimapMarkers(Minimap.marks(layout))
	end
	update()
	skarn.ActorsChanged:Connect(update)
	skarn.MapChanged:Connect(update)
	skarn:GetPropertyChangedSignal("Ready"):Connect(update)
	StarterGui.CoreGuiChanged:Connect(update)
end

function Minimap.Map(p)
	local layout = p.layout or Store.layout
	local map = layout and layout.Minimap
	if not map then
		return nil
	end
	local x, y, w, h = Ui.rect(map.Area)
	return e("ImageLabel", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(w, h),
		BackgroundTransparency = 1,
		Image = "skarn://view/minimap",
	})
end

function Minimap.Clock(p)
	local layout = p.layout or Store.layout
	local clock = layout and layout.Clock
	local path = Store.use("clock")
	if not clock or path == "" then
		return nil
	end
	return e(Ui.Picture, { path = path, x = clock.X, y = clock.Y })
end

return Minimap
