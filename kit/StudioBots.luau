-- The studio panel's tab of bots: how many play, of which levels and classes, how they behave,
-- how fast their world runs, and who plays now. A head with the counts, a list of rows that
-- scrolls by whole rows with the wheel, and a foot with apply, remove all and the defaults. The
-- client keeps the form; this only draws the state and presses "studio:bots:" actions.
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local StudioBots = {}

local P = "studio:bots:"

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function centred(h: number, size: number): number
	return math.floor((h - Look.lineHeight(size)) / 2 + 0.5)
end

-- "−", the value in gold, "+", ending at `right`; a click on the value types it when `field`
-- may be typed.
local function stepper(c, text: string, right: number, y: number, field: string, typed: boolean)
	local bw = 24
	local vw = math.max(46, math.ceil(Look.width(text, Look.size.body, true)) + 14)
	local x = right - 2 * bw - vw
	c:button("−", x, y, P .. "dec:" .. field, { small = true, width = bw })
	c:box(x + bw, y, vw, Look.height.small, "sunken")
	c:text(text, x + bw + vw / 2, y + centred(Look.height.small, Look.size.body), {
		align = "center",
		bold = true,
		color = "gold",
	})
	if typed then
		c:click(x + bw, y, vw, Look.height.small, P .. "edit:" .. field, { lit = true })
	end
	c:button("+", x + bw + vw, y, P .. "inc:" .. field, { small = true, width = bw })
	return 2 * bw + vw
end

-- A switch 34 by 18 reading "Sí" or "No", ending at `right`.
local function switch(c, on: boolean, right: number, y: number, action: string)
	local x = right - 34
	c:box(x, y, 34, 18, if on then "accent" else "strong", { radius = 9 })
	c:text(if on then "Sí" else "No", x + 17, y + centred(18, Look.size.caption), {
		align = "center",
		size = Look.size.caption,
		bold = true,
		color = if on then "onAccent" else "muted",
	})
	c:click(x, y, 34, 18, action, { lit = true })
end

