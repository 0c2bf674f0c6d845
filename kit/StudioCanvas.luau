-- The canvas of the studio panel and of the spectator's panels over the map: it collects the
-- drawing pieces (boxes, text lines, paragraphs, click and wheel places, buttons, badges, fields,
-- section titles, notices) under unique keys and hands them back as one fragment. Every piece lies
-- on one of five layers, back to front: panel, plates, boxes and fields, text, click places;
-- within a layer, later pieces lie above earlier ones. The colours, sizes and text measures are
-- StudioLook's.
local React = require("@pkg/@jsdotlua/react")
local Look = require("./StudioLook")

local e = React.createElement
local skarn = game:GetService("Orvane")

local Canvas = {}
Canvas.__index = Canvas

Canvas.layer = { panel = 1, plate = 2, box = 3, text = 4, click = 5 }

-- The tone of a notice or badge: its colour and its soft back.
local tones = {
	info = { "agent", "agentSoft" },
	success = { "success", "successSoft" },
	warning = { "warning", "warningSoft" },
	danger = { "danger", "dangerSoft" },
	accent = { "accent", "accentSoft" },
}
local tint = Look.tint

function Canvas.press(action: string)
	skarn:Press(action)
end

-- A place that presses on the button going down, lit under the mouse when asked; a wheel over
-- it turns the wheel place it lies in.
local function Place(p)
	local hover, setHover = React.useState(false)
	return e("TextButton", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(math.max(p.width, 0), math.max(p.height, 0)),
		BackgroundColor3 = Color3.new(1, 1, 1),
		BackgroundTransparency = if p.lit and hover then 0.94 else 1,
		BorderSizePixel = 0,
		Text = "",
		AutoButtonColor = false,
		ZIndex = p.order,
		[React.Event.MouseEnter] = if p.lit
			then function()
				setHover(true)
			end
			else nil,
		[React.Event.MouseLeave] = if p.lit
			then function()
				setHover(false)
			end
			else nil,
		[React.Event.MouseButton1Down] = if p.press
			then function()
				Canvas.press(p.press)
			end
			else nil,
		[React.Event.MouseWheelForward] = if p.wheel
			then function()
				Canvas.press(p.wheel .. ":" .. tostring(-p.rows))
			end
			else nil,
		[React.Event.MouseWheelBackward] = if p.wheel
			then function()
				Canvas.press(p.wheel .. ":" .. tostring(p.rows))
			end
			else nil,
	})
end

-- A canvas whose pieces count on from `from` (0 when absent): canvases drawn side by side as
-- parts of one screen keep their pieces' order across each other.
function Canvas.new(from: number?)
	return setmetatable({ items = {}, n = from or 0, first = from or 0, wheels = {} }, Canvas)
end

-- Adds an element on a layer; it lies above what the layer already holds, or under all of it.
function Canvas:put(layer: number, make: (order: number) -> any, under: boolean?)
	self.n += 1
	self.items["p" .. self.n] = make(layer * 100000 + (if under then 0 else self.n))
end

-- Takes over what another canvas holds; its pieces keep the drawing order they were given there.
function Canvas:adopt(other)
	for i = other.first + 1, other.n do
		local item = other.items["p" .. i]
		if item then
			self.n += 1
			self.items["p" .. self.n] = item
		end
	end
	for _, w in other.wheels do
		table.insert(self.wheels, w)
	end
end

function Canvas:fragment()
	return e(React.Fragment, nil, self.items)
end

