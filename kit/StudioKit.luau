-- The dark look of the studio panel and of the spectator's panels over the map: colours, type
-- sizes, spacing, text measuring, wrapping and clipping, and a canvas that collects the drawing
-- pieces (boxes, text lines, paragraphs, click and wheel places, buttons, badges, fields, section
-- titles, notices) under unique keys and hands them back as one fragment. Every piece lies on
-- one of five layers, back to front: panel, plates, boxes and fields, text, click places; within
-- a layer, later pieces lie above earlier ones.
local React = require("@pkg/@jsdotlua/react")

local e = React.createElement
local TextService = game:GetService("TextService")
local skarn = game:GetService("Orvane")

local Kit = {}

Kit.color = {
	bg = 0x111318,
	head = 0x161920,
	raised = 0x1b1f27,
	hover = 0x232833,
	sunken = 0x0b0d11,
	line = 0x272c37,
	strong = 0x3a4150,
	text = 0xe9ebf0,
	muted = 0xa3a9b7,
	faint = 0x6f7687,
	accent = 0x6e8bff,
	accentSoft = 0x1f2947,
	onAccent = 0xffffff,
	success = 0x3fae6a,
	successSoft = 0x16301f,
	danger = 0xe0574f,
	dangerSoft = 0x3a1a18,
	warning = 0xf0b44c,
	warningSoft = 0x382a12,
	agent = 0x8fd0ff,
	agentSoft = 0x15283a,
	gold = 0xf2cf63,
}
Kit.size = { caption = 10, small = 11, body = 12, title = 14, heading = 16 }
Kit.font = Enum.Font.Gotham
Kit.bold = Enum.Font.GothamBold
Kit.PAD = 14
Kit.GAP = 8
Kit.RADIUS = 4
Kit.height = { button = 28, small = 22, field = 30, row = 38 }
Kit.layer = { panel = 1, plate = 2, box = 3, text = 4, click = 5 }

-- The tone of a notice or badge: its colour and its soft back.
local tones = {
	info = { "agent", "agentSoft" },
	success = { "success", "successSoft" },
	warning = { "warning", "warningSoft" },
	danger = { "danger", "dangerSoft" },
	accent = { "accent", "accentSoft" },
}

