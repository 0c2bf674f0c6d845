-- The bots layer of the spectator screen, over the map view: the switches, the legend of the
-- ground zones, and at most one window: the list of bots, the ranking of training grounds, or the
-- card of the target ground with the followed bot's mind panel. The module is the layer's
-- component: props `state` (the decoded state; it draws from `View`, `Bots` and `Free`) and
-- `order`. Above its windows it draws the free camera's box and picker (the FreeCam module).
local React = require("@pkg/@jsdotlua/react")
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")
local FreeCam = require("./FreeCam")
local Ranking = require("./Ranking")

local e = React.createElement

local kPanelW = 560
local kPickColumns = { 222, 278, 326, 372, 422, 474 } -- right edges from the name's start
local kToneOf = { owes = "danger", owed = "success", promise = "gold" }

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

-- The switch buttons from the view's top right, right to left; returns their bottom.
local function switches(c, view, bots, free): number
	local right = num(view[1]) + num(view[3]) - 10
	local y = num(view[2]) + 10
	local items = {}
	if bots then
		table.insert(items, { "Bots (B)", "bots:list", bots.Listed })
		table.insert(items, { "Ranking (R)", "bots:rank", bots.Ranked })
		table.insert(items, { "Zonas (Z)", "bots:zones", bots.Zones })
		table.insert(items, { "Mente (I)", "bots:mind", bots.MindOn })
	end
	if free then
		table.insert(items, { "Cámara libre (F)", "free:toggle", free.On })
	end
	for _, item in items do
		local w = Canvas.buttonWidth(item[1], true)
		right -= w
		c:button(
			item[1],
			right,
			y,
			item[2],
			{ small = true, kind = if item[3] then "primary" else "secondary" }
		)
		right -= 6
	end
	local bottom = y + Look.height.small
	if bots and bots.Zones then
		local right = num(view[1]) + num(view[3]) - 10
		local x = right - 8
		local ly = bottom + 6
		for i = #Ranking.tones, 1, -1 do
			local word = Ranking.toneWords[i]
			local w = math.ceil(Look.width(word, Look.size.small))
			x -= w
			c:text(word, x, ly + 3, { size = Look.size.small })
			x -= 16
			c:box(x, ly + 5, 10, 10, Ranking.tones[i], { radius = 2 })
			x -= 12
		end
		c:box(
			x + 4,
			ly,
			right - x - 4,
			20,
			"bg",
			{ layer = Canvas.layer.plate, radius = Look.RADIUS, alpha = 0.15 }
		)
		bottom = ly + 20
	end
	return bottom + 8
end

