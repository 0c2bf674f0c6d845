-- The studio panel's tab "juego": the catalogues of creatures, objects, spells and quests with
-- their search, an open entry with its fields and references, and the base's files as a tree
-- with one open for reading. It only lays out what the state says; every click is a press.
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local StudioGame = {}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local kRow = Look.height.row + 2
local kTreeRow = 24
local kFoot = 18
local kSubsRow = 26 -- the segmented row's height

local function foot(c, g, x: number, y: number, w: number, drawn: number)
	local total = num(g.Total)
	local top = num(g.Top)
	if total > 0 then
		local last = math.min(top + drawn, total)
		c:text(tostring(top + 1) .. "–" .. tostring(last) .. " de " .. tostring(total), x, y, {
			size = Look.size.caption,
			color = "faint",
		})
	end
	if top > 0 then
		c:text(
			"▲ rueda para subir",
			x + w,
			y,
			{ size = Look.size.caption, color = "faint", align = "right" }
		)
	end
end

local function catalogueRow(c, g, row, x: number, y: number, w: number)
	c:box(x, y, w, Look.height.row, "raised", { radius = Look.RADIUS })
	c:picture(str(row.Image), x + 4, y + 4, 30, 30)
	local tag = "#" .. tostring(num(row.Num))
	local tw = math.ceil(Look.width(tag, Look.size.small))
	c:text(tag, x + w - 8, y + 5, { size = Look.size.small, color = "faint", align = "right" })
	c:text(str(row.Name), x + 42, y + 4, { bold = true, width = w - 42 - tw - 16 })
	c:text(str(row.Summary), x + 42, y + 21, { size = Look.size.small, color = "muted", width = w - 50 })
	c:click(
		x,
		y,
		w,
		Look.height.row,
		"studio:open:" .. str(g.Sub) .. ":" .. tostring(num(row.Num)),
		{ lit = true }
	)
end

local function treeRow(c, row, x: number, y: number, w: number)
	local indent = 8 + 14 * num(row.Depth)
	if row.Folder then
		local mark = if row.Open then "− " else "+ "
		c:text(mark .. str(row.Name), x + indent, y + 4, { bold = true, width = w - indent - 8 })
		c:click(x, y, w, kTreeRow, "studio:folder:" .. str(row.Path), { lit = true })
	else
		c:text(str(row.Name), x + indent + 12, y + 4, { color = "muted", width = w - indent - 20 })
		c:click(x, y, w, kTreeRow, "studio:file:" .. str(row.Path), { lit = true })
	end
end

-- The search box, drawn at (0, 0) as a held piece.
local function searchBox(c, p)
	c:field(p.Text, 0, 0, p.w, "studio:search", { hint = p.Hint, focus = p.Focus })
end

-- The sub-tabs' segmented row, drawn at (0, 0) as a held piece from p.Subs (each key, a tab and
-- its label, then a line break) and the chosen p.Sub.
local function subsRow(c, p)
	local items = {}
	for key, label in string.gmatch(p.Subs, "([^\t\n]*)\t([^\n]*)\n") do
		table.insert(items, { Key = key, Label = label })
	end
	c:segmented(items, p.Sub, 0, 0, p.w, "studio:sub:")
end

local function listView(c, g, x: number, y: number, w: number, bottom: number)
	local files = g.Sub == "file"
	if not files then
		local search = g.Search or {}
		c:held("search", x, y, w, Look.height.field, searchBox, {
			Text = str(search.Text),
			Hint = str(search.Hint),
			Focus = search.Focus == true,
			w = w,
		})
		y += Look.height.field + Look.GAP
	end
	if str(g.Error) ~= "" then
		y += c:notice(g.Error, x, y, w, "danger") + Look.GAP
	end
	local rows = list(g.Rows)
	local area = bottom - kFoot - y
	c:wheel(x, y, w, area, "studio:list", 3)
	if #rows == 0 then
		local search = g.Search or {}
		if files then
			c:empty("Leyendo los archivos…", x, y + 24, w)
		elseif str(search.Text) ~= "" then
			c:empty("Nada con ese nombre", x, y + 24, w, "Probá con otra palabra o con el número.")
		else
			c:empty("Cargando…", x, y + 24, w)
		end
		return
	end
	local step = if files then kTreeRow else kRow
	local drawn = 0
	for _, row in rows do
		if y + drawn * step + step > bottom - kFoot then
			break
		end
		local ry = y + drawn * step
		if files then
			treeRow(c, row, x, ry, w)
		else
			catalogueRow(c, g, row, x, ry, w)
		end
		drawn += 1
	end
	foot(c, g, x, bottom - kFoot + 4, w, drawn)
