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

-- The marks handed out last, kept from change to change: a character's mark table by its id,
-- the player's own two kinds, the list and the ids seen. The client copies the marks when they
-- are set, so the same tables are written again in place and a character that has not moved
-- costs nothing.
local kept = {}
local keptSelf = { picture = {}, square = { Size = 3 } }
local list = {}
local seen = {}

local function put(n: number, mark, x: number, y: number): number
	mark.X, mark.Y = x, y
	list[n + 1] = mark
	return n + 1
end

local function putActor(n: number, actor, picture: string): number
	if picture == "" then
		return n
	end
	local mark = kept[actor.Id]
	if not mark then
		mark = {}
		kept[actor.Id] = mark
	end
	mark.Image = picture
	return put(n, mark, actor.X, actor.Y)
end

-- The marks to show: every character in sight but the invisible and the player, then every
-- tracked character not yet seen, then the player's own mark on top. The list is the same table
-- from call to call, rewritten each time.
function Minimap.marks(layout): { any }
	local n = 0
	local map = layout and layout.Minimap
	table.clear(seen)
	if map and skarn.Ready and StarterGui:GetCoreGuiEnabled(Enum.CoreGuiType.Minimap) then
		local markers = map.Markers or {}
		local me = skarn:GetSelf()
		for _, actor in skarn:GetActors() do
			seen[actor.Id] = true
			if not (actor.Invisible or (me and actor.Id == me.Id)) then
				n = putActor(n, actor, markerOf(markers, actor.Kind))
			end
		end
		for _, actor in skarn:GetFarActors() do
			if not (seen[actor.Id] or (me and actor.Id == me.Id)) then
				seen[actor.Id] = true
				n = putActor(n, actor, markerOf(markers, actor.Kind))
			end
		end
		if me then
			if type(markers.Self) == "string" and markers.Self ~= "" then
				keptSelf.picture.Image = markers.Self
				n = put(n, keptSelf.picture, me.X, me.Y)
			else
				keptSelf.square.Color = Ui.color(map.Marker, Ui.palette.red)
				n = put(n, keptSelf.square, me.X, me.Y)
			end
		end
	end
	for i = #list, n + 1, -1 do
		list[i] = nil
	end
	for id in kept do
		if not seen[id] then
			kept[id] = nil
		end
	end
	return list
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
