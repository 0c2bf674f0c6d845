-- The kit's one snapshot of what the client hands it: the panel's attributes, the player's
-- gauges, inventory and spells, the service's state and which core parts are on. It is taken
-- again at most once a frame, only after something changed, and every part that holds the same
-- values keeps its old table, so that a component sees a new value only when its part changed.
local React = require("@pkg/@jsdotlua/react")

local HttpService = game:GetService("HttpService")
local Players = game:GetService("Players")
local RunService = game:GetService("RunService")
local StarterGui = game:GetService("StarterGui")
local skarn = game:GetService("Orvane")

local Store = {}

Store.layout = skarn:GetLayout()

local player = Players.LocalPlayer
local panel = skarn:FindFirstChild("Panel")
local inventory = player:FindFirstChild("Inventory")
local spells = player:FindFirstChild("Spells")

local kGauges = {
	health = "Health",
	mana = "Mana",
	stamina = "Stamina",
	hunger = "Hunger",
	thirst = "Thirst",
}
local kParts = { "Panel", "Health", "Backpack", "Spells", "Chat", "Minimap" }
local kWatched = { Ready = true, Combat = true, SelectedSlot = true, SelectedSpell = true }

local function attr(i: Instance?, name: string, default: any): any
	if not i then
		return default
	end
	local v = i:GetAttribute(name)
	if v == nil then
		return default
	end
	return v
end

-- The new value, or the old one wherever the old holds the same values, part by part.
local function reuse(old: any, new: any): any
	if type(old) ~= "table" or type(new) ~= "table" then
		return if old == new then old else new
	end
	local same = true
	for k, v in new do
		local kept = reuse(old[k], v)
		new[k] = kept
		if not rawequal(kept, old[k]) then
			same = false
		end
	end
	if same then
		for k in old do
			if new[k] == nil then
				same = false
				break
			end
		end
	end
	return if same then old else new
end

local function build()
	local snap = {
		tab = attr(panel, "Tab", ""),
		firstSpell = attr(panel, "FirstSpell", 0),
		console = attr(panel, "Console", ""),
		clock = attr(panel, "Clock", ""),
		window = attr(panel, "Window", ""),
		widgets = attr(panel, "Widgets", ""),
		fields = {},
		combat = skarn.Combat,
		ready = skarn.Ready,
		selected = skarn.SelectedSlot,
		spell = skarn.SelectedSpell,
		gauges = {},
		inventory = {},
		spells = {},
		on = {},
	}
	if snap.tab == "" then
		snap.tab = "inventory"
	end
	if panel then
		for name, value in panel:GetAttributes() do
			if string.sub(name, 1, 6) == "Field_" then
				snap.fields[string.sub(name, 7)] = tostring(value)
			end
		end
	end
	for key, name in kGauges do
		snap.gauges[key] = { attr(player, name, 0), attr(player, "Max" .. name, 0) }
	end
	snap.gauges.exp = { attr(player, "Exp", 0), attr(player, "NextLevel", 0) }
	if inventory then
		for _, slot in inventory:GetChildren() do
			local at = slot:GetAttribute("Slot")
			if type(at) == "number" then
				snap.inventory[at] = {
					item = attr(slot, "Item", 0),
					name = attr(slot, "Name", ""),
					amount = attr(slot, "Amount", 0),
					graphic = attr(slot, "Graphic", 0),
					equipped = attr(slot, "Equipped", false),
				}
			end
		end
	end
	if spells then
		for _, value in spells:GetChildren() do
			local n = tonumber(value.Name)
			if n and value:IsA("StringValue") then
				snap.spells[n - 1] = value.Value
			end
		end
	end
	for _, part in kParts do
		snap.on[part] = StarterGui:GetCoreGuiEnabled(Enum.CoreGuiType[part])
	end
	return snap
end

local last = nil
local dirty = true
local subscribers: { [number]: (any) -> () } = {}
local nextId = 0

-- A fresh snapshot that keeps the last one's tables where nothing changed.
function Store.snapshot()
	return reuse(last, build())
end

function Store.current()
	if last == nil then
		last = Store.snapshot()
		dirty = false
	end
	return last
end

-- Takes the snapshot again when something changed and tells every subscriber.
function Store.take()
	if not dirty and last ~= nil then
		return last
	end
	local before = last
	last = Store.snapshot()
	dirty = false
	if not rawequal(before, last) then
		for _, f in table.clone(subscribers) do
			f(last)
		end
	end
	return last
end

function Store.subscribe(f: (any) -> ()): () -> ()
	nextId += 1
	local id = nextId
	subscribers[id] = f
	return function()
		subscribers[id] = nil
	end
end

-- The part of the snapshot under key; the component is drawn again only when that part changed.
function Store.use(key: string): any
	local value, setValue = React.useState(function()
		return Store.current()[key]
	end)
	React.useEffect(function()
		local stop = Store.subscribe(function(snap)
			setValue(snap[key])
		end)
		setValue(Store.current()[key])
		return stop
	end, { key })
	return value
end

-- The value of a JSON text, nil when it is empty or does not read; the last few texts are kept.
local decoded: { [string]: any } = {}
local decodedCount = 0
function Store.decode(text: string?): any
	if not text or text == "" then
		return nil
	end
	local known = decoded[text]
	if known ~= nil then
		return known or nil
	end
	local ok, value = pcall(function()
		return HttpService:JSONDecode(text)
	end)
	if decodedCount >= 16 then
		decoded = {}
		decodedCount = 0
	end
	decodedCount += 1
	decoded[text] = if ok then value else false
	return if ok then value else nil
end

local function mark()
	dirty = true
end

local watching: { [Instance]: { RBXScriptConnection } } = {}
local function watchChild(child: Instance)
	watching[child] = { child.AttributeChanged:Connect(mark), child.Changed:Connect(mark) }
end
local function unwatchChild(child: Instance)
	for _, c in watching[child] or {} do
		c:Disconnect()
	end
	watching[child] = nil
end
for _, folder in { inventory, spells } do
	if folder then
		for _, child in folder:GetChildren() do
			watchChild(child)
		end
		folder.ChildAdded:Connect(function(child)
			watchChild(child)
			mark()
		end)
		folder.ChildRemoved:Connect(function(child)
			unwatchChild(child)
			mark()
		end)
	end
end
player.AttributeChanged:Connect(mark)
if panel then
	panel.AttributeChanged:Connect(mark)
end
StarterGui.CoreGuiChanged:Connect(mark)
skarn.Changed:Connect(function(prop)
	if kWatched[prop] then
		mark()
	end
end)
RunService.Heartbeat:Connect(function()
	Store.take()
end)

return Store