end

-- The rows of the detail view in order: fields, the open choices under their field, and the
-- references with a heading before each run of one group.
local function detailRows(entry): { any }
	local rows = {}
	for _, f in list(entry.Fields) do
		table.insert(rows, { kind = "field", field = f })
		if str(entry.Picking) ~= "" and entry.Picking == f.Key then
			for _, choice in list(f.Choices) do
				table.insert(rows, { kind = "choice", field = f, choice = choice })
			end
		end
	end
	local group = nil
	for _, ref in list(entry.Refs) do
		if group ~= ref.Group then
			table.insert(rows, { kind = "heading", text = str(ref.Group) })
			group = ref.Group
		end
		table.insert(rows, { kind = "ref", ref = ref })
	end
	return rows
end

local kControl = 140

local function fieldRow(c, entry, f, x: number, y: number, w: number): number
	local kind = str(f.Kind)
	local editing = kind == "text" and entry.Editing == f.Key
	local labelRoom = if kind == "text" then w else w - kControl - Look.GAP
	c:text(str(f.Label), x, y + 4, { size = Look.size.small, bold = true, width = labelRoom })
	local h = 26
	local right = x + w
	if kind == "bool" then
		c:toggle(f.On == true, right, y + 2, "studio:toggle:" .. str(f.Key))
	elseif kind == "int" then
		c:stepper(str(f.Value), right, y, "studio:dec:" .. str(f.Key), "studio:inc:" .. str(f.Key))
	elseif kind == "choice" then
		c:select(str(f.Value), entry.Picking == f.Key, right, y, kControl, "studio:pick:" .. str(f.Key))
	elseif kind == "text" then
		local edit = entry.Edit or {}
		local text = if editing then str(edit.Text) else str(f.Value)
		c:field(text, x, y + 20, w, "studio:edit:" .. str(f.Key), {
			hint = "(vacío)",
			focus = editing and edit.Focus == true,
			height = 26,
		})
		h = 50
	end
	local doc = if editing then "Enter guarda, Esc deja como estaba." else str(f.Doc)
	if doc ~= "" then
		h += c:paragraph(doc, x, y + h, w, { size = Look.size.caption, color = "faint", lines = 2 })
	end
	return h + 6
end

local function choiceRow(c, f, choice, x: number, y: number, w: number): number
	local chosen = choice.Label == f.Value
	c:box(x + 12, y, w - 12, 22, if chosen then "accentSoft" else "raised", { radius = Look.RADIUS })
	c:text((if chosen then "• " else "") .. str(choice.Label), x + 20, y + 4, {
		size = Look.size.small,
		color = if chosen then "accent" else "text",
		width = w - 32,
	})
	c:click(x + 12, y, w - 12, 22, "studio:choose:" .. str(f.Key) .. ":" .. str(choice.Value), { lit = true })
	return 24
end

local function refRow(c, ref, x: number, y: number, w: number): number
	local goTo = str(ref.GoTo)
	local room = w - (if goTo ~= "" then 40 else 0)
	local open = str(ref.Open)
	c:text(str(ref.Text), x, y + 4, {
		size = Look.size.small,
		color = if open ~= "" then "accent" else "text",
		width = room,
	})
	if open ~= "" then
		c:click(x, y, room, 22, "studio:open:" .. open, { lit = true })
	end
	if goTo ~= "" then
		c:button("IR", x + w - 34, y, "studio:goto:" .. goTo, { small = true, kind = "soft", width = 34 })
	end
	return 26
end