-- A held piece draws itself on a canvas of its own at (0, 0), inside a frame that stands at its
-- place: when the canvas is drawn again and the piece's props did not change, the piece is not
-- (a list's head while the list scrolls), and a piece that only moves moves its frame. The
-- clicks inside it turn the wheel place that holds its middle, as the canvas's own clicks do.
local kEverywhere = 1e9
local Held = React.memo(function(p)
	local c = Canvas.new()
	if p.wheel then
		table.insert(c.wheels, {
			x = -kEverywhere,
			y = -kEverywhere,
			width = 2 * kEverywhere,
			height = 2 * kEverywhere,
			action = p.wheel,
			rows = p.rows,
		})
	end
	p.draw(c, p)
	return e(React.Fragment, nil, c.items)
end)

-- Puts a held piece under `key` (unique in this canvas, the same for the same thing from
-- frame to frame) at (x, y), w by h: `draw(c, props)` draws it from `props`, which must hold only
-- plain values for the memo to see when they change. The held pieces lie above every other
-- piece of the canvas, so they must not overlap any.
function Canvas:held(key: string, x: number, y: number, w: number, h: number, draw: any, props: any)
	local wheel = self:wheelAt(x + w / 2, y + h / 2)
	props.draw = draw
	props.wheel = if wheel then wheel.action else nil
	props.rows = if wheel then wheel.rows else nil
	self.items["h" .. key] = e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(math.max(w, 0), math.max(h, 0)),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = Canvas.layer.click * 100000 + 99999,
	}, { Piece = e(Held, props) })
end

-- A filled rectangle: p.radius, p.edge (colour), p.alpha (transparency), p.layer.
function Canvas:box(x: number, y: number, w: number, h: number, color: any, p: any?)
	local o = p or {}
	self:put(o.layer or Canvas.layer.box, function(order)
		return e("Frame", {
			Position = UDim2.fromOffset(x, y),
			Size = UDim2.fromOffset(math.max(w, 0), math.max(h, 0)),
			BackgroundColor3 = tint(color, "raised"),
			BackgroundTransparency = o.alpha or 0,
			BorderSizePixel = 0,
			ZIndex = order,
		}, {
			Corner = if o.radius and o.radius > 0
				then e("UICorner", { CornerRadius = UDim.new(0, o.radius) })
				else nil,
			Edge = if o.edge
				then e("UIStroke", {
					Color = tint(o.edge, "line"),
					Thickness = 1,
					ApplyStrokeMode = Enum.ApplyStrokeMode.Border,
				})
				else nil,
		})
	end)
end

-- One line of text at a point: p.align ("left", "center", "right"), p.size, p.bold, p.color,
-- p.width (clip to it), p.passing (a text that changes from frame to frame: measured afresh).
function Canvas:text(text: string?, x: number, y: number, p: any?)
	if not text or text == "" then
		return
	end
	local o = p or {}
	local size = o.size or Look.size.body
	local shown = if o.width then Look.clip(text, o.width, size, o.bold, o.passing) else text
	local room = 4000
	local alignment, shift = Enum.TextXAlignment.Left, 0
	if o.align == "center" then
		alignment, shift = Enum.TextXAlignment.Center, -room / 2
	elseif o.align == "right" then
		alignment, shift = Enum.TextXAlignment.Right, -room
	end
	self:put(o.layer or Canvas.layer.text, function(order)
		return e("TextLabel", {
			Position = UDim2.fromOffset(x + shift, y),
			Size = UDim2.fromOffset(room, Look.lineHeight(size)),
			BackgroundTransparency = 1,
			Text = shown,
			TextSize = size,
			TextColor3 = tint(o.color, "text"),
			TextXAlignment = alignment,
			TextYAlignment = Enum.TextYAlignment.Top,
			Font = if o.bold then Look.bold else Look.font,
			ZIndex = order,
		})
	end)
end

-- Wrapped text bounded to p.lines lines; returns its height.
function Canvas:paragraph(text: string?, x: number, y: number, width: number, p: any?): number
	if not text or text == "" then
		return 0
	end
	local o = p or {}
	local size = o.size or Look.size.body
	local lines = Look.bounded(text, width, size, o.bold, o.lines)
	local step = Look.lineHeight(size)
	for i, line in lines do
		self:text(line, x, y + (i - 1) * step, { size = size, bold = o.bold, color = o.color })
	end
	return #lines * step
end

