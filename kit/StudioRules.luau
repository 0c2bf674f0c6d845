-- The studio panel's tab "reglas": the base's options by topic, a search over all of them, and
-- each option's control, its base value with a way back to it and a mark when it needs a
-- restart. It only lays out what the state says; every click is a press.
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local StudioRules = {}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function plural(n: number, one: string, many: string): string
	return tostring(n) .. (if n == 1 then one else many)
end

local kControl = 140

local function cardHeight(t, w: number): number
	local docH = Canvas.paragraphHeight(str(t.Doc), w - 20, Look.size.small, false, 2)
	return 28 + docH + (if docH > 0 then 6 else 0)
end

local function topicCard(c, t, x: number, y: number, w: number): number
	local doc = str(t.Doc)
	local docH = Canvas.paragraphHeight(doc, w - 20, Look.size.small, false, 2)
	local h = cardHeight(t, w)
	c:box(x, y, w, h, "raised", { radius = Look.RADIUS })
	c:text(str(t.Name), x + 10, y + 7, { bold = true, width = w - 150 })
	local right = x + w - 10
	local changed = num(t.Changed)
	if changed > 0 then
		local label = plural(changed, " cambiada", " cambiadas")
		local bw = math.ceil(Look.width(label, Look.size.caption, true)) + 10
		right -= bw
		c:badge(label, right, y + 7, "warning")
		right -= 6
	end
	c:text(plural(num(t.Count), " opción", " opciones"), right, y + 8, {
		size = Look.size.small,
		color = "faint",
		align = "right",
	})
	if docH > 0 then
		c:paragraph(doc, x + 10, y + 26, w - 20, { size = Look.size.small, color = "muted", lines = 2 })
	end
	c:click(x, y, w, h, "studio:rules:topic:" .. str(t.Key), { lit = true })
	return h
end

