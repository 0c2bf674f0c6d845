-- The ranking of training grounds over the spectator's map, one band of levels at a time, and
-- the card of the ground the camera went to. Both draw into a StudioCanvas that the bots
-- layer (Minds) hands over, from the `Ranking` and `Target` records of the state.
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local Ranking = {}

-- How full a ground is, by its tone: empty, with room, full.
Ranking.tones = { 0x46c86e, 0xf0c83c, 0xeb463c }
Ranking.toneWords = { "vacía", "con lugar", "llena" }

local kWidest = 1000
local kRowH = 24
local kLegend = "exp/h y oro/h: experiencia y oro por hora de un bot de este tramo · buena: al menos el 70 % de la"
	.. " mejor sin más riesgo · ahora: cazando y en camino / lugares · un clic en una fila o en Ir lleva la cámara"
	.. " · ← →: otro tramo · R o Esc: cerrar"

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

function Ranking.tone(t: any): number
	return Ranking.tones[math.clamp(math.floor(num(t)), 0, 2) + 1]
end

-- The columns of a panel of a width: x and width of each, those that do not fit left out.
local function columns(w: number)
	local room = w - 24 - 112 -- the buttons at the right
	local zona = math.clamp(room - 524, 90, 170)
	local cols = {}
	local x = 12
	local function add(key, width, align)
		cols[key] = { x = x, width = width, align = align }
		x += width
	end
	add("rank", 26)
	add("name", zona)
	if room - zona >= 524 then
		add("where", 110)
	end
	add("exp", 62, "right")
	add("gold", 58, "right")
	add("risk", 54, "right")
	add("berths", 56, "right")
	x += 12
	add("crowd", 64)
	add("good", 50)
	local left = w - 112 - x - 8
	if left >= 60 then
		add("prey", left)
	end
	return cols
end

local heads = {
	{ "rank", "#" },
	{ "name", "zona" },
	{ "where", "dónde" },
	{ "exp", "exp/h" },
	{ "gold", "oro/h" },
	{ "risk", "riesgo" },
	{ "berths", "lugares" },
	{ "crowd", "ahora" },
	{ "prey", "criaturas" },
}

local function cellAt(c, col, y: number, text: string, x0: number, o: any)
	if not col then
		return
	end
	local opts = table.clone(o or {})
	opts.size = opts.size or Look.size.small
	if col.align == "right" then
		opts.align = "right"
		c:text(text, x0 + col.x + col.width - 6, y, opts)
	else
		opts.width = col.width - 6
		c:text(text, x0 + col.x, y, opts)
	end
end

