-- The creation of a character, drawn on the base's creation layout from the state the creation
-- screen hands over as JSON: the four lists, the attributes or dice, the skill points, the
-- preview, the message and the help, and the second step with the name.
local React = require("@pkg/@jsdotlua/react")
local Ui = require("./Ui")
local Win = require("./Win")

local e = React.createElement
local HttpService = game:GetService("HttpService")
local skarn = game:GetService("Orvane")

local layout = skarn:GetLayout() or {}
local panel = skarn:FindFirstChild("Panel")

local kSelectors = { "Class", "Race", "Gender", "Home" }
local kAttributes = { "Fuerza", "Agilidad", "Inteligencia", "Carisma", "Constitución" }
local kNote = "(los modificadores de raza se suman al crear)"

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function num(v, fallback: number?): number
	return if type(v) == "number" then v else (fallback or 0)
end

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function set(point): boolean
	return type(point) == "table" and (num(point.X) ~= 0 or num(point.Y) ~= 0)
end

-- A button of the creation look: shaded with an edge, its label lit under the mouse.
local function plainButton(c, x, y, w, h, label, press)
	c:put(e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = press,
		order = c:next(),
		draw = function(hover, down)
			return {
				back = e(Ui.Box, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = 0,
					alpha = if down then 0.1 else Ui.shade,
					order = 1,
				}),
				edge = e(Ui.Outline, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = if hover then Ui.active else Ui.border,
					order = 2,
				}),
				label = e(Ui.Text, {
					text = label,
					x = Ui.idiv(w, 2),
					y = Ui.idiv(h - 13, 2),
					size = 13,
					align = "center",
					color = if hover then "yellow" else "white",
					order = 3,
				}),
			}
		end,
	}))
end

local function control(c, ctl, press: string)
	if type(ctl) ~= "table" or not Ui.sized(ctl.Area) then
		return
	end
	local x, y, w, h = Ui.rect(ctl.Area)
	if str(ctl.Label) ~= "" then
		plainButton(c, x, y, w, h, ctl.Label, press)
		return
	end
	if str(ctl.Picture) ~= "" then
		c:picture(ctl.Picture, x, y)
	end
	local hover, down = str(ctl.Hover), str(ctl.Down)
	c:put(e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = press,
		order = c:next(),
		draw = function(isHover, isDown)
			local path = if isDown and down ~= "" then down elseif isHover then hover else ""
			if path == "" then
				return nil
			end
			return { pic = e(Ui.Picture, { path = path, x = 0, y = 0 }) }
		end,
	}))
end

local function screenPart(c, images, labels)
	for _, pic in list(images) do
		c:picture(str(pic.Path), num(pic.X), num(pic.Y))
	end
	for _, l in list(labels) do
		c:label({
			text = str(l.Text),
			x = num(l.X),
			y = num(l.Y),
			size = if num(l.Size) > 0 then l.Size else 11,
			color = l.Color,
			align = l.Align,
		})
	end
end

local function nameField(c, field, name: string)
	if type(field) ~= "table" or not Ui.sized(field.Area) then
		return
	end
	local x, y, w, h = Ui.rect(field.Area)
	if field.Windows then
		c:sunken(x, y, w, h)
	elseif not field.Bare then
		c:fill(x, y, w, h, 0, Ui.shade)
		c:put(e(Ui.Outline, { x = x, y = y, width = w, height = h, color = Ui.border, order = c:next() }))
	end
	local size = if num(field.Size) > 0 then field.Size else 13
	c:label({
		text = name,
		x = if field.Align == "center" then x + Ui.idiv(w, 2) else x + 4,
		y = y + Ui.idiv(h - size, 2),
		size = size,
		color = field.Color,
		align = if field.Align == "center" then "center" else "left",
	})
end