local function topicList(c, r, x: number, y: number, w: number, bottom: number)
	local topics = list(r.Topics)
	local top = num(r.Top)
	y += c:section("Temas", x, y, w, if top > 0 then "▲ más arriba" else tostring(#topics)) + 6
	if #topics == 0 then
		c:empty(
			if r.Loading then "Leyendo las reglas…" else "Esta base no tiene reglas para mostrar",
			x,
			y + 20,
			w
		)
		return
	end
	c:wheel(x, y, w, bottom - y, "studio:rules:scroll", 2)
	for i = top + 1, #topics do
		local t = topics[i]
		local h = cardHeight(t, w)
		if y + h > bottom then
			c:scrollHint(false, x + w, bottom - 12)
			break
		end
		topicCard(c, t, x, y, w)
		y += h + 6
	end
end

local function choiceRows(c, o, x: number, y: number, w: number): number
	local start = y
	for i, choice in list(o.Choices) do
		local chosen = choice.Label == o.Value
		c:box(x + 12, y, w - 12, 22, if chosen then "accentSoft" else "raised", { radius = Look.RADIUS })
		c:text((if chosen then "• " else "") .. str(choice.Label), x + 20, y + 4, {
			size = Look.size.small,
			color = if chosen then "accent" else "text",
			width = w - 32,
		})
		c:click(
			x + 12,
			y,
			w - 12,
			22,
			"studio:opt:choose:" .. tostring(i) .. ":" .. str(o.ID),
			{ lit = true }
		)
		y += 24
	end
	return y - start
end

-- One option; returns its height.
local function optionRow(c, o, x: number, y: number, w: number): number
	local kind = str(o.Kind)
	local id = str(o.ID)
	local editing = o.Editing == true
	local inputKind = kind == "text" or editing
	local start = y
	c:text(str(o.Name), x, y + 4, {
		size = Look.size.small,
		bold = true,
		width = if inputKind or kind == "advanced" then w else w - kControl - Look.GAP,
	})
	local right = x + w
	if inputKind then
		local edit = o.Edit or {}
		local text = if editing then str(edit.Text) else str(o.Value)
		c:field(text, x, y + 20, w, "studio:opt:edit:" .. id, {
			hint = "(vacío)",
			focus = editing and edit.Focus == true,
			height = 26,
		})
		y += 50
	elseif kind == "bool" then
		c:toggle(o.On == true, right, y + 2, "studio:opt:toggle:" .. id)
		y += 26
	elseif kind == "int" or kind == "float" then
		c:stepper(
			str(o.Value),
			right,
			y,
			"studio:opt:dec:" .. id,
			"studio:opt:inc:" .. id,
			"studio:opt:edit:" .. id
		)
		y += 26
	elseif kind == "choice" then
		c:select(str(o.Value), o.Picking == true, right, y, kControl, "studio:opt:pick:" .. id)
		y += 26
	else
		y += 20
		local shown = string.gsub(str(o.Value), "%s+", " ")
		local h = Canvas.paragraphHeight(shown, w - 16, Look.size.small, false, 3) + 10
		c:box(x, y, w, h, "sunken", { radius = Look.RADIUS, edge = "line" })
		c:paragraph(shown, x + 8, y + 5, w - 16, { size = Look.size.small, color = "muted", lines = 3 })
		y += h + 4
		c:button("Pedile a Diradi 1", x, y, "studio:opt:ask:" .. id, { small = true, kind = "soft" })
		y += Look.height.small + 4
	end
	local doc = if editing then "Enter guarda, Esc deja como estaba." else str(o.Doc)
	if doc ~= "" then
		y += c:paragraph(doc, x, y, w, { size = Look.size.caption, color = "faint", lines = 2 })
	end
	if o.Picking == true then
		y += 4 + choiceRows(c, o, x, y + 4, w)
	end
	if str(o.Original) ~= "" or o.Restart == true then
		y += 4
		if str(o.Original) ~= "" then
			local label = "Original: " .. o.Original
			c:text(label, x, y + 4, { size = Look.size.caption, color = "faint", width = w - 190 })
			c:button("Volver al original", x + w - 110, y, "studio:opt:reset:" .. id, {
				small = true,
				kind = "ghost",
				width = 110,
			})
		end
		if o.Restart == true then
			local bw = math.ceil(Look.width("AL REINICIAR", Look.size.caption, true)) + 10
			local bx = if str(o.Original) ~= "" then x + w - 110 - 6 - bw else x + w - bw
			c:badge("AL REINICIAR", bx, y + 3, "warning")
		end
		y += Look.height.small
	end
	return y - start + 10
end

local function optionList(c, r, x: number, y: number, w: number, bottom: number)
	local options = list(r.Options)
	if #options == 0 then
		if r.Loading then
			c:empty("Leyendo las reglas…", x, y + 20, w)
		elseif str((r.Search or {}).Text) ~= "" then
			c:empty("No hay reglas con esas palabras", x, y + 20, w, "Probá con otra, o mirá los temas.")
		else
			c:empty("Este tema no tiene reglas en esta base", x, y + 20, w)
		end
		return
	end
	local counter = 16
	c:wheel(x, y, w, bottom - counter - y, "studio:rules:scroll", 1)
	local top = num(r.Top)
	local group = nil
	local shown = 0
	local scratch = Canvas.new()
	for _, o in options do
		local heading = str(o.Group) ~= group
		local h = optionRow(scratch, o, x, y, w) + (if heading then 28 else 0)
		if y + h > bottom - counter then
			break
		end
		if heading then
			y += c:section(str(o.Group), x, y, w) + 6
			group = str(o.Group)
		end
		y += optionRow(c, o, x, y, w)
		shown += 1
	end
	local total = num(r.Total)
	c:text(
		tostring(top + 1) .. "–" .. tostring(top + shown) .. " de " .. tostring(total),
		x,
		bottom - counter + 4,
		{ size = Look.size.caption, color = "faint" }
	)
	if top + shown < total then
		c:text("▼ rueda para ver más", x + w, bottom - counter + 4, {
			size = Look.size.caption,
			color = "faint",
			align = "right",
		})
	end
end

function StudioRules.draw(c, state, x: number, y: number, w: number, bottom: number)
	local r = state.Rules
	if type(r) ~= "table" then
		return
	end
	local search = r.Search or {}
	c:field(str(search.Text), x, y, w, "studio:rules:search", { hint = search.Hint, focus = search.Focus })
	y += Look.height.field + Look.GAP
	for _, text in { str(r.Error), str(r.Problem) } do
		if text ~= "" then
			y += c:notice(text, x, y, w, "danger", { lines = 3 }) + Look.GAP
		end
	end
	if str(search.Text) ~= "" then
		local total = num(r.Total)
		c:text(
			tostring(total) .. (if total == 1 then " regla encontrada" else " reglas encontradas"),
			x,
			y,
			{ size = Look.size.small, color = "muted" }
		)
		y += Look.lineHeight(Look.size.small) + Look.GAP
		optionList(c, r, x, y, w, bottom)
	elseif str(r.Topic) ~= "" then
		c:button("← Temas", x, y, "studio:rules:topics", { small = true, kind = "ghost" })
		y += Look.height.small + 4
		c:text(str(r.Name), x, y, { size = Look.size.title, bold = true, width = w })
		y += Look.lineHeight(Look.size.title) + 2
		local doc = str(r.Doc)
		if doc ~= "" then
			y += c:paragraph(doc, x, y, w, { size = Look.size.small, color = "muted", lines = 3 }) + 4
		end
		y += 4
		optionList(c, r, x, y, w, bottom)
	else
		topicList(c, r, x, y, w, bottom)
	end
end

return StudioRules