function Kit.rgb(n: number): Color3
	n = math.floor(n) % 0x1000000
	return Color3.fromRGB(n // 65536, (n // 256) % 256, n % 256)
end

-- A colour given as a token name or as 0xRRGGBB.
local function tint(c: any, fallback: string): Color3
	if type(c) == "number" then
		return Kit.rgb(c)
	end
	return Kit.rgb(Kit.color[c] or Kit.color[fallback])
end

function Kit.lineHeight(size: number): number
	return math.ceil(size * 1.4)
end

-- The characters of a text, one string each; a byte that is not valid UTF-8 counts as one.
function Kit.chars(text: string): { string }
	local out = {}
	local at, n = 1, #text
	while at <= n do
		local b = string.byte(text, at)
		local step = if b >= 0xf8
			then 1
			elseif b >= 0xf0 then 4
			elseif b >= 0xe0 then 3
			elseif b >= 0xc2 then 2
			else 1
		if step > 1 then
			local piece = string.sub(text, at, at + step - 1)
			if #piece < step or utf8.len(piece) ~= 1 then
				step = 1
			end
		end
		table.insert(out, string.sub(text, at, at + step - 1))
		at += step
	end
	return out
end

-- Upper case, with the Spanish accented letters too.
local accents = {
	["á"] = "Á",
	["é"] = "É",
	["í"] = "Í",
	["ó"] = "Ó",
	["ú"] = "Ú",
	["ñ"] = "Ñ",
	["ü"] = "Ü",
}
function Kit.upper(text: string): string
	local out = {}
	for _, ch in Kit.chars(text) do
		table.insert(out, accents[ch] or string.upper(ch))
	end
	return table.concat(out)
end

-- The caches of measured and wrapped texts start again once they hold this many entries: texts
-- such as clocks change every second of a long replay.
local kCacheLimit = 4096
local widths: { [string]: number } = {}
local widthCount = 0
-- The width of a text drawn at a size, measured once per text, size and weight.
function Kit.width(text: string, size: number?, bold: boolean?): number
	local s = size or Kit.size.body
	local key = (if bold then "b" else "r") .. s .. ":" .. text
	local known = widths[key]
	if known == nil then
		local font = if bold then Kit.bold else Kit.font
		known = TextService:GetTextSize(text, s, font, Vector2.new(100000, 100000)).X
		if widthCount >= kCacheLimit then
			widths, widthCount = {}, 0
		end
		widths[key] = known
		widthCount += 1
	end
	return known :: number
end

-- The longest prefix, by characters, that fits the width with "…" after it; a text that fits
-- stays whole.
function Kit.clip(text: string, width: number, size: number?, bold: boolean?): string
	if Kit.width(text, size, bold) <= width then
		return text
	end
	local chars = Kit.chars(text)
	local lo, hi = 0, #chars - 1
	while lo < hi do
		local mid = (lo + hi + 1) // 2
		if Kit.width(table.concat(chars, "", 1, mid) .. "…", size, bold) <= width then
			lo = mid
		else
			hi = mid - 1
		end
	end
	return table.concat(chars, "", 1, lo) .. "…"
end

local wrapped: { [string]: { string } } = {}
local wrappedCount = 0
-- Lines of at most the width, broken between words; a word wider than the width is cut where
-- it stops fitting; line breaks stay; trailing empty lines go, one line always stays.
function Kit.wrap(text: string, width: number, size: number?, bold: boolean?): { string }
	local key = (if bold then "b" else "r") .. (size or Kit.size.body) .. ":" .. width .. ":" .. text
	local known = wrapped[key]
	if known then
		return known
	end
	width = math.max(width, 1)
	local lines = {}
	for paragraph in string.gmatch(text .. "\n", "([^\n]*)\n") do
		local line = ""
		for word in string.gmatch(paragraph, "%S+") do
			local joined = if line == "" then word else line .. " " .. word
			if Kit.width(joined, size, bold) <= width then
				line = joined
			else
				if line ~= "" then
					table.insert(lines, line)
				end
				line = word
				while line ~= "" and Kit.width(line, size, bold) > width do
					local chars = Kit.chars(line)
					local n = 1
					while n < #chars and Kit.width(table.concat(chars, "", 1, n + 1), size, bold) <= width do
						n += 1
					end
					table.insert(lines, table.concat(chars, "", 1, n))
					line = table.concat(chars, "", n + 1)
				end
			end
		end
		table.insert(lines, line)
	end
	while #lines > 1 and lines[#lines] == "" do
		table.remove(lines)
	end
	if wrappedCount >= kCacheLimit then
		wrapped, wrappedCount = {}, 0
	end
	wrapped[key] = lines
	wrappedCount += 1
	return lines
end

-- The lines of a paragraph bounded to max lines, the last one ending " …" when cut.
function Kit.bounded(text: string, width: number, size: number?, bold: boolean?, max: number?): { string }
	local lines = Kit.wrap(text, width, size, bold)
	if max and #lines > max then
		local kept = table.move(lines, 1, max, 1, {})
		kept[max] = Kit.clip(kept[max] .. " …", width, size, bold)
		return kept
	end
	return lines
end

function Kit.press(action: string)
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
				Kit.press(p.press)
			end
			else nil,
		[React.Event.MouseWheelForward] = if p.wheel
			then function()
				Kit.press(p.wheel .. ":" .. tostring(-p.rows))
			end
			else nil,
		[React.Event.MouseWheelBackward] = if p.wheel
			then function()
				Kit.press(p.wheel .. ":" .. tostring(p.rows))
			end
			else nil,
	})
end

local Canvas = {}
Canvas.__index = Canvas

-- A canvas whose pieces count on from `from` (0 when absent): canvases drawn side by side as
-- parts of one screen keep their pieces' order across each other.
function Kit.canvas(from: number?)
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
	local c = Kit.canvas()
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
		ZIndex = Kit.layer.click * 100000 + 99999,
	}, { Piece = e(Held, props) })
end