local function entryView(c, entry, x: number, y: number, w: number, bottom: number)
	c:button("← Volver", x, y, "studio:back", { small = true, kind = "ghost" })
	local right = x + w
	if str(entry.GoTo) ~= "" then
		right -= 34
		c:button("IR", right, y, "studio:goto:" .. entry.GoTo, { small = true, kind = "primary", width = 34 })
		right -= Look.GAP
	end
	c:text(
		"#" .. tostring(num(entry.Num)),
		right,
		y + 4,
		{ size = Look.size.small, color = "faint", align = "right" }
	)
	y += Look.height.small + Look.GAP
	c:picture(str(entry.Image), x, y, 56, 56)
	local tx = x + 64
	local nameH =
		c:paragraph(str(entry.Name), tx, y, w - 64, { size = Look.size.title, bold = true, lines = 2 })
	c:paragraph(
		str(entry.Summary),
		tx,
		y + nameH + 2,
		w - 64,
		{ size = Look.size.small, color = "muted", lines = 2 }
	)
	y += 56 + Look.GAP
	if str(entry.Error) ~= "" then
		y += c:notice(entry.Error, x, y, w, "danger") + Look.GAP
	end
	local rows = detailRows(entry)
	c:wheel(x, y, w, bottom - y, "studio:detail", 2)
	local skip = num(entry.Scroll)
	if skip > 0 then
		c:scrollHint(true, x + w, y)
		y += 14
	end
	local scratch = Canvas.new()
	for i = skip + 1, #rows do
		local row = rows[i]
		local function draw(on)
			if row.kind == "field" then
				return fieldRow(on, entry, row.field, x, y, w)
			elseif row.kind == "choice" then
				return choiceRow(on, row.field, row.choice, x, y, w)
			elseif row.kind == "heading" then
				return on:section(row.text, x, y + 4, w) + 8
			end
			return refRow(on, row.ref, x, y, w)
		end
		-- A row that would reach the hint at the foot waits for the wheel.
		if y + draw(scratch) > bottom - 14 then
			c:scrollHint(false, x + w, bottom - 12)
			break
		end
		y += draw(c)
	end
end

local function fileView(c, file, x: number, y: number, w: number, bottom: number)
	c:button("← Volver", x, y, "studio:back", { small = true, kind = "ghost" })
	local bw = Canvas.buttonWidth("← Volver", true)
	c:text(
		str(file.Path),
		x + bw + Look.GAP,
		y + 4,
		{ size = Look.size.small, bold = true, width = w - bw - Look.GAP }
	)
	y += Look.height.small + Look.GAP
	local boxBottom = bottom - Look.height.button - 24
	c:box(x, y, w, boxBottom - y, "sunken", { radius = Look.RADIUS, edge = "line" })
	c:wheel(x, y, w, boxBottom - y, "studio:list", 3)
	local step = Look.lineHeight(Look.size.small)
	local ly = y + 6
	for _, line in list(file.Lines) do
		local done = false
		-- The indentation stays: the rest wraps beside it.
		local lead = string.match(str(line), "^ *") or ""
		local shift = if lead == "" then 0 else math.min(Look.width(lead, Look.size.small), (w - 16) / 2)
		for _, piece in Look.wrap(string.sub(str(line), #lead + 1), w - 16 - shift, Look.size.small) do
			if ly + step > boxBottom - 4 then
				done = true
				break
			end
			c:text(piece, x + 8 + shift, ly, { size = Look.size.small, color = "muted" })
			ly += step
		end
		if done then
			break
		end
	end
	c:text(
		"línea " .. tostring(num(file.Top) + 1) .. " de " .. tostring(num(file.Total)),
		x,
		boxBottom + 4,
		{
			size = Look.size.caption,
			color = "faint",
		}
	)
	c:button("Pedile a Diradi 1 que lo cambie", x, bottom - Look.height.button, "studio:ask", { width = w })
end

function StudioGame.draw(c, state, x: number, y: number, w: number, bottom: number)
	local g = state.Game
	if type(g) ~= "table" then
		return
	end
	local subs = {}
	for _, item in list(g.Subs) do
		table.insert(subs, str(item.Key) .. "\t" .. str(item.Label) .. "\n")
	end
	c:held("subs", x, y, w, kSubsRow, subsRow, { Subs = table.concat(subs), Sub = str(g.Sub), w = w })
	y += kSubsRow + Look.GAP
	if type(g.Entry) == "table" then
		entryView(c, g.Entry, x, y, w, bottom)
	elseif type(g.File) == "table" then
		fileView(c, g.File, x, y, w, bottom)
	else
		listView(c, g, x, y, w, bottom)
	end
end

return StudioGame