-- The list window at its box.
local function listWindow(c, l)
	local box = list(l.Box)
	local x, y, w, h = num(box[1]), num(box[2]), num(box[3]), num(box[4])
	c:box(
		x,
		y,
		w,
		h,
		"bg",
		{ layer = Canvas.layer.panel, radius = Look.RADIUS, edge = "strong", alpha = 0.02 }
	)
	c:click(x, y, w, h, "bots:hold", { under = true })
	c:text(string.format("BOTS  ·  %d de %d", num(l.Shown), num(l.Total)), x + 12, y + 12, {
		size = Look.size.title,
		bold = true,
		color = "gold",
	})
	c:text("×", x + w - 16, y + 8, { align = "center", size = Look.size.heading, color = "muted" })
	c:click(x + w - 30, y, 30, 30, "bots:close", { lit = true })

	local fy = y + 38
	c:field(str(l.Filter), x + 12, fy, 240, "bots:filter", {
		focus = l.Focus == true,
		hint = "filtrar: nombre, clase, oficio, objetivo",
		height = 26,
		size = Look.size.small,
	})
	local group = str(l.Group)
	local gx = x + 12 + 240 + 8
	gx += c:button("Grupo: " .. group, gx, fy + 2, "bots:group", {
		small = true,
		kind = if group ~= "todos" then "soft" else "secondary",
	})
	-- The help line beside the group button, or at the foot when the window is too narrow.
	local help = "clic en un título: ordenar · en una fila: seguir · B o Esc: cerrar"
	local helpW = math.ceil(Look.width(help, Look.size.caption))
	local besideGroup = x + w - 12 - gx - 12 >= helpW
	c:text(help, x + w - 12, if besideGroup then fy + 7 else y + h - 22, {
		align = "right",
		size = Look.size.caption,
		color = "faint",
		width = if besideGroup then nil else math.floor(w / 2) - 12,
	})

	local rowsY, rowH, fit = num(l.RowsY), math.max(num(l.RowH), 1), num(l.Fit)
	-- Columns past the window's right edge are left out; the last one shown is cut to it.
	local edge = x + w - 12
	local columns = {}
	local at = x + 12
	for _, col in list(l.Columns) do
		local cw = math.min(num(col.Width), edge - at)
		if cw < 24 then
			break
		end
		table.insert(columns, { Key = col.Key, Title = col.Title, Sorted = col.Sorted, Width = cw })
		at += cw
	end
	local cx = x + 12
	for _, col in columns do
		local title = str(col.Title)
		local sorted = num(col.Sorted)
		if sorted > 0 then
			title ..= " ▲"
		elseif sorted < 0 then
			title ..= " ▼"
		end
		local cw = num(col.Width)
		c:text(title, cx, rowsY - 18, {
			size = Look.size.small,
			bold = true,
			color = if sorted ~= 0 then "accent" else "muted",
			width = cw - 6,
		})
		c:click(cx, rowsY - 20, cw, 18, "bots:sort:" .. str(col.Key), { lit = true })
		cx += cw
	end
	c:box(x + 8, rowsY - 2, w - 16, 1, "line")

	c:wheel(x, rowsY, w, fit * rowH, "bots:scroll", 3)
	local rows = list(l.Rows)
	for i, row in rows do
		local ry = rowsY + (i - 1) * rowH
		if row.Followed then
			c:box(x + 8, ry, w - 16, rowH, "gold", { layer = Canvas.layer.plate, alpha = 0.82 })
		elseif i % 2 == 0 then
			c:box(x + 8, ry, w - 16, rowH, "raised", { layer = Canvas.layer.plate, alpha = 0.3 })
		end
		local color = if row.Followed then "gold" elseif row.Dead then "faint" else "text"
		local rx = x + 12
		local cells = list(row.Cells)
		for j, col in columns do
			local cw = num(col.Width)
			c:text(str(cells[j]), rx, ry + 2, {
				size = Look.size.small,
				bold = j == 1,
				color = color,
				width = cw - 6,
			})
			rx += cw
		end
		c:click(x + 8, ry, w - 16, rowH, "bots:follow:" .. str(row.Name), { lit = true })
	end
	if #rows == 0 then
		c:text("Ningún bot con ese filtro.", x + w / 2, rowsY + 20, { align = "center", color = "muted" })
	end
	local first = num(l.First)
	local last = first + #rows
	c:text(
		string.format(
			"%d–%d de %d  ·  rueda o ↑ ↓: desplazar",
			math.min(first + 1, last),
			last,
			num(l.Shown)
		),
		x + 12,
		y + h - 22,
		{ size = Look.size.caption, color = "faint" }
	)
end

-- A line of text and links: each part either a plain text or a name that presses to follow.
local function linkLine(c, x: number, y: number, width: number, parts, size: number?)
	local s = size or Look.size.small
	local at = x
	for _, part in parts do
		if at >= x + width then
			break
		end
		local room = x + width - at
		local text = part.text
		if text ~= "" then
			local shown = Look.clip(text, room, s, part.link ~= nil)
			c:text(shown, at, y, {
				size = s,
				bold = part.link ~= nil,
				color = if part.link then "accent" else (part.color or "text"),
			})
			local tw = math.ceil(Look.width(shown, s, part.link ~= nil))
			if part.link then
				c:click(at, y - 1, tw, Look.lineHeight(s) + 2, "bots:follow:" .. part.link, { lit = true })
			end
			at += tw
		end
	end
end