-- A filled rectangle: p.radius, p.edge (colour), p.alpha (transparency), p.layer.
function Canvas:box(x: number, y: number, w: number, h: number, color: any, p: any?)
	local o = p or {}
	self:put(o.layer or Kit.layer.box, function(order)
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
-- p.width (clip to it).
function Canvas:text(text: string?, x: number, y: number, p: any?)
	if not text or text == "" then
		return
	end
	local o = p or {}
	local size = o.size or Kit.size.body
	local shown = if o.width then Kit.clip(text, o.width, size, o.bold) else text
	local room = 4000
	local alignment, shift = Enum.TextXAlignment.Left, 0
	if o.align == "center" then
		alignment, shift = Enum.TextXAlignment.Center, -room / 2
	elseif o.align == "right" then
		alignment, shift = Enum.TextXAlignment.Right, -room
	end
	self:put(o.layer or Kit.layer.text, function(order)
		return e("TextLabel", {
			Position = UDim2.fromOffset(x + shift, y),
			Size = UDim2.fromOffset(room, Kit.lineHeight(size)),
			BackgroundTransparency = 1,
			Text = shown,
			TextSize = size,
			TextColor3 = tint(o.color, "text"),
			TextXAlignment = alignment,
			TextYAlignment = Enum.TextYAlignment.Top,
			Font = if o.bold then Kit.bold else Kit.font,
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
	local size = o.size or Kit.size.body
	local lines = Kit.bounded(text, width, size, o.bold, o.lines)
	local step = Kit.lineHeight(size)
	for i, line in lines do
		self:text(line, x, y + (i - 1) * step, { size = size, bold = o.bold, color = o.color })
	end
	return #lines * step
end

function Kit.paragraphHeight(
	text: string?,
	width: number,
	size: number?,
	bold: boolean?,
	max: number?
): number
	if not text or text == "" then
		return 0
	end
	local s = size or Kit.size.body
	return #Kit.bounded(text, width, s, bold, max) * Kit.lineHeight(s)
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
	self:put(Kit.layer.click, function(order)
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
	self:put(Kit.layer.click, function(order)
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

function Kit.buttonWidth(label: string, small: boolean?): number
	local size = if small then Kit.size.small else Kit.size.body
	return math.ceil(Kit.width(label, size, true)) + (if small then 16 else 24)
end

-- A button: p.kind (secondary unless given), p.small, p.width; returns its width.
function Canvas:button(label: string, x: number, y: number, action: string?, p: any?): number
	local o = p or {}
	local look = buttonLooks[o.kind or "secondary"] or buttonLooks.secondary
	local h = if o.small then Kit.height.small else Kit.height.button
	local size = if o.small then Kit.size.small else Kit.size.body
	local w = o.width or Kit.buttonWidth(label, o.small)
	if look.fill or look.edge then
		self:box(x, y, w, h, look.fill or "bg", {
			radius = Kit.RADIUS,
			edge = look.edge,
			alpha = if look.fill then 0 else 1,
		})
	end
	self:text(label, x + w / 2, y + math.floor((h - Kit.lineHeight(size)) / 2 + 0.5), {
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
	local w = math.ceil(Kit.width(label, Kit.size.caption, true)) + 10
	local pair = tone and tones[tone]
	self:box(x, y, w, 16, if pair then pair[2] else "raised", { radius = 8 })
	self:text(label, x + w / 2, y + 1, {
		align = "center",
		size = Kit.size.caption,
		bold = true,
		color = if pair then pair[1] else "muted",
	})
	return w
end

-- A text field: p.hint, p.focus, p.secret, p.height, p.size.
function Canvas:field(text: string?, x: number, y: number, w: number, action: string?, p: any?)
	local o = p or {}
	local h = o.height or Kit.height.field
	local size = o.size or Kit.size.body
	self:box(x, y, w, h, "sunken", { radius = Kit.RADIUS, edge = if o.focus then "accent" else "line" })
	local value = text or ""
	if o.secret then
		value = string.rep("•", math.min(#Kit.chars(value), 40))
	end
	local ty = y + math.floor((h - Kit.lineHeight(size)) / 2 + 0.5)
	local room = w - 20
	if value == "" and not o.focus then
		self:text(o.hint, x + 10, ty, { color = "faint", width = room, size = size })
	else
		local shown = if o.focus then value .. "_" else value
		if o.focus then
			-- The end of a long text shows: its start goes first.
			local chars = Kit.chars(shown)
			local from = 1
			while from < #chars and Kit.width(table.concat(chars, "", from), size) > room do
				from += 1
			end
			shown = table.concat(chars, "", from)
		else
			shown = Kit.clip(shown, room, size)
		end
		self:text(shown, x + 10, ty, { size = size })
	end
	self:click(x, y, w, h, action)
end

-- A section title in upper case with a line under it, 22 high; returns its height.
function Canvas:section(title: string, x: number, y: number, w: number, right: string?): number
	self:text(
		Kit.upper(title),
		x,
		y + 4,
		{ size = Kit.size.caption, bold = true, color = "faint", width = w }
	)
	if right and right ~= "" then
		self:text(right, x + w, y + 4, { size = Kit.size.caption, color = "faint", align = "right" })
	end
	self:box(x, y + 20, w, 1, "line")
	return 22
end

-- A soft box of a tone with a bar at its left and small text; returns its height.
-- The lines of a notice `w` wide with at most `max` lines (3 when absent), and its height.
local function noticeLines(text: string, w: number, max: number?, close: boolean?): ({ string }, number)
	local room = w - 20 - (if close then 18 else 0)
	local lines = Kit.bounded(text, room, Kit.size.small, false, max or 3)
	return lines, #lines * Kit.lineHeight(Kit.size.small) + 12
end

function Kit.noticeHeight(text: string, w: number, max: number?, close: boolean?): number
	local _, h = noticeLines(text, w, max, close)
	return h
end

function Canvas:notice(text: string, x: number, y: number, w: number, tone: string?, p: any?): number
	local o = p or {}
	local pair = tones[tone or "info"] or tones.info
	local lines, h = noticeLines(text, w, o.lines, o.close ~= nil)
	self:box(x, y, w, h, pair[2], { radius = Kit.RADIUS })
	self:box(x, y, 3, h, pair[1])
	for i, line in lines do
		self:text(line, x + 12, y + 6 + (i - 1) * Kit.lineHeight(Kit.size.small), { size = Kit.size.small })
	end
	if o.close then
		self:text("×", x + w - 12, y + 4, { align = "center", color = "muted", size = Kit.size.title })
		self:click(x + w - 20, y, 20, 20, o.close)
	end
	return h
end

-- A centred bold title and an optional hint; returns the height.
function Canvas:empty(title: string, x: number, y: number, w: number, hint: string?): number
	self:text(title, x + w / 2, y, { align = "center", bold = true, color = "muted" })
	local h = Kit.lineHeight(Kit.size.body)
	if hint and hint ~= "" then
		for i, line in Kit.wrap(hint, w - 20, Kit.size.small) do
			self:text(line, x + w / 2, y + h + 4 + (i - 1) * Kit.lineHeight(Kit.size.small), {
				align = "center",
				size = Kit.size.small,
				color = "faint",
			})
		end
		h += 4 + #Kit.wrap(hint, w - 20, Kit.size.small) * Kit.lineHeight(Kit.size.small)
	end
	return h
end

-- "▲ más arriba" or "▼ más abajo" at the right.
function Canvas:scrollHint(up: boolean, right: number, y: number)
	self:text(if up then "▲ más arriba" else "▼ más abajo", right, y, {
		align = "right",
		size = Kit.size.caption,
		color = "faint",
	})
end

-- A picture of the game's ("skarn://…" address) fitted into a sunken well.
function Canvas:picture(image: string?, x: number, y: number, w: number, h: number)
	self:box(x, y, w, h, "sunken", { radius = Kit.RADIUS })
	if not image or image == "" then
		return
	end
	self:put(Kit.layer.text, function(order)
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
	self:box(x, y, w, h, "sunken", { radius = Kit.RADIUS, edge = "line" })
	local n = math.max(#items, 1)
	local sw = w / n
	for i, item in items do
		local sx = x + (i - 1) * sw
		local on = item.Key == chosen
		if on then
			self:box(sx + 2, y + 2, sw - 4, h - 4, "hover", { radius = Kit.RADIUS })
		end
		self:text(item.Label, sx + sw / 2, y + 6, {
			align = "center",
			size = Kit.size.small,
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
		size = Kit.size.small,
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
	local vw = math.max(math.ceil(Kit.width(value, Kit.size.body, true)) + 16, 44)
	local w = 22 + vw + 22
	local x = right - w
	self:box(x, y, w, 22, "sunken", { radius = Kit.RADIUS, edge = "line" })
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
	self:box(x, y, w, 22, "sunken", { radius = Kit.RADIUS, edge = if open then "accent" else "line" })
	self:text(value, x + 8, y + 3, { size = Kit.size.small, width = w - 26 })
	self:text(if open then "▲" else "▼", x + w - 8, y + 4, {
		align = "right",
		size = Kit.size.caption,
		color = "muted",
	})
	self:click(x, y, w, 22, action, { lit = true })
end

return Kit