local function selector(c, sel, state)
	local key = str(state.key)
	if type(sel) ~= "table" then
		return nil
	end
	local x, y, w = num(sel.X), num(sel.Y), num(sel.Width)
	if str(sel.Label) ~= "" then
		c:label({ text = sel.Label, x = num(sel.LabelX), y = y + 4, size = 13, color = "grey" })
	end
	for _, pic in list(state.pictures) do
		c:picture(str(pic.path), num(pic.x), num(pic.y))
	end
	if sel.Combo then
		c:fill(x, y, w, 21, 0, Ui.shade)
		c:put(e(Ui.Outline, { x = x, y = y, width = w, height = 21, color = Ui.border, order = c:next() }))
		c:label({ text = str(state.text), x = x + 4, y = y + 4, size = 11, color = sel.Color })
		c:label({ text = "▼", x = x + w - 14, y = y + 4, size = 11 })
		c:spot(x, y, w, 21, "combo:" .. key)
		if state.open then
			return {
				x = x,
				y = y + 21,
				w = w,
				key = key,
				listed = list(state.listed),
				index = num(state.index),
			}
		end
		return nil
	end
	if not sel.NoText then
		c:label({
			text = str(state.text),
			x = x + Ui.idiv(w, 2),
			y = y + 4,
			size = 13,
			color = sel.Color,
			align = "center",
		})
	end
	for i, choice in list(sel.Choices) do
		if Ui.sized(choice) then
			local cx, cy, cw, ch = Ui.rect(choice)
			c:spot(cx, cy, cw, ch, "choose:" .. key .. ":" .. (i - 1))
		end
	end
	local arrows = {
		{ sel.Prev, { x, y, x + 24, y + 24 }, "<", "-1" },
		{ sel.Next, { x + w - 24, y, x + w, y + 24 }, ">", "1" },
	}
	local given = Ui.sized(sel.Prev) and Ui.sized(sel.Next)
	if given or #list(sel.Choices) == 0 then
		for _, a in arrows do
			local place = if given then a[1] else a[2]
			local ax, ay, aw, ah = Ui.rect(place)
			local press = "step:" .. key .. ":" .. a[4]
			if sel.Bare or given then
				c:spot(ax, ay, aw, ah, press)
			else
				plainButton(c, ax, ay, aw, ah, a[3], press)
			end
		end
	end
	return nil
end

local function attributes(c, state)
	local a = layout.Attributes
	if type(a) ~= "table" then
		return
	end
	local step = math.max(num(a.LineHeight), 1)
	local shown = if state.fixed then list(state.values) else list(state.dice)
	for i, name in kAttributes do
		local y = num(a.Y) + (i - 1) * step
		if not a.NoNames then
			c:label({ text = name, x = num(a.X), y = y, size = 13 })
		end
		if shown[i] ~= nil then
			c:label({ text = str(shown[i]), x = num(a.ValueX), y = y, size = 13, color = a.Color })
		end
		if state.fixed and list(state.bonus)[i] ~= nil then
			local offset = if num(a.BonusX) ~= 0 then a.BonusX else 20
			c:label({
				text = str(state.bonus[i]),
				x = num(a.ValueX) + offset,
				y = y,
				size = 13,
				color = "grey",
			})
		end
		local bonus = a.Bonus
		if type(bonus) == "table" and list(state.raceBonus)[i] ~= nil then
			c:label({
				text = str(state.raceBonus[i]),
				x = num(bonus.X),
				y = y,
				size = if num(bonus.Size) > 0 then bonus.Size else 13,
				color = list(bonus.Colors)[i],
			})
		end
	end
	if not state.fixed then
		if not layout.NoRoll then
			control(c, layout.Roll, "roll")
		end
		if set(a.Note) then
			c:label({ text = kNote, x = a.Note.X, y = a.Note.Y, size = 11, color = "grey", align = "center" })
		end
	end
end

local function skills(c, state)
	local s, list_ = layout.Skills, state.skills
	if type(s) ~= "table" or type(list_) ~= "table" then
		return
	end
	local points = list(list_.points)
	local places = list(s.Places)
	for i, name in list(list_.names) do
		local index = i - 1
		local value = str(points[i] or 0)
		if #places > 0 then
			local place = places[i]
			if type(place) == "table" then
				if set(place.Name) then
					c:label({
						text = str(name),
						x = place.Name.X,
						y = place.Name.Y,
						size = 11,
						color = s.Color,
					})
				end
				if type(place.Value) == "table" then
					c:label({
						text = value,
						x = num(place.Value.X),
						y = num(place.Value.Y),
						size = 11,
						color = s.Color,
					})
				end
				for _, step in { { place.Minus, "-1" }, { place.Plus, "1" } } do
					if Ui.sized(step[1]) then
						local x, y, w, h = Ui.rect(step[1])
						c:spot(x, y, w, h, "skill:" .. index .. ":" .. step[2])
					end
				end
			end
		else
			local y = num(s.Y) + index * math.max(num(s.LineHeight), 1)
			c:label({ text = str(name), x = num(s.X), y = y, size = 11, color = s.Color })
			c:label({ text = value, x = num(s.ValueX), y = y, size = 11, color = s.Color, align = "center" })
			plainButton(c, num(s.MinusX), y - 2, 18, 18, "−", "skill:" .. index .. ":-1")
			plainButton(c, num(s.PlusX), y - 2, 18, 18, "+", "skill:" .. index .. ":1")
		end
	end
	if set(s.Free) then
		c:label({ text = str(list_.free), x = s.Free.X, y = s.Free.Y, size = 13, color = "yellow" })
	end