-- The sections of the mind panel: each draws from y and returns where the next one starts.
local function goalSection(c, ix: number, y: number, inner: number, m): number
	y += c:section("Objetivo", ix, y, inner) + 4
	y += c:paragraph("» " .. str(m.Goal), ix, y, inner, { size = Look.size.heading, bold = true, lines = 2 }) + 2
	if str(m.Dest) ~= "" then
		local dest = "Destino: " .. str(m.Dest)
		y += c:paragraph(dest, ix, y, inner, { size = Look.size.small, color = "muted", lines = 2 })
	end
	if str(m.Why) ~= "" then
		local why = "Por qué: " .. str(m.Why)
		y += c:paragraph(why, ix, y, inner, { size = Look.size.small, color = "gold", lines = 3 })
	end
	return y + 8
end

local function sheetSection(c, ix: number, y: number, inner: number, m): number
	y += c:section("Ficha", ix, y, inner) + 4
	for _, line in list(m.Sheet) do
		y += c:paragraph(str(line), ix, y, inner, { size = Look.size.small, lines = 2 })
	end
	return y + 8
end

local function woodSection(c, ix: number, y: number, inner: number, m): number
	local wood = list(m.Wood)
	if #wood == 0 then
		return y
	end
	y += c:section("Madera", ix, y, inner) + 4
	for _, line in wood do
		y += c:paragraph(str(line), ix, y, inner, { size = Look.size.small, lines = 2 })
	end
	if str(m.Partners) ~= "" then
		local parts = { { text = str(m.Partners) .. ": ", color = "muted" } }
		for i, name in list(m.With) do
			if i > 1 then
				table.insert(parts, { text = ", ", color = "muted" })
			end
			table.insert(parts, { text = str(name), link = str(name) })
		end
		linkLine(c, ix, y, inner, parts)
		y += Look.lineHeight(Look.size.small)
	end
	return y + 8
end

local function dealsSection(c, ix: number, y: number, inner: number, m): number
	local deals = list(m.Deals)
	if #deals == 0 and #list(m.Wood) == 0 then
		return y
	end
	y += c:section("Tratos de palabra", ix, y, inner) + 4
	if #deals == 0 then
		c:text("Nada pendiente con nadie.", ix, y, { size = Look.size.small, color = "muted" })
		y += Look.lineHeight(Look.size.small)
	end
	for _, d in deals do
		local tone = kToneOf[str(d.Tone)] or "muted"
		local tag = Look.upper(str(d.Tag))
		local lineH = Look.lineHeight(Look.size.small) + Look.lineHeight(Look.size.caption) + 2
		c:box(ix, y, 3, lineH, tone)
		c:text(tag, ix + inner, y, { align = "right", size = Look.size.caption, bold = true, color = tone })
		local room = inner - 14 - math.ceil(Look.width(tag, Look.size.caption, true)) - 8
		local parts = {}
		if str(d.Pre) ~= "" then
			table.insert(parts, { text = str(d.Pre) .. " " })
		end
		table.insert(parts, { text = str(d.With), link = str(d.With) })
		if str(d.Post) ~= "" then
			table.insert(parts, { text = " " .. str(d.Post) })
		end
		linkLine(c, ix + 10, y, room, parts)
		c:text(str(d.Detail), ix + 10, y + Look.lineHeight(Look.size.small), {
			size = Look.size.caption,
			color = "muted",
			width = inner - 10,
			passing = true, -- it counts the time since the deal
		})
		y += lineH + 4
	end
	return y + 6
end