-- Equal parts in one row, the chosen one lit.
local function segmented(c, parts, chosen, x: number, y: number, w: number, prefix: string)
	local h = Look.height.button
	c:box(x, y, w, h, "raised", { radius = Look.RADIUS, edge = "line" })
	local pw = w / math.max(#parts, 1)
	for i, part in parts do
		local px = x + (i - 1) * pw
		local on = part.key == chosen
		if on then
			c:box(px + 2, y + 2, pw - 4, h - 4, "hover", { radius = Look.RADIUS })
		end
		c:text(part.label, px + pw / 2, y + centred(h, Look.size.body), {
			align = "center",
			bold = on,
			color = if on then "accent" else "muted",
			width = pw - 8,
		})
		c:click(px, y, pw, h, prefix .. part.key, { lit = true })
	end
end

-- Chips on one line; those that do not fit are left out.
local function chips(c, items, x: number, y: number, w: number, prefix: string)
	local at = x
	for _, chip in items do
		local cw = math.ceil(Look.width(chip.label, Look.size.small, true)) + 16
		if at + cw > x + w then
			return
		end
		c:box(at, y, cw, Look.height.small, if chip.on then "accentSoft" else "raised", {
			radius = 11,
			edge = if chip.on then "accent" else "line",
		})
		c:text(chip.label, at + cw / 2, y + centred(Look.height.small, Look.size.small), {
			align = "center",
			size = Look.size.small,
			bold = true,
			color = if chip.on then "accent" else "muted",
		})
		c:click(at, y, cw, Look.height.small, prefix .. chip.key, { lit = true })
		at += cw + 6
	end
end

local function hint(c, text: string, x: number, y: number, w: number, color: string?)
	c:text(text, x, y, { size = Look.size.small, color = color or "faint", width = w })
end

-- The rows of the list, each { h = height, draw = function(c, x, y, w) }.
local function rows(b)
	local out = {}
	local function add(h: number, draw)
		table.insert(out, { h = h, draw = draw })
	end
	local function section(title: string, right: string?)
		add(28, function(c, x, y, w)
			c:section(title, x, y + 4, w, right)
		end)
	end
	-- A number with a label: a box while it is typed, else a stepper.
	local function number(label: string, field: string, suffix: string?, note: string?)
		add(if note then 44 else 30, function(c, x, y, w)
			c:text(label, x, y + 7, { width = w - 150 })
			if b.Editing == field then
				local edit = if type(b.Edit) == "table" then b.Edit else {}
				c:field(str(edit.Text), x + w - 120, y + 2, 120, P .. "edit:" .. field, {
					focus = edit.Focus == true,
					height = 26,
				})
			else
				local v = if field == "count"
					then num(b.Count)
					elseif field == "low" then num(b.Low)
					elseif field == "high" then num(b.High)
					elseif field == "workers" then num(b.Workers)
					elseif field == "arena" then num(b.Gladiators)
					else num(b.ArenaLevel)
				stepper(c, tostring(v) .. (suffix or ""), x + w, y + 4, field, true)
			end
			if note then
				hint(c, note, x, y + 30, w)
			end
		end)
	end
	local function toggle(label: string, on: boolean, key: string, note: string)
		add(44, function(c, x, y, w)
			c:text(label, x, y + 6, { width = w - 50 })
			switch(c, on, x + w, y + 6, P .. "toggle:" .. key)
			hint(c, note, x, y + 28, w)
		end)
	end

	local speed = num(b.Speed)
	section("Velocidad", "al instante")
	add(50, function(c, x, y, w)
		local parts = {}
		for _, n in list(b.Speeds) do
			table.insert(parts, { key = tostring(n), label = "x" .. tostring(n) })
		end
		segmented(c, parts, tostring(speed), x, y, w, P .. "speed:")
		local line, color = "", nil
		if b.Speeding then
			line = "Cambiando a x" .. tostring(speed) .. "…"
		elseif speed > 1 and b.Draft then
			line = "Todo pasa " .. tostring(speed) .. " veces más rápido, los bots también."
		elseif speed > 1 then
			line, color =
				"Corre " .. tostring(speed) .. " veces más rápido para todos los jugadores.", "warning"
		elseif b.Draft then
			line = "El tiempo normal del juego."
		else
			line = "Acelerarlo acelera a todos los jugadores."
		end
		hint(c, line, x, y + 33, w, color)
	end)

	section("Cantidad")
	number("Bots", "count")
	add(28, function(c, x, y, w)
		local items = {}
		for _, n in { 0, 10, 20, 50, 100 } do
			table.insert(items, { key = tostring(n), label = tostring(n), on = num(b.Count) == n })
		end
		chips(c, items, x, y + 3, w, P .. "count:")
	end)

	local top = num(b.MaxLevel)
	section("Niveles", if b.Reuse then "de los nuevos" else "del 1 al " .. tostring(top))
	number("Desde", "low")
	number("Hasta", "high")
	add(28, function(c, x, y, w)
		local items = {}
		for _, band in { { 1, 1, "Todos nivel 1" }, { 1, 15, "1 a 15" }, { 15, 30, "15 a 30" }, { 1, top } } do
			if band[2] <= top then
				table.insert(items, {
					key = tostring(band[1]) .. "-" .. tostring(band[2]),
					label = band[3] or ("1 a " .. tostring(top)),
					on = num(b.Low) == band[1] and num(b.High) == band[2],
				})
			end
		end
		chips(c, items, x, y + 3, w, P .. "levels:")
	end)
	toggle(
		"Reutilizar los que ya hay",
		b.Reuse == true,
		"reuse",
		if b.Reuse
			then "Vuelven los " .. tostring(num(b.Kept)) .. " guardados, como están."
			else "Solo bots nuevos, de estos niveles."
	)

	section("Clases", "clic en el nombre: solo esa")
	add(28, function(c, x, y)
		local bw = c:button("Parejo", x, y + 3, P .. "classes:even", { small = true })
		c:button("Como la base", x + bw + 6, y + 3, P .. "classes:default", { small = true })
	end)
	for _, class in list(b.Classes) do
		add(32, function(c, x, y, w)
			local percent = num(class.Percent)
			local nameW = math.min(110, w * 0.3)
			c:text(str(class.Name), x, y + 8, {
				width = nameW,
				color = if percent == 0 then "muted" else "text",
			})
			c:click(x, y + 4, nameW, 24, P .. "only:" .. str(class.ID), { lit = true })
			local sw = stepper(c, tostring(percent) .. " %", x + w, y + 5, "class." .. str(class.ID), false)
			local bx, bwid = x + nameW + 8, w - nameW - sw - 16
			c:box(bx, y + 13, bwid, 6, "sunken", { radius = 3 })
			if percent > 0 then
				c:box(
					bx,
					y + 13,
					math.max(bwid * math.min(percent, 100) / 100, 3),
					6,
					"accent",
					{ radius = 3 }
				)
			end
		end)
	end

	section("Comportamiento")
	add(50, function(c, x, y, w)
		c:text("Contra otros jugadores", x, y, { size = Look.size.small, color = "muted" })
		segmented(c, {
			{ key = "off", label = "Pacíficos" },
			{ key = "low", label = "A veces" },
			{ key = "normal", label = "Atacan" },
		}, str(b.PvP), x, y + 18, w, P .. "pvp:")
	end)
	toggle("Descansan", b.Breaks == true, "breaks", "Salen un rato cada tanto, como un jugador.")

	local trades = list(b.Trades)
	if #trades > 0 then
		section("Trabajadores")
		number("Trabajan un oficio", "workers", " %")
		add(28, function(c, x, y, w)
			local items = {}
			for _, t in trades do
				table.insert(items, { key = str(t.Key), label = str(t.Label), on = t.On == true })
			end
			chips(c, items, x, y + 3, w, P .. "trade:")
		end)
		toggle("Empiezan en nivel 1", b.Train == true, "train", "Si no, nacen grandes y solo trabajan.")
	end

	if b.Arena then
		section("Arena")
		number("Gladiadores", "arena", nil, "Pelean por turnos.")
		number("Nivel", "arenalevel")
	end

	local playing = num(b.Playing)
	section("Quiénes juegan", if playing > 0 then tostring(playing) else nil)
	local bots = list(b.Bots)
	if #bots == 0 then
		add(50, function(c, x, y, w)
			c:empty(
				"Nadie juega todavía",
				x,
				y + 6,
				w,
				if num(b.Wanted) > 0 then "Entran de a uno por segundo." else nil
			)
		end)
	end
	for _, bot in bots do
		add(44, function(c, x, y, w)
			local name = str(bot.Name)
			local about = str(bot.About)
			local room = w - 44
			c:text(name, x, y + 4, { bold = true, width = room })
			local at = x + math.min(math.ceil(Look.width(name, Look.size.body, true)), room) + 8
			c:text(about, at, y + 5, { size = Look.size.small, color = "gold" })
			if bot.Gladiator then
				c:badge("ARENA", at + math.ceil(Look.width(about, Look.size.small)) + 8, y + 4, "warning")
			end
			local where = str(bot.Where)
			if str(bot.Doing) ~= "" then
				where = where .. " · " .. str(bot.Doing)
			end
			c:text(where, x, y + 23, { size = Look.size.small, color = "muted", width = room })
			c:button("Ir", x + w - 34, y + 8, P .. "goto:" .. str(bot.GoTo), { small = true, width = 34 })
			c:box(x, y + 43, w, 1, "line")
		end)
	end
	return out
end

local function head(c, b, x: number, y: number, w: number): number
	local top = y
	c:text(
		tostring(num(b.Playing)) .. " de " .. tostring(num(b.Wanted)) .. " jugando",
		x,
		y,
		{ size = Look.size.title, bold = true }
	)
	local at = x + w
	if b.Edited then
		at -= math.ceil(Look.width("SIN APLICAR", Look.size.caption, true)) + 10
		c:badge("SIN APLICAR", at, y + 1, "accent")
		at -= 6
	end
	local mode = if b.Draft then "BORRADOR" else "EN VIVO"
	at -= math.ceil(Look.width(mode, Look.size.caption, true)) + 10
	c:badge(mode, at, y + 1, if b.Draft then "warning" else "danger")
	y += Look.lineHeight(Look.size.title) + 4
	y += c:paragraph(
		if b.Draft
			then "Juegan en el borrador: solo los ven los GM en Modo Estudio."
			else "Juegan con los jugadores: este servidor no tiene borrador.",
		x,
		y,
		w,
		{ size = Look.size.small, color = "muted", lines = 2 }
	) + 6
	for _, text in { str(b.Error), str(b.Problem) } do
		if text ~= "" then
			y += c:notice(text, x, y, w, "danger", { lines = 3 }) + 6
		end
	end
	return y - top
end

local function foot(c, b, x: number, bottom: number, w: number): number
	local y = bottom - Look.height.button
	local small = Canvas.buttonWidth("Por defecto", true)
	local half = (w - small - 2 * Look.GAP) / 2
	c:button(if b.Applying then "Aplicando…" else "Aplicar", x, y, P .. "apply", {
		kind = if b.Edited then "primary" else "secondary",
		width = half,
	})
	c:button("Sacar todos", x + half + Look.GAP, y, P .. "none", { kind = "danger", width = half })
	c:button(
		"Por defecto",
		x + w - small,
		y + 3,
		P .. "defaults",
		{ small = true, kind = "ghost", width = small }
	)
	return Look.height.button + Look.GAP
end

function StudioBots.draw(c, state, x: number, y: number, w: number, bottom: number)
	local b = state.Bots
	if type(b) ~= "table" then
		return
	end
	if b.Loading then
		c:empty("Preguntando por los bots…", x, y + 20, w)
		return
	end
	if #list(b.Classes) == 0 and str(b.Error) ~= "" then
		local h = c:empty("Sin bots", x, y + 20, w)
		c:notice(str(b.Error), x, y + 20 + h + Look.GAP, w, "danger", { lines = 4 })
		return
	end
	y += head(c, b, x, y, w)
	bottom -= foot(c, b, x, bottom, w)
	local all = rows(b)
	local first = math.clamp(num(b.Top), 0, math.max(#all - 1, 0)) + 1
	c:wheel(x, y, w, math.max(bottom - y, 0), P .. "scroll", 2)
	local hints = 14
	local at = y + (if first > 1 then hints else 0)
	if first > 1 then
		c:scrollHint(true, x + w, y)
	end
	local i = first
	while i <= #all do
		local row = all[i]
		if at + row.h > bottom - (if i < #all then hints else 0) then
			break
		end
		row.draw(c, x, at, w)
		at += row.h
		i += 1
	end
	if i <= #all then
		c:scrollHint(false, x + w, bottom - hints)
	end
end

return StudioBots
