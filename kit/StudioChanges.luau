-- The studio panel's tab of changes: the graphics' licence, what the draft holds that players
-- do not have yet, with publish and discard, and the history with undo.
local Look = require("./StudioLook")

local StudioChanges = {}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

-- The word and tone of an action.
local kActions = {
	create = { "nuevo", "success" },
	edit = { "cambió", "accent" },
	delete = { "borrado", "danger" },
	revert = { "deshecho", nil },
}

local function action(a: string): (string, string?)
	local known = kActions[a]
	if known then
		return known[1], known[2]
	end
	return a, nil
end

function StudioChanges.draw(c, state, x: number, y: number, w: number, foot: number)
	if str(state.License) ~= "" then
		y += c:section("Licencia", x, y, w) + 6
		y += c:notice(state.License, x, y, w, "warning") + Look.GAP
		if str(state.Paid) ~= "" then
			c:text("Servidor pago", x, y, { bold = true, color = "faint" })
			local bw = Look.width("bloqueado", Look.size.caption, true) + 10
			c:badge("bloqueado", x + w - bw, y, "danger")
			y += Look.lineHeight(Look.size.body) + 2
			y += c:paragraph(state.Paid, x, y, w, { size = Look.size.small, color = "faint", lines = 3 }) + Look.GAP
		end
	end
	local drafted = list(state.Drafted)
	if not state.Draft then
		y += c:notice(
			"Este servidor cambia el juego en vivo: cada cambio les llega a los jugadores al momento.",
			x,
			y,
			w,
			"warning"
		) + Look.GAP
	else
		y += c:section("Sin publicar", x, y, w, if #drafted > 0 then tostring(#drafted) else nil) + 6
		if #drafted == 0 then
			y += c:empty(
				"No hay cambios sin publicar",
				x,
				y,
				w,
				"Lo que cambies se prueba primero acá, en el borrador, que solo ven los GM en Modo Estudio."
			) + Look.GAP
		else
			for i = 1, math.min(6, #drafted) do
				local d = drafted[i]
				local word, tone = action(str(d.Action))
				local bw = math.ceil(Look.width(word, Look.size.caption, true)) + 10
				c:text(str(d.Label), x, y + 4, { width = w - bw - Look.GAP })
				c:badge(word, x + w - bw, y + 4, tone)
				y += 24
			end
			if #drafted > 6 then
				c:text(
					"y " .. tostring(#drafted - 6) .. " más",
					x,
					y,
					{ size = Look.size.small, color = "faint" }
				)
				y += Look.lineHeight(Look.size.small) + 4
			end
			local half = (w - Look.GAP) / 2
			c:button("Publicar para todos", x, y, "studio:publish", { kind = "success", width = half })
			local confirming = state.Confirm == "discard"
			c:button(
				if confirming then "¿Seguro? Tocá de nuevo" else "Descartar",
				x + half + Look.GAP,
				y,
				"studio:discard",
				{ kind = if confirming then "danger" else "secondary", width = half }
			)
			y += Look.height.button + 6
			y += c:paragraph(
				"Publicar lleva el borrador a los jugadores. Descartar lo vuelve a dejar como el juego.",
				x,
				y,
				w,
				{ size = Look.size.small, color = "faint", lines = 2 }
			) + Look.GAP
		end
	end
	y += c:section("Historial", x, y, w) + 6
	local history = list(state.History)
	if #history == 0 then
		c:empty("Todavía no hay cambios", x, y, w)
		return
	end
	for _, entry in history do
		if y + 26 > foot then
			c:scrollHint(false, x + w, y)
			return
		end
		local faint = entry.Undone or entry.Revert
		local word = action(str(entry.Action))
		c:text(str(entry.When), x, y + 5, { size = Look.size.small, color = "faint" })
		local room = w - 40 - (if faint then 0 else 66 + Look.GAP)
		local label = str(entry.Label) .. " · " .. word .. (if entry.Undone then " (deshecho)" else "")
		c:text(
			label,
			x + 40,
			y + 5,
			{ width = room, color = if faint then "faint" else "text", size = Look.size.small }
		)
		if not faint then
			c:button("deshacer", x + w - 66, y + 2, "studio:undo:" .. tostring(entry.ID), {
				kind = "ghost",
				small = true,
				width = 66,
			})
		end
		y += 26
	end
end

return StudioChanges
