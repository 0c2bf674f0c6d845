-- The open windows of the game, as the client lists them each frame: each drawn on a canvas of
-- its own, in list order, over a click catcher that holds the game while it is open. The client
-- does what every press asks; the windows only show its records.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")
local Win = require("./Win")

local e = React.createElement
local Parts = require("./WindowParts")
local list, num, str, centred, area, control, layoutLabel, pictures, fieldBox, gridSlot =
	Parts.list,
	Parts.num,
	Parts.str,
	Parts.centred,
	Parts.area,
	Parts.control,
	Parts.layoutLabel,
	Parts.pictures,
	Parts.fieldBox,
	Parts.gridSlot

local kinds = {}
for _, more in { require("./OptionsWindows"), require("./FormWindows") } do
	for kind, draw in more do
		kinds[kind] = draw
	end
end

kinds.shop = function(c, w)
	local width, height = 420, 330
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, str(w.title))
	local lx, ly, lw = cx + 8, cy + 8, 260
	c:sunken(lx, ly, lw, 16 * 15 + 4)
	c:spot(lx, ly, lw, 16 * 15 + 4, nil, "shop:scroll")
	for i, line in list(w.lines) do
		local ry = ly + 2 + (i - 1) * 15
		if line.chosen then
			c:fill(lx + 2, ry, lw - 4, 15, Win.selection)
		end
		local color = if line.chosen then Win.onBlack else Win.text
		c:text(str(line.name), lx + 4, ry, { height = 15, color = color })
		c:text(str(line.amount), lx + 170, ry, { height = 15, color = color, align = "right" })
		c:text(str(line.price), lx + lw - 4, ry, { height = 15, color = color, align = "right" })
		c:spot(lx + 2, ry, lw - 4, 15, "shop:line:" .. (i - 1), "shop:scroll")
	end
	local rx = lx + lw + 10
	local chosen = w.chosen
	c:sunken(rx + 34, ly, 40, 40)
	if type(chosen) == "table" then
		c:icon(num(chosen.graphic), rx + 38, ly + 4)
		c:text(str(chosen.name), rx, ly + 46, { width = 108, align = "center" })
	end
	c:text("Cantidad", rx, ly + 70)
	c:edit(rx, ly + 86, 108, 20, str(w.amount))
	c:button(rx, ly + 116, 108, 24, str(w.take), "shop:take")
	c:button(rx, ly + 146, 108, 24, str(w.give), "shop:give")
	c:button(rx, cy + height - 60, 108, 24, "Cerrar", "shop:close")
end

kinds.trade = function(c, w)
	local layout = Store.layout or {}
	local section = if w.bank then layout.Bank else layout.Shop
	if type(section) ~= "table" then
		return
	end
	local values = if type(w.values) == "table" then w.values else {}
	pictures(c, section.Images)
	for _, l in list(section.Labels) do
		if not string.find(str(l.Text), "{price}", 1, true) or values.price ~= nil then
			layoutLabel(c, l, values)
		end
	end
	for _, g in
		{
			{ section.Goods, w.goods, "shop:goods:", "shop:scroll" },
			{ section.Mine, w.mine, "shop:mine:" },
		}
	do
		local grid, slots, press, wheel = g[1], g[2], g[3], g[4]
		if type(grid) == "table" then
			for _, slot in list(slots) do
				if type(slot) == "table" then
					gridSlot(c, grid, num(slot.index), slot, section)
				end
			end
			local side, cols = num(grid.Slot), math.max(num(grid.Columns), 1)
			for i = 0, cols * num(grid.Rows) - 1 do
				c:spot(
					num(grid.X) + side * (i % cols),
					num(grid.Y) + side * (i // cols),
					side,
					side,
					press .. i,
					wheel
				)
			end
		end
	end
	if type(section.Amount) == "table" and Ui.sized(section.Amount.Area) then
		fieldBox(c, section.Amount, str(w.amount))
	end
	control(c, section.Take, "shop:take")
	control(c, section.Give, "shop:give")
	control(c, section.Close, "shop:close")
end

kinds.sign = function(c, w)
	local lines = list(w.lines)
	local width, height = 400, 80 + 15 * #lines
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, "Cartel")
	for i, line in lines do
		c:text(str(line), cx + 10, cy + 8 + (i - 1) * 15)
	end
	c:button(x + Ui.idiv(width - 100, 2), y + height - 34, 100, 24, "Cerrar", "sign:close")
end

kinds.skills = function(c, w)
	local rows = list(w.rows)
	local perColumn = 15
	local columns = if #rows > perColumn then 2 else 1
	local shown = math.min(#rows, perColumn)
	local columnWidth = 250
	local width, height = 20 + columnWidth * columns, 90 + 18 * shown
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, str(w.title))
	for i, row in rows do
		local col, line = (i - 1) // perColumn, (i - 1) % perColumn
		local rx, ry = cx + 8 + col * columnWidth, cy + 8 + line * 18
		c:text(str(row.name), rx, ry, { height = 16 })
		c:button(rx + 160, ry, 18, 16, "−", "skills:" .. (i - 1) .. ":-1")
		c:text(str(row.value), rx + 180, ry, { width = 30, height = 16, align = "center" })
		c:button(rx + 212, ry, 18, 16, "+", "skills:" .. (i - 1) .. ":1")
	end
	local by = y + height - 34
	c:button(x + width - 228, by, 100, 24, "Aceptar", "skills:ok")
	c:button(x + width - 118, by, 100, 24, "Cerrar", "skills:close")
