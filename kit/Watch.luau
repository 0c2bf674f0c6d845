-- The spectator screen: the side panel about the followed character, the console strip under
-- the map, the time bar of a recording, the free camera's box and the chat box, drawn from the
-- state the client hands over as JSON each frame. The map under them is the engine's.
local React = require("@pkg/@jsdotlua/react")
local Minds = require("./Minds")
local Playbar = require("./Playbar")
local Ui = require("./Ui")
local Win = require("./Win")

local e = React.createElement
local HttpService = game:GetService("HttpService")
local skarn = game:GetService("Orvane")
local panel = skarn:FindFirstChild("Panel")

local Watch = {}

Watch.size = { tiny = 9, small = 11, normal = 13, title = 20 }
Watch.gold = 0xffd640
Watch.grey = 0x969696
Watch.white = 0xebebeb
Watch.rule = 0x343a4e
Watch.blue = 0x78aaff
Watch.hint = 0x969cb4

local kGauges = {
	health = { "Vida", 0xd64040 },
	mana = { "Maná", 0x4678eb },
	stamina = { "Energía", 0xe2c43c },
	hunger = { "Hambre", 0xdc8232 },
	thirst = { "Sed", 0x3cc8dc },
	exp = { "Exp.", 0x965ae6 },
}

local kStates = {
	dead = "muerto",
	meditating = "meditando",
	resting = "descansando",
	paralyzed = "paralizado",
	poisoned = "envenenado",
	hidden = "oculto",
	blind = "ciego",
	stupid = "estúpido",
	sailing = "navegando",
}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function box(b): (number, number, number, number)
	b = list(b)
	return num(b[1]), num(b[2]), num(b[3]), num(b[4])
end

local function chars(s: string): number
	return utf8.len(s) or #s
end

-- Words (runs of non-blank characters) joined again by single spaces into lines of at most n
-- characters; a longer word stands alone, and an empty text gives one empty line.
function Watch.wrap(text: string, n: number): { string }
	local lines = {}
	local line = ""
	for word in string.gmatch(text, "%S+") do
		if line == "" then
			line = word
		elseif chars(line) + 1 + chars(word) <= n then
			line ..= " " .. word
		else
			table.insert(lines, line)
			line = word
		end
	end
	if line ~= "" or #lines == 0 then
		table.insert(lines, line)
	end
	return lines
end

-- An integer with "." between groups of three digits, the sign before them.
function Watch.grouped(v: number): string
	local n = math.floor(math.abs(v))
	local digits = string.format("%d", n)
	local out = string.reverse((string.gsub(string.reverse(digits), "(%d%d%d)", "%1.")))
	if string.sub(out, 1, 1) == "." then
		out = string.sub(out, 2)
	end
	return if v < 0 then "-" .. out else out
end

local function itemText(it): string
	local amount = num(it.Amount)
	return if amount > 1 then str(it.Name) .. " x" .. amount else str(it.Name)
end

-- The writer of the side panel: lines from the top, a line that would reach the limit dropped.
local function writer(c, x: number, y: number, w: number, h: number)
	local self = { x = x + 14, y = y + 14, width = w - 28, limit = y + h - 40 }
	function self.line(text, size, color, height, font)
		if self.y + height <= self.limit then
			c:put(e(Ui.Text, {
				text = text,
				x = self.x,
				y = self.y,
				size = size,
				color = color,
				font = font,
				order = c:next(),
			}))
		end
		self.y += height
	end
	function self.space(n)
		self.y += n
	end
	function self.section(title)
		self.y += 6
		if self.y + 1 <= self.limit then
			c:fill(self.x, self.y, self.width, 1, Watch.rule)
		end
		self.y += 6
		self.line(string.upper(title), Watch.size.tiny, Watch.blue, 17)
	end
	function self.figure(label, value, color)
		if self.y + 17 <= self.limit then
			c:put(
				e(
					Ui.Text,
					{ text = label, x = self.x, y = self.y, size = 11, color = Watch.grey, order = c:next() }
				)
			)
			c:put(
				e(
					Ui.Text,
					{ text = value, x = self.x + 62, y = self.y, size = 11, color = color, order = c:next() }
				)
			)
		end
		self.y += 17
	end
	function self.gauge(label, color, cur, max)
		if self.y + 17 <= self.limit then
			local bx = self.x + 62
			c:put(
				e(
					Ui.Text,
					{ text = label, x = self.x, y = self.y, size = 11, color = Watch.grey, order = c:next() }
				)
			)
			c:fill(bx, self.y + 2, 230, 12, 0x2d303e)
			if max > 0 then
				local shown = math.clamp(cur, 0, max)
				local fill = math.floor(230 * shown / max)
				if fill > 0 then
					c:fill(bx, self.y + 2, fill, 12, color)
				end
			end
			c:put(e(Ui.Text, {
				text = string.format("%d/%d", cur, max),
				x = bx + 230 + 8,
				y = self.y,
				size = 11,
				color = Watch.white,
				order = c:next(),
			}))
		end
		self.y += 17
	end
	function self.wrapped(text, n, size, color, height, font)
		for _, l in Watch.wrap(text, n) do
			self.line(l, size, color, height, font)
		end
	end
	return self
end