local function pickSection(c, ix: number, y: number, inner: number, m): number
	local pick = m.Pick
	if type(pick) ~= "table" then
		return y
	end
	y += c:section("Última elección de zona de entrenamiento · " .. str(pick.Ago), ix, y, inner, nil, true) + 4
	for _, text in { str(pick.Why), str(pick.Weighs) } do
		if text ~= "" then
			y += c:paragraph(text, ix, y, inner, { size = Look.size.small, color = "gold", lines = 2 })
		end
	end
	local heads = { "exp/h", "aprendió", "camino", "vale", "riesgo", "caz/lug" }
	c:text("zona", ix + 10, y + 2, { size = Look.size.caption, bold = true, color = "faint" })
	for i, head in heads do
		local style = { size = Look.size.caption, bold = true, color = "faint", align = "right" }
		c:text(head, ix + 10 + kPickColumns[i], y + 2, style)
	end
	y += 16
	for _, row in list(pick.Rows) do
		local chosen = row.Chosen == true
		if chosen then
			c:box(ix, y, inner, 15, "accentSoft", { layer = Canvas.layer.plate })
			c:text("»", ix + 1, y + 1, { size = Look.size.small, bold = true, color = "gold" })
		end
		local color = if chosen then "gold" elseif row.Good then "text" else "faint"
		c:text(
			str(row.Name),
			ix + 10,
			y + 1,
			{ size = Look.size.small, color = color, width = kPickColumns[1] - 56 }
		)
		local cells = { row.ExpH, row.Learned, row.Walk, row.Worth, row.Risk, row.Crowd }
		for i, cell in cells do
			c:text(str(cell), ix + 10 + kPickColumns[i], y + 1, {
				size = Look.size.small,
				align = "right",
				color = if i == 6 and row.Full then "danger" else color,
			})
		end
		local mark = if row.Full then "llena" elseif row.Good then "buena" else nil
		if mark then
			c:text(mark, ix + inner, y + 1, {
				size = Look.size.caption,
				bold = true,
				color = if row.Full then "danger" else "success",
				align = "right",
			})
		end
		y += 15
	end
	return y + 8
end

-- The mind panel from its top, its sections down to the limit (a section that would pass it and
-- those after it are left out); returns its bottom.
local function mindPanel(c, x: number, top: number, limit: number, m): number
	local w = kPanelW
	local inner = w - 28
	local ix = x + 14
	local y = goalSection(c, ix, top + 10, inner, m)
	for _, section in { sheetSection, woodSection, dealsSection, pickSection } do
		local part = Canvas.new()
		local bottom = section(part, ix, y, inner, m)
		if bottom > limit then
			break
		end
		c:adopt(part)
		y = bottom
	end
	-- The whole panel keeps its clicks from the map, under its links.
	c:box(
		x,
		top,
		w,
		y - top,
		"bg",
		{ layer = Canvas.layer.panel, radius = Look.RADIUS, edge = "line", alpha = 0.03 }
	)
	c:click(x, top, w, y - top, "bots:hold", { under = true })
	return y
end

-- The layer for a decoded state; nothing without bots or a free camera.
local function Minds(props)
	local s = props.state
	if type(s) ~= "table" then
		return nil
	end
	local bots = if type(s.Bots) == "table" then s.Bots else nil
	local free = if type(s.Free) == "table" then s.Free else nil
	if not bots and not free then
		return nil
	end
	local view = list(s.View)
	local c = Canvas.new()
	local top = switches(c, view, bots, free)
	if bots then
		local x = num(view[1]) + 10
		if type(bots.List) == "table" then
			listWindow(c, bots.List)
		elseif type(bots.Ranking) == "table" then
			Ranking.panel(c, view, top, bots.Ranking)
		else
			local card = type(bots.Target) == "table"
			local freeOn = free ~= nil and free.On == true
			local mindTop = top
			if card then
				mindTop = Ranking.card(c, view, top, bots.Target) + 8
			end
			if type(bots.Mind) == "table" and not (card and freeOn) then
				mindPanel(c, x, mindTop, num(view[2]) + num(view[4]) - 10, bots.Mind)
			end
		end
	end
	local function sheet(order, children)
		return e("Frame", {
			Size = UDim2.fromScale(1, 1),
			BackgroundTransparency = 1,
			BorderSizePixel = 0,
			ZIndex = order,
		}, children)
	end
	return sheet(props.order or 1, {
		Windows = sheet(1, { Canvas = c:fragment() }),
		Camera = if free and free.On then e(FreeCam.Box, { view = view, free = free, order = 2 }) else nil,
	})
end

return Minds