end

local function help(c, state)
	local box = layout.Help
	if type(box) ~= "table" or type(state.help) ~= "table" then
		return
	end
	local x, y, w = Ui.rect(box.Area)
	local size = if num(box.Size) > 0 then box.Size else 11
	local step = math.floor(1.3 * size + 0.5)
	local at = if box.Align == "center" then x + Ui.idiv(w, 2) elseif box.Align == "right" then x + w else x
	for i, line in state.help do
		c:label({
			text = str(line),
			x = at,
			y = y + (i - 1) * step,
			size = size,
			color = box.Color,
			align = box.Align,
		})
	end
end

local function draw(state)
	local c = Win.canvas()
	local open = nil
	if state.details and type(layout.Details) == "table" then
		local d = layout.Details
		screenPart(c, d.Images, d.Labels)
		nameField(c, d.Name, str(state.name))
		control(c, d.Create, "details:create")
		control(c, d.Back, "details:back")
	else
		screenPart(c, layout.Images, nil)
		for _, p in list(layout.Panels) do
			local x, y, w, h = Ui.rect(p)
			c:fill(x, y, w, h, 0, Ui.shade)
			c:put(e(Ui.Outline, { x = x, y = y, width = w, height = h, color = Ui.border, order = c:next() }))
		end
		screenPart(c, nil, layout.Labels)
		for _, b in list(layout.Boxes) do
			local x, y, w, h = Ui.rect(b.Area)
			c:fill(x, y, w, h, 0, Ui.shade)
			c:label({ text = str(b.Text), x = x + 4, y = y + 4, size = 11 })
		end
		nameField(c, layout.Name, str(state.name))
		if str(state.character) ~= "" and type(layout.Preview) == "table" then
			c:view("skarn://char/" .. state.character, num(layout.Preview.X), num(layout.Preview.Y), 64, 96)
		end
		if num(state.headGraphic) > 0 and type(layout.Head) == "table" then
			c:view("skarn://grh/" .. state.headGraphic, num(layout.Head.X), num(layout.Head.Y), 32, 32)
		end
		local states = {}
		for _, s in list(state.selectors) do
			states[str(s.key)] = s
		end
		for _, key in kSelectors do
			local s = states[key]
			if s then
				open = selector(c, layout[key], s) or open
			end
		end
		attributes(c, state)
		skills(c, state)
		control(c, layout.Create, "create")
		control(c, layout.Back, "back")
		help(c, state)
	end
	local at = layout.Message
	for i, line in list(state.message) do
		c:label({
			text = str(line),
			x = num(at and at.X),
			y = num(at and at.Y) + (i - 1) * 14,
			size = 11,
			color = "red",
			align = "center",
		})
	end
	if open then
		c:list(open.x, open.y, open.w, open.listed, "choose:" .. open.key .. ":", "combo:close", open.index)
	end
	return c:element()
end

local function decode(text: string?)
	if not text or text == "" then
		return nil
	end
	local ok, value = pcall(function()
		return HttpService:JSONDecode(text)
	end)
	return if ok and type(value) == "table" then value else nil
end

local function Creation()
	local text, setText = React.useState(function()
		return if panel then panel:GetAttribute("State") else nil
	end)
	React.useEffect(function()
		if not panel then
			return nil
		end
		local connection = panel.AttributeChanged:Connect(function(name)
			if name == "State" then
				setText(panel:GetAttribute("State"))
			end
		end)
		setText(panel:GetAttribute("State"))
		return function()
			connection:Disconnect()
		end
	end, {})
	local state = React.useMemo(function()
		return decode(text)
	end, { text })
	if not state then
		return e("ScreenGui", { DisplayOrder = 0, IgnoreGuiInset = true })
	end
	return e("ScreenGui", { DisplayOrder = 0, IgnoreGuiInset = true }, { Creation = draw(state) })
end

return Creation