-- The panel over the view (x, y, w, h) from its top; returns its bottom.
function Ranking.panel(c, view: { number }, top: number, r: any): number
	local vx, vy, vw, vh = num(view[1]), num(view[2]), num(view[3]), num(view[4])
	local x = vx + 10
	local w = math.min(vw - 20, kWidest)
	local bottomLimit = vy + vh - 50

	local y = top + 12
	c:text(
		"RANKING DE ZONAS DE ENTRENAMIENTO",
		x + 14,
		y + 3,
		{ size = Look.size.title, bold = true, color = "gold" }
	)
	c:text("×", x + w - 16, y, { align = "center", size = Look.size.heading, color = "muted" })
	c:click(x + w - 30, top, 30, 30, "bots:rank", { lit = true })
	-- The band's arrows and label stand at the right, before the close button.
	local label = "Niveles " .. str(r.Band)
	local right = x + w - 40
	local function arrow(glyph: string, on: boolean, action: string)
		local aw = Canvas.buttonWidth(glyph, true)
		right -= aw
		if on then
			c:button(glyph, right, y, action, { small = true })
		else
			c:text(glyph, right + aw / 2, y + 3, { align = "center", color = "faint" })
		end
	end
	arrow("›", r.Next == true, "bots:band:1")
	local lw = math.ceil(Look.width(label, Look.size.body, true))
	right -= lw + 12
	c:text(label, right + 6, y + 4, { bold = true })
	c:click(right, y, lw + 12, 22, "bots:hold")
	arrow("‹", r.Prev == true, "bots:band:-1")
	if r.Followed then
		c:text(
			"el tramo del bot que seguís",
			right - 10,
			y + 5,
			{ size = Look.size.small, color = "agent", align = "right" }
		)
	end
	y += 32

	local inner = w - 28
	if str(r.About) ~= "" then
		y += c:paragraph(r.About, x + 14, y, inner, { size = Look.size.small, color = "muted", lines = 2 }) + 2
	end
	y += c:paragraph(kLegend, x + 14, y, inner, { size = Look.size.caption, color = "faint", lines = 3 }) + 8

	local rows = list(r.Rows)
	if #rows == 0 then
		y += c:paragraph(str(r.Empty), x + 14, y, inner, { color = "muted", lines = 4 }) + 12
	else
		local cols = columns(w)
		for _, h in heads do
			cellAt(c, cols[h[1]], y, h[2], x, { size = Look.size.caption, bold = true, color = "faint" })
		end
		y += 18
		c:box(x + 12, y - 3, w - 24, 1, "line")
		for i, row in rows do
			if y + kRowH > bottomLimit then
				break
			end
			local target = row.Target == true
			if target then
				c:box(x + 8, y, w - 16, kRowH, "accentSoft", { layer = Canvas.layer.plate })
			elseif i % 2 == 0 then
				c:box(x + 8, y, w - 16, kRowH, "raised", { layer = Canvas.layer.plate, alpha = 0.4 })
			end
			if row.Good then
				c:box(x + 8, y, 3, kRowH, "success")
			end
			local ty = y + 5
			local place = str(row.Place)
			cellAt(c, cols.rank, ty, str(row.Rank), x, { color = "muted" })
			cellAt(
				c,
				cols.name,
				ty,
				str(row.Name),
				x,
				{ bold = true, color = if target then "gold" else "text" }
			)
			cellAt(c, cols.where, ty, str(row.Where), x, { color = "muted" })
			cellAt(c, cols.exp, ty, str(row.ExpH), x)
			cellAt(c, cols.gold, ty, str(row.GoldH), x)
			local risk = str(row.Risk)
			cellAt(c, cols.risk, ty, risk, x, { color = if risk ~= "0 %" then "warning" else "text" })
			cellAt(c, cols.berths, ty, str(row.Berths), x)
			local crowd = cols.crowd
			c:box(x + crowd.x, y + 8, 8, 8, Ranking.tone(row.Tone), { radius = 2 })
			c:text(str(row.Crowd), x + crowd.x + 13, ty, { size = Look.size.small, width = crowd.width - 14 })
			if row.Good then
				cellAt(
					c,
					cols.good,
					ty + 1,
					"BUENA",
					x,
					{ size = Look.size.caption, bold = true, color = "success" }
				)
			end
			cellAt(c, cols.prey, ty, str(row.Prey), x, { color = "muted" })
			c:click(x + 8, y, w - 16 - 112, kRowH, "bots:go:" .. place, { lit = true })
			local right = x + w - 12
			if num(row.Hunters) > 0 then
				local sw = Canvas.buttonWidth("Seguir", true)
				c:button("Seguir", right - sw, y + 1, "bots:hunt:" .. place, { small = true, kind = "soft" })
				right -= sw + 6
			else
				c:text("nadie", right - 24, ty, { align = "center", size = Look.size.small, color = "faint" })
				right -= 54
			end
			local iw = Canvas.buttonWidth("Ir", true)
			c:button("Ir", right - iw, y + 1, "bots:go:" .. place, { small = true })
			y += kRowH
		end
		y += 10
	end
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

-- The card of the target ground at the view's left from its top; returns its bottom.
function Ranking.card(c, view: { number }, top: number, t: any): number
	local x = num(view[1]) + 10
	local w, h = 560, 92
	c:box(
		x,
		top,
		w,
		h,
		"bg",
		{ layer = Canvas.layer.panel, radius = Look.RADIUS, edge = "line", alpha = 0.03 }
	)
	c:click(x, top, w, h, "bots:hold", { under = true })
	c:text("ZONA DE ENTRENAMIENTO DEL RANKING · niveles " .. str(t.Band), x + 14, top + 10, {
		size = Look.size.caption,
		bold = true,
		color = "faint",
		width = w - 60,
	})
	c:text("×", x + w - 16, top + 6, { align = "center", size = Look.size.heading, color = "muted" })
	c:click(x + w - 30, top, 30, 28, "bots:untarget", { lit = true })
	local title = if num(t.Rank) > 0 then string.format("#%d  %s", num(t.Rank), str(t.Name)) else str(t.Name)
	c:text(title, x + 14, top + 26, { size = Look.size.title, bold = true, color = "gold", width = 300 })
	local where = str(t.Where)
	if str(t.ExpH) ~= "" then
		where ..= "  ·  " .. str(t.ExpH) .. " exp/h"
	end
	c:text(where, x + 14, top + 46, { size = Look.size.small, color = "muted", width = 300 })
	c:text("ahora " .. str(t.Crowd) .. " cazadores/lugares", x + w - 14, top + 30, {
		align = "right",
		size = Look.size.small,
		bold = true,
		color = Ranking.tone(t.Tone),
	})
	local by = top + h - 30
	local hunters = num(t.Hunters)
	local bx = x + 14
	if hunters > 0 then
		bx += c:button(
			string.format("Seguir a un bot de ahí (%d)", hunters),
			bx,
			by,
			"bots:hunt:" .. str(t.Place),
			{ small = true, kind = "soft" }
		) + 8
	else
		c:text("Ningún bot caza ahí ahora.", bx, by + 4, { size = Look.size.small, color = "faint" })
		bx += math.ceil(Look.width("Ningún bot caza ahí ahora.", Look.size.small)) + 12
	end
	c:button("Volver al ranking (R)", bx, by, "bots:rank", { small = true })
	return top + h
end

return Ranking
