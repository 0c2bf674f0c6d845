-- The studio panel's tab of the assistant: the conversation, newest at the foot and scrolled in
-- steps of 16 up from there, the cards that ask for something, and the box that asks.
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local StudioAgent = {}

local kStep = 16
local kSuggestions = {
	"Que los lobos den el doble de oro",
	"Subí la experiencia que da cada criatura",
	"Armá un evento de zombis en Ferrow",
}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

local lh = Look.lineHeight

-- How tall one message stands at a width.
local function height(m, w: number): number
	local who, text = str(m.Who), str(m.Text)
	if who == "tu" then
		return #Look.wrap(text, math.floor(w * 0.82) - 20) * lh(Look.size.body) + 20
	elseif who == "agente" then
		return lh(Look.size.small) + 4 + #Look.wrap(text, w - 20) * lh(Look.size.body) + 20
	elseif who == "accion" then
		return Canvas.paragraphHeight(text, w - 12, Look.size.small, false, 2)
	elseif who == "error" then
		return #Look.bounded(text, w - 20, Look.size.small, false, 6) * lh(Look.size.small) + 12
	end
	return Canvas.paragraphHeight(text, w, Look.size.small, false, 3)
end

local function message(c, m, x: number, y: number, w: number)
	local who, text = str(m.Who), str(m.Text)
	if who == "tu" then
		local room = math.floor(w * 0.82) - 20
		local lines = Look.wrap(text, room)
		local widest = 0
		for _, line in lines do
			widest = math.max(widest, Look.width(line))
		end
		local bw = math.min(math.ceil(widest) + 20, math.floor(w * 0.82))
		local bh = #lines * lh(Look.size.body) + 20
		c:box(x + w - bw, y, bw, bh, "accentSoft", { radius = 8 })
		for i, line in lines do
			c:text(line, x + w - bw + 10, y + 10 + (i - 1) * lh(Look.size.body))
		end
	elseif who == "agente" then
		c:text("Diradi 1", x, y, { size = Look.size.small, bold = true, color = "agent" })
		local by = y + lh(Look.size.small) + 4
		local lines = Look.wrap(text, w - 20)
		c:box(x, by, w, #lines * lh(Look.size.body) + 20, "raised", { radius = 8 })
		for i, line in lines do
			c:text(line, x + 10, by + 10 + (i - 1) * lh(Look.size.body))
		end
	elseif who == "accion" then
		c:box(x, y + 5, 5, 5, "success", { radius = 2 })
		c:paragraph(text, x + 12, y, w - 12, { size = Look.size.small, color = "muted", lines = 2 })
	elseif who == "error" then
		c:notice(text, x, y, w, "danger", { lines = 6 })
	else
		for i, line in Look.bounded(text, w, Look.size.small, false, 3) do
			c:text(line, x + w / 2, y + (i - 1) * lh(Look.size.small), {
				align = "center",
				size = Look.size.small,
				color = "faint",
			})
		end
	end
end

local function welcome(c, x: number, y: number, w: number)
	c:text("Pedile cambios a Diradi 1", x, y, { size = Look.size.title, bold = true })
	y += lh(Look.size.title) + 6
	y += c:paragraph(
		"Los prueba en el borrador, que solo ven los GM en Modo Estudio. Mirás el resultado acá al lado y lo publicás cuando te gusta.",
		x,
		y,
		w,
		{ color = "muted" }
	)
	y += 14
	c:text("PROBÁ CON", x, y, { size = Look.size.caption, bold = true, color = "faint" })
	y += lh(Look.size.caption) + 6
	for _, suggestion in kSuggestions do
		c:button(
			suggestion,
			x,
			y,
			"studio:suggest:" .. suggestion,
			{ small = true, width = math.min(w, Canvas.buttonWidth(suggestion, true)) }
		)
		y += Look.height.small + 6
	end
end

-- Draws the tab between top and foot.
function StudioAgent.draw(c, state, x: number, top: number, w: number, foot: number)
	local input = state.Input or {}
	local send = if state.Auth == "none" then "Guardar" else "Enviar"
	local bw = Canvas.buttonWidth(send)
	local fy = foot - Look.height.field
	c:field(input.Text, x, fy, w - bw - Look.GAP, "studio:focus", {
		hint = input.Hint,
		focus = input.Focus,
		secret = input.Secret,
	})
	c:button(send, x + w - bw, fy + 1, "studio:send", { kind = "primary" })
	local row = fy - Look.GAP - Look.height.small
	if state.Busy then
		c:box(x, row + 8, 6, 6, "agent", { radius = 3 })
		c:text(
			"Diradi 1 está trabajando…",
			x + 12,
			row + 4,
			{ size = Look.size.small, bold = true, color = "agent" }
		)
		local dw = Canvas.buttonWidth("Detener", true)
		c:button("Detener", x + w - dw, row, "studio:stop", { kind = "danger", small = true })
	else
		c:button("Empezar de nuevo", x, row, "studio:reset", { kind = "ghost", small = true })
		local ww = Canvas.buttonWidth("Abrir en el navegador", true)
		c:button("Abrir en el navegador", x + w - ww, row, "studio:web", { kind = "ghost", small = true })
	end
	local bottom = row - Look.GAP
	c:box(x, bottom, w, 1, "line")
	bottom -= Look.GAP

	-- The cards, stacked up from the line.
	local cards = {}
	if str(state.Selecting) ~= "" then
		table.insert(cards, {
			text = "Diradi 1 te pide que marques un lugar en el mundo: "
				.. state.Selecting
				.. " Hacé click en un tile, o arrastrá para un área.",
			cancel = true,
		})
	end
	if state.Auth == "none" then
		table.insert(cards, {
			text = if state.Claude
				then "Conectá Claude: en una terminal corré claude setup-token, copiá el token que te da y pegalo abajo con Ctrl+V. Enter para guardarlo."
				else "Para que Diradi 1 trabaje, instalá Claude Code ("
					.. str(state.Install)
					.. ") y volvé a abrir el Modo Estudio.",
		})
	end
	for _, card in cards do
		local ch = #Look.bounded(card.text, w - 20, Look.size.small, false, 6) * lh(Look.size.small) + 12
		local extra = if card.cancel then Look.height.small + 6 else 0
		bottom -= ch + extra
		c:notice(card.text, x, bottom, w, "warning", { lines = 6 })
		if card.cancel then
			c:button("Cancelar", x, bottom + ch + 4, "studio:select:cancel", { small = true })
		end
		bottom -= Look.GAP
	end

	local messages = list(state.Messages)
	if #messages == 0 then
		welcome(c, x, top, w)
		return
	end
	local area = bottom - top
	c:wheel(x, top, w, area, "studio:scroll", -2)
	local typing = state.Busy and lh(Look.size.small) + 10 or 0
	local heights, total = {}, typing
	for i, m in messages do
		heights[i] = height(m, w)
		total += heights[i]
		if i > 1 then
			total += if str(m.Who) == "accion" and str(messages[i - 1].Who) == "accion" then 4 else 10
		end
	end
	local most = math.max(0, total - area)
	local shift = math.min(math.max(0, (tonumber(state.Scroll) or 0) * kStep), most)
	local y = bottom + shift
	if state.Busy then
		y -= typing
		if y >= top and y + typing <= bottom then
			c:text("Diradi 1 está escribiendo…", x, y + 10, { size = Look.size.small, color = "faint" })
		end
	end
	local above = false
	for i = #messages, 1, -1 do
		local h = heights[i]
		local at = y - h
		if at >= top and y <= bottom then
			message(c, messages[i], x, at, w)
		elseif at < top then
			above = true
		end
		if i > 1 then
			y = at
				- (
					if str(messages[i].Who) == "accion" and str(messages[i - 1].Who) == "accion"
						then 4
						else 10
				)
		end
	end
	if shift > 0 then
		c:scrollHint(false, x + w, bottom - lh(Look.size.caption))
	end
	if above then
		c:scrollHint(true, x + w, top)
	end
end

return StudioAgent