local function side(c, s)
	local x, y, w, h = box(s.Side)
	c:fill(x, y, w, h, 0x181b25)
	local wr = writer(c, x, y, w, h)
	wr.line(str(s.Name), Watch.size.title, Watch.gold, 28)
	wr.wrapped(str(s.About), 52, 11, Watch.grey, 14, Enum.Font.Gotham)
	if str(s.Doing) ~= "" then
		wr.space(2)
		wr.wrapped("» " .. str(s.Doing), 44, 13, Watch.white, 17)
	end
	if s.Here then
		wr.line(
			string.format("%s · mapa %d · %d,%d", str(s.Map), num(s.MapID), num(s.X), num(s.Y)),
			11,
			Watch.grey,
			14,
			Enum.Font.Gotham
		)
	end
	wr.section("Nivel " .. num(s.Level))
	wr.figure("Oro", Watch.grouped(num(s.Gold)), Watch.gold)
	if type(s.Bank) == "number" then
		wr.figure("Banco", Watch.grouped(s.Bank), Watch.gold)
	end
	for _, g in list(s.Gauges) do
		local known = kGauges[str(g.Key)]
		if known then
			wr.gauge(known[1], known[2], num(g.Cur), num(g.Max))
		end
	end
	local states = {}
	for _, key in list(s.States) do
		table.insert(states, kStates[str(key)] or str(key))
	end
	if #states > 0 then
		wr.wrapped(table.concat(states, " · "), 52, 11, 0xfadc5a, 14)
	end
	wr.section("Equipo")
	local worn, carried = {}, {}
	for _, it in list(s.Items) do
		if it.Equipped then
			table.insert(worn, str(it.Name))
		else
			table.insert(carried, itemText(it))
		end
	end
	if #worn == 0 then
		wr.line("nada", 11, Watch.grey, 14)
	end
	for _, name in worn do
		wr.line(name, 11, Watch.white, 14)
	end
	wr.section("Inventario")
	if #carried == 0 then
		wr.line("vacío", 11, Watch.grey, 14)
	else
		wr.wrapped(table.concat(carried, " · "), 52, 11, Watch.white, 14)
	end
	if type(s.Vault) == "table" then
		wr.section("Banco")
		local kept = {}
		for _, it in s.Vault do
			table.insert(kept, itemText(it))
		end
		if #kept == 0 then
			wr.line("vacío", 11, Watch.grey, 14)
		else
			local lines = Watch.wrap(table.concat(kept, " · "), 52)
			if #lines > 3 then
				lines = { lines[1], lines[2], lines[3] .. " …" }
			end
			for _, l in lines do
				wr.line(l, 11, Watch.white, 14)
			end
		end
	end
	local spells = list(s.Spells)
	if #spells > 0 then
		wr.section("Hechizos")
		wr.wrapped(table.concat(spells, " · "), 52, 11, Watch.white, 14)
	end
	wr.section("Acciones")
	local rows = math.max(math.floor((wr.limit - wr.y) / 14), 0)
	local gathered = {}
	local deeds = list(s.Deeds)
	for i = #deeds, 1, -1 do
		if #gathered >= rows then
			break
		end
		local d = deeds[i]
		local text = str(d.When) .. " " .. str(d.Text)
		if num(d.Count) > 1 then
			text ..= " (x" .. num(d.Count) .. ")"
		end
		local lines = Watch.wrap(text, 52)
		for j = #lines, 1, -1 do
			table.insert(gathered, 1, lines[j])
		end
	end
	local from = math.max(#gathered - rows + 1, 1)
	for i = from, #gathered do
		wr.line(gathered[i], 11, 0xdce6ff, 14)
	end
	c:put(e(Ui.Text, {
		text = "← → cambiar · click: espectar · rueda: zoom · Esc: volver",
		x = x + 14,
		y = y + h - 26,
		size = 9,
		color = Watch.hint,
		order = c:next(),
	}))
end

local function console(c, s)
	local x, y, w, h = box(s.Console)
	c:fill(x, y, w, h, 0x0a0b10)
	c:fill(x, y, w, 1, Watch.rule)
	local rows = math.floor((h - 12) / 14)
	if rows <= 0 then
		return
	end
	local width = math.max(20, math.floor((w - 20) / 7))
	local shown = {}
	local lines = list(s.Lines)
	for i = #lines, 1, -1 do
		if #shown >= rows then
			break
		end
		local pieces = Watch.wrap(str(lines[i].Text), width)
		for j = #pieces, 1, -1 do
			if #shown >= rows then
				break
			end
			table.insert(shown, { text = pieces[j], color = num(lines[i].Color) })
		end
	end
	local n = #shown
	for place, row in shown do
		c:put(e(Ui.Text, {
			text = row.text,
			x = x + 10,
			y = y + 6 + 14 * (n - place),
			size = 11,
			color = row.color,
			order = c:next(),
		}))
	end
end

local function draw(s)
	local c = Win.canvas()
	side(c, s)
	console(c, s)
	local layers = { canvas = c:element() }
	if type(s.Playback) == "table" then
		layers.playbar = e(Playbar.Bar, { view = s.View, playback = s.Playback, order = 3 })
	end
	-- The bots layer, which also holds the free camera's switch, box and picker.
	if type(s.Bots) == "table" or type(s.Free) == "table" then
		layers.minds = e(Minds, { state = s, order = 4 })
	end
	if type(s.Chat) == "table" then
		layers.chat = e(Ui.ChatBox, { rect = s.Chat.Rect, text = str(s.Chat.Text), order = 6 })
	end
	return layers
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

function Watch.Screen()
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
	return e("ScreenGui", { DisplayOrder = 0, IgnoreGuiInset = true }, draw(state))
end

return Watch.Screen