end

kinds.skillsBase = function(c, w)
	local section = (Store.layout or {}).Skills
	if type(section) ~= "table" then
		return
	end
	pictures(c, section.Images)
	for _, l in list(section.Labels) do
		layoutLabel(c, l)
	end
	pictures(c, w.buttons)
	local places = list(section.Places)
	for i, row in list(w.rows) do
		local place = places[i]
		if type(place) == "table" then
			local name, value = place.Name, place.Value
			if type(name) == "table" and (num(name.X) ~= 0 or num(name.Y) ~= 0) then
				c:label({
					text = str(row.name),
					x = num(name.X),
					y = num(name.Y),
					size = 11,
					color = section.Color,
				})
			end
			if type(value) == "table" then
				c:label({
					text = str(row.value),
					x = num(value.X),
					y = num(value.Y),
					size = 11,
					color = section.Color,
				})
			end
			for _, step in { { place.Minus, "-1" }, { place.Plus, "1" } } do
				if Ui.sized(step[1]) then
					local sx, sy, sw, sh = area(step[1])
					c:spot(sx, sy, sw, sh, "skills:" .. (i - 1) .. ":" .. step[2])
				end
			end
		end
	end
	local free = section.Free
	if type(free) == "table" then
		c:label({ text = str(w.free), x = num(free.X), y = num(free.Y), size = 11, color = section.Color })
	end
	local answers = list(section.Answers)
	for _, a in list(w.answers) do
		local place = answers[num(a.index) + 1]
		if type(place) == "table" then
			if str(a.picture) ~= "" then
				c:picture(a.picture, num(place.X), num(place.Y))
			else
				c:label({
					text = str(a.text),
					x = num(place.X),
					y = num(place.Y),
					size = if num(place.Size) > 0 then place.Size else 11,
					color = place.Color,
					align = place.Align,
				})
			end
		end
	end
	control(c, section.Accept, "skills:ok")
	control(c, section.Close, "skills:close")
end

kinds.creatures = function(c, w)
	local names = list(w.names)
	local width, height = 320, 80 + 28 * #names
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, "Entrenar")
	c:text("¿Con qué criatura querés entrenar?", cx + 10, cy + 8)
	for i, name in names do
		c:button(cx + 20, cy + 30 + (i - 1) * 28, width - 46, 24, str(name), "creature:" .. (i - 1))
	end
end

kinds.amount = function(c, w)
	local width, height = 300, 120
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, "Cantidad")
	c:text(str(w.title), cx + 10, cy + 8)
	c:edit(cx + 10, cy + 28, width - 26, 20, str(w.amount))
	c:button(cx + 40, cy + 60, 100, 24, "Aceptar", "prompt:ok")
	c:button(cx + 150, cy + 60, 100, 24, "Cancelar", "prompt:cancel")
end

kinds.amountBase = function(c, w)
	local form = if type(w.form) == "table" then w.form else {}
	pictures(c, form.Images)
	local name = form.Name
	if type(name) == "table" then
		layoutLabel(c, {
			Text = str(w.name),
			X = name.X,
			Y = name.Y,
			Size = name.Size,
			Color = name.Color,
			Align = name.Align,
		})
	end
	if type(form.Amount) == "table" then
		fieldBox(c, form.Amount, str(w.amount))
	end
	control(c, form.OK, "prompt:ok")
	control(c, form.All, "prompt:all")
	control(c, form.Close, "prompt:cancel")
end

kinds.tip = function(c, w)
	local lines = list(w.lines)
	local width, height = 420, 84 + 15 * #lines
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, "Consejo")
	for i, line in lines do
		c:text(str(line), cx + 10, cy + 8 + (i - 1) * 15)
	end
	local by = y + height - 34
	c:button(x + width - 250, by, 110, 24, "Aceptar", "tip:ok")
	c:button(x + width - 130, by, 110, 24, "No mostrar más", "tip:never")
end

local kOutside = { creatures = "creature:close", sign = "sign:close" }

local function Window(p)
	local w = p.window
	local draw = kinds[w.kind]
	if not draw then
		return nil
	end
	local c = Win.canvas()
	c:catch(kOutside[w.kind])
	draw(c, w)
	return c:element(p.order)
end

local function Windows()
	local open = Store.decode(Store.use("window"))
	if type(open) ~= "table" then
		return nil
	end
	local children = {}
	for i, w in open do
		if type(w) == "table" and type(w.kind) == "string" then
			children[w.kind .. i] = e(Window, { window = w, order = i })
		end
	end
	return e(React.Fragment, nil, children)
end

return Windows
