-- The base's panel around the world: its fixed pictures, labels, gauge bars, the three tabs and
-- its buttons, each shown while its "When" holds.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement

local Panel = {}

-- Whether an element with this When shows: always when empty, in combat mode for "combat",
-- else while its tab is open.
function Panel.holds(when: string?, state: { combat: boolean, tab: string }): boolean
	if when == nil or when == "" then
		return true
	end
	if when == "combat" then
		return state.combat == true
	end
	return when == state.tab
end

local function useState()
	return { combat = Store.use("combat"), tab = Store.use("tab") }
end

function Panel.Pictures(p)
	local layout = p.layout or Store.layout
	local fields = Store.use("fields")
	local state = useState()
	local children = {}
	for i, pic in (layout and layout.Images) or {} do
		if Panel.holds(pic.When, state) then
			children["p" .. i] =
				e(Ui.Picture, { path = Ui.fill(pic.Path, fields), x = pic.X, y = pic.Y, order = i })
		end
	end
	return e(React.Fragment, nil, children)
end

function Panel.Labels(p)
	local layout = p.layout or Store.layout
	local fields = Store.use("fields")
	local state = useState()
	local children = {}
	for i, l in (layout and layout.Labels) or {} do
		if Panel.holds(l.When, state) then
			children["l" .. i] = e(Ui.Text, {
				text = Ui.fill(l.Text, fields),
				x = l.X,
				y = l.Y,
				size = if (l.Size or 0) > 0 then l.Size else 11,
				color = l.Color,
				align = l.Align,
			})
		end
	end
	return e(React.Fragment, nil, children)
end

-- The filled width of a bar: Width times the clamped value over the maximum, towards zero.
function Panel.filled(width: number, current: number, maximum: number): number
	if maximum <= 0 then
		return 0
	end
	return Ui.idiv(width * math.clamp(current, 0, maximum), maximum)
end

function Panel.numbers(bar, current: number, maximum: number): string
	if bar.Percent then
		if maximum <= 0 then
			return "0%"
		end
		return tostring(Ui.idiv(current * 100, maximum)) .. "%"
	end
	return tostring(current) .. "/" .. tostring(maximum)
end

local function Bar(p)
	local bar = p.bar
	local gauge = Store.use("gauges")[string.lower(bar.Gauge or "")] or { 0, 0 }
	local current, maximum = gauge[1], gauge[2]
	local fill = Panel.filled(bar.Width or 0, current, maximum)
	local height = bar.Height or 0
	local children = {}
	if bar.Image and bar.Image ~= "" then
		children.fill = e(Ui.Picture, {
			path = bar.Image,
			x = bar.X,
			y = bar.Y,
			width = fill,
			height = if height > 0 then height else nil,
			order = 1,
		})
	elseif fill > 0 then
		children.fill = e(
			Ui.Box,
			{ x = bar.X, y = bar.Y, width = fill, height = height, color = Ui.hex(bar.Color), order = 1 }
		)
	end
	if not bar.NoNumbers then
		local size = if (bar.Size or 0) > 0 then bar.Size else 9
		local y = if bar.NumbersInside then bar.Y + Ui.idiv(height - size, 2) else bar.Y - 4 - size
		children.numbers = e(Ui.Text, {
			text = Panel.numbers(bar, current, maximum),
			x = bar.X + Ui.idiv(bar.Width or 0, 2),
			y = y,
			size = size,
			align = "center",
			order = 2,
		})
	end
	return e(React.Fragment, nil, children)
end

function Panel.Bars(p)
	local layout = p.layout or Store.layout
	local children = {}
	for i, bar in (layout and layout.Bars) or {} do
		children["b" .. i] = e(Bar, { bar = bar })
	end
	return e(React.Fragment, nil, children)
end

-- A clickable place of the panel whose hover and down pictures light it.
local function lit(area, action: string, hover: string?, down: string?, at)
	local x, y, w, h = Ui.rect(area)
	local cx, cy = x, y
	if type(at) == "table" then
		cx, cy = at.X or x, at.Y or y
	end
	return e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = action,
		hover = hover,
		down = down,
		draw = function(isHover, isDown)
			local path = if isDown and down and down ~= "" then down elseif isHover then hover else nil
			if not path or path == "" then
				return nil
			end
			return { pic = e(Ui.Picture, { path = path, x = cx - x, y = cy - y }) }
		end,
	})
end

function Panel.Buttons(p)
	local layout = p.layout or Store.layout
	local state = useState()
	local children = {}
	local tabs = layout and layout.Tabs
	if tabs then
		local hover = tabs.Hover or {}
		for _, t in { { "Inventory", "inventory" }, { "Spells", "spells" }, { "Menu", "menu" } } do
			if Ui.sized(tabs[t[1]]) then
				children["tab" .. t[2]] = lit(tabs[t[1]], t[2], hover[t[1]], nil, nil)
			end
		end
	end
	for i, b in (layout and layout.Buttons) or {} do
		if Panel.holds(b.When, state) and Ui.sized(b.Area) then
			children["b" .. i] = lit(b.Area, b.Action, b.Hover, b.Down, b.At)
		end
	end
	return e(React.Fragment, nil, children)
end

return Panel