function Canvas.paragraphHeight(
	text: string?,
	width: number,
	size: number?,
	bold: boolean?,
	max: number?
): number
	if not text or text == "" then
		return 0
	end
	local s = size or Look.size.body
	return #Look.bounded(text, width, s, bold, max) * Look.lineHeight(s)
end

-- The innermost wheel place holding a point.
function Canvas:wheelAt(x: number, y: number)
	for i = #self.wheels, 1, -1 do
		local w = self.wheels[i]
		if x >= w.x and x < w.x + w.width and y >= w.y and y < w.y + w.height then
			return w
		end
	end
	return nil
end

-- A place over a rectangle that presses its action when the button goes down (p.lit: lit under
-- the mouse; p.under: under every other place, as a panel's own click is).
function Canvas:click(x: number, y: number, w: number, h: number, action: string?, p: any?)
	local o = p or {}
	local wheel = self:wheelAt(x + w / 2, y + h / 2)
	self:put(Canvas.layer.click, function(order)
		return e(Place, {
			x = x,
			y = y,
			width = w,
			height = h,
			press = action,
			lit = o.lit,
			wheel = if wheel then wheel.action else nil,
			rows = if wheel then wheel.rows else nil,
			order = order,
		})
	end, o.under)
end

-- A place whose wheel turns press the action followed by minus the rows for a turn forwards and
-- the rows for a turn backwards.
function Canvas:wheel(x: number, y: number, w: number, h: number, action: string, rows: number)
	table.insert(self.wheels, { x = x, y = y, width = w, height = h, action = action, rows = rows })
	self:put(Canvas.layer.click, function(order)
		return e(Place, { x = x, y = y, width = w, height = h, wheel = action, rows = rows, order = order })
	end)
end

local buttonLooks = {
	primary = { fill = "accent", text = "onAccent" },
	secondary = { fill = "raised", edge = "strong", text = "text" },
	ghost = { text = "accent" },
	success = { fill = "success", text = "onAccent" },
	danger = { fill = "dangerSoft", edge = "danger", text = "danger" },
	soft = { fill = "accentSoft", edge = "accent", text = "accent" },
}

function Canvas.buttonWidth(label: string, small: boolean?): number
	local size = if small then Look.size.small else Look.size.body
	return math.ceil(Look.width(label, size, true)) + (if small then 16 else 24)
end

-- A button: p.kind (secondary unless given), p.small, p.width; returns its width.
function Canvas:button(label: string, x: number, y: number, action: string?, p: any?): number
	local o = p or {}
	local look = buttonLooks[o.kind or "secondary"] or buttonLooks.secondary
	local h = if o.small then Look.height.small else Look.height.button
	local size = if o.small then Look.size.small else Look.size.body
	local w = o.width or Canvas.buttonWidth(label, o.small)
	if look.fill or look.edge then
		self:box(x, y, w, h, look.fill or "bg", {
			radius = Look.RADIUS,
			edge = look.edge,
			alpha = if look.fill then 0 else 1,
		})
	end
	self:text(label, x + w / 2, y + math.floor((h - Look.lineHeight(size)) / 2 + 0.5), {
		align = "center",
		size = size,
		bold = true,
		color = o.color or look.text,
		width = w - 8,
	})
	self:click(x, y, w, h, action, { lit = true })
	return w
end

-- A pill with a caption in bold; returns its width.
function Canvas:badge(label: string, x: number, y: number, tone: string?): number
	local w = math.ceil(Look.width(label, Look.size.caption, true)) + 10
	local pair = tone and tones[tone]
	self:box(x, y, w, 16, if pair then pair[2] else "raised", { radius = 8 })
	self:text(label, x + w / 2, y + 1, {
		align = "center",
		size = Look.size.caption,
		bold = true,
		color = if pair then pair[1] else "muted",
	})
	return w
end

-- A text field: p.hint, p.focus, p.secret, p.height, p.size.
function Canvas:field(text: string?, x: number, y: number, w: number, action: string?, p: any?)
	local o = p or {}
	local h = o.height or Look.height.field
	local size = o.size or Look.size.body
	self:box(x, y, w, h, "sunken", { radius = Look.RADIUS, edge = if o.focus then "accent" else "line" })
	local value = text or ""
	if o.secret then
		value = string.rep("•", math.min(#Look.chars(value), 40))
	end
	local ty = y + math.floor((h - Look.lineHeight(size)) / 2 + 0.5)
	local room = w - 20
	if value == "" and not o.focus then
		self:text(o.hint, x + 10, ty, { color = "faint", width = room, size = size })
	else
		local shown = if o.focus then value .. "_" else value
		if o.focus then
			-- The end of a long text shows: its start goes first.
			local chars = Look.chars(shown)
			local from = 1
			while from < #chars and Look.width(table.concat(chars, "", from), size) > room do
				from += 1
			end
			shown = table.concat(chars, "", from)
		else
			shown = Look.clip(shown, room, size)
		end
		self:text(shown, x + 10, ty, { size = size })
	end
	self:click(x, y, w, h, action)
end

-- A section title in upper case with a line under it, 22 high; returns its height. A passing
-- title, one that tells a time, is measured as Canvas:text measures a passing text.
function Canvas:section(
	title: string,
	x: number,
	y: number,
	w: number,
	right: string?,
	passing: boolean?
): number
	self:text(
		Look.upper(title),
		x,
		y + 4,
		{ size = Look.size.caption, bold = true, color = "faint", width = w, passing = passing }
	)
	if right and right ~= "" then
		self:text(right, x + w, y + 4, { size = Look.size.caption, color = "faint", align = "right" })
	end
	self:box(x, y + 20, w, 1, "line")
	return 22
end

-- A soft box of a tone with a bar at its left and small text; returns its height.
-- The lines of a notice `w` wide with at most `max` lines (3 when absent), and its height.
local function noticeLines(text: string, w: number, max: number?, close: boolean?): ({ string }, number)
	local room = w - 20 - (if close then 18 else 0)
	local lines = Look.bounded(text, room, Look.size.small, false, max or 3)
	return lines, #lines * Look.lineHeight(Look.size.small) + 12
end

function Canvas.noticeHeight(text: string, w: number, max: number?, close: boolean?): number
	local _, h = noticeLines(text, w, max, close)
	return h
end

function Canvas:notice(text: string, x: number, y: number, w: number, tone: string?, p: any?): number
	local o = p or {}
	local pair = tones[tone or "info"] or tones.info
	local lines, h = noticeLines(text, w, o.lines, o.close ~= nil)
	self:box(x, y, w, h, pair[2], { radius = Look.RADIUS })
	self:box(x, y, 3, h, pair[1])
	for i, line in lines do
		self:text(
			line,
			x + 12,
			y + 6 + (i - 1) * Look.lineHeight(Look.size.small),
			{ size = Look.size.small }
		)
	end
	if o.close then
		self:text("×", x + w - 12, y + 4, { align = "center", color = "muted", size = Look.size.title })
		self:click(x + w - 20, y, 20, 20, o.close)
	end
	return h
end

-- A centred bold title and an optional hint; returns the height.
function Canvas:empty(title: string, x: number, y: number, w: number, hint: string?): number
	self:text(title, x + w / 2, y, { align = "center", bold = true, color = "muted" })
	local h = Look.lineHeight(Look.size.body)
	if hint and hint ~= "" then
		for i, line in Look.wrap(hint, w - 20, Look.size.small) do
			self:text(line, x + w / 2, y + h + 4 + (i - 1) * Look.lineHeight(Look.size.small), {
				align = "center",
				size = Look.size.small,
				color = "faint",
			})
		end
		h += 4 + #Look.wrap(hint, w - 20, Look.size.small) * Look.lineHeight(Look.size.small)
	end
	return h
end

-- "▲ más arriba" or "▼ más abajo" at the right.
function Canvas:scrollHint(up: boolean, right: number, y: number)
	self:text(if up then "▲ más arriba" else "▼ más abajo", right, y, {
		align = "right",
		size = Look.size.caption,
		color = "faint",
	})
end

-- A picture of the game's ("skarn://…" address) fitted into a sunken well.
function Canvas:picture(image: string?, x: number, y: number, w: number, h: number)
	self:box(x, y, w, h, "sunken", { radius = Look.RADIUS })
	if not image or image == "" then
		return
	end
	self:put(Canvas.layer.text, function(order)
		return e("ImageLabel", {
			Position = UDim2.fromOffset(x + 2, y + 2),
			Size = UDim2.fromOffset(math.max(w - 4, 0), math.max(h - 4, 0)),
			BackgroundTransparency = 1,
			Image = image,
			ScaleType = Enum.ScaleType.Fit,
			ZIndex = order,
		})
	end)
end

-- A row of equal segments, the chosen one lit; each presses the prefix and its key. Returns
-- its height.
function Canvas:segmented(
	items: { any },
	chosen: string?,
	x: number,
	y: number,
	w: number,
	prefix: string
): number
	local h = 26
	self:box(x, y, w, h, "sunken", { radius = Look.RADIUS, edge = "line" })
	local n = math.max(#items, 1)
	local sw = w / n
	for i, item in items do
		local sx = x + (i - 1) * sw
		local on = item.Key == chosen
		if on then
			self:box(sx + 2, y + 2, sw - 4, h - 4, "hover", { radius = Look.RADIUS })
		end
		self:text(item.Label, sx + sw / 2, y + 6, {
			align = "center",
			size = Look.size.small,
			bold = true,
			color = if on then "text" else "muted",
			width = sw - 6,
		})
		self:click(sx, y, sw, h, prefix .. item.Key, { lit = not on })
	end
	return h
end

-- A switch of 34 by 18, "Sí" or "No" beside it at the left.
function Canvas:toggle(on: boolean, right: number, y: number, action: string)
	local x = right - 34
	self:box(x, y, 34, 18, if on then "accent" else "strong", { radius = 9 })
	self:box(if on then x + 18 else x + 2, y + 2, 14, 14, "onAccent", { radius = 7 })
	self:text(if on then "Sí" else "No", x - 6, y + 2, {
		align = "right",
		size = Look.size.small,
		color = if on then "text" else "muted",
	})
	self:click(x - 30, y - 2, 64, 22, action, { lit = true })
end

-- "−", the value in gold, "+", ending at `right`; a click on the value presses `edit` when given.
-- Returns its width.
function Canvas:stepper(
	value: string,
	right: number,
	y: number,
	dec: string,
	inc: string,
	edit: string?
): number
	local vw = math.max(math.ceil(Look.width(value, Look.size.body, true)) + 16, 44)
	local w = 22 + vw + 22
	local x = right - w
	self:box(x, y, w, 22, "sunken", { radius = Look.RADIUS, edge = "line" })
	self:text("−", x + 11, y + 3, { align = "center", bold = true, color = "muted" })
	self:click(x, y, 22, 22, dec, { lit = true })
	self:text(value, x + 22 + vw / 2, y + 3, { align = "center", bold = true, color = "gold" })
	if edit then
		self:click(x + 22, y, vw, 22, edit, { lit = true })
	end
	self:text("+", x + w - 11, y + 3, { align = "center", bold = true, color = "muted" })
	self:click(x + w - 22, y, 22, 22, inc, { lit = true })
	return w
end

-- A select showing its value with "▼", or "▲" while open, ending at `right`.
function Canvas:select(value: string, open: boolean, right: number, y: number, w: number, action: string)
	local x = right - w
	self:box(x, y, w, 22, "sunken", { radius = Look.RADIUS, edge = if open then "accent" else "line" })
	self:text(value, x + 8, y + 3, { size = Look.size.small, width = w - 26 })
	self:text(if open then "▲" else "▼", x + w - 8, y + 4, {
		align = "right",
		size = Look.size.caption,
		color = "muted",
	})
	self:click(x, y, w, 22, action, { lit = true })
end

return Canvas
