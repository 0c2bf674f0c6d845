-- The open windows of the game, as the client lists them each frame: each drawn on a canvas of
-- its own, in list order, over a click catcher that holds the game while it is open. The client
-- does what every press asks; the windows only show its records.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")
local Win = require("./Win")

local e = React.createElement

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function num(v, fallback: number?): number
	return if type(v) == "number" then v else (fallback or 0)
end

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function screenSize(): (number, number)
	local s = Store.layout and Store.layout.Screen
	return num(s and s.Width, 800), num(s and s.Height, 600)
end

local function centred(w: number, h: number): (number, number)
	local sw, sh = screenSize()
	return Ui.idiv(sw - w, 2), Ui.idiv(sh - h, 2)
end

local function area(r): (number, number, number, number)
	return Ui.rect(if type(r) == "table" then r else nil)
end

-- A layout control: a plain button with its label, or its picture with hover and down ones.
local function control(c, ctl, press: string?)
	if type(ctl) ~= "table" or not Ui.sized(ctl.Area) then
		return
	end
	local x, y, w, h = area(ctl.Area)
	if str(ctl.Label) ~= "" then
		c:button(x, y, w, h, (string.gsub(ctl.Label, "&", "")), press)
		return
	end
	if str(ctl.Picture) ~= "" then
		c:picture(ctl.Picture, x, y)
	end
	local hover, down = str(ctl.Hover), str(ctl.Down)
	c:put(e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = press,
		order = c:next(),
		draw = if hover ~= "" or down ~= ""
			then function(isHover, isDown)
				local path = if isDown and down ~= "" then down elseif isHover then hover else ""
				if path == "" then
					return nil
				end
				return { pic = e(Ui.Picture, { path = path, x = 0, y = 0 }) }
			end
			else nil,
	}))
end

local function layoutLabel(c, l, values)
	if type(l) ~= "table" then
		return
	end
	c:label({
		text = Ui.fill(str(l.Text), values),
		x = num(l.X),
		y = num(l.Y),
		size = if num(l.Size) > 0 then l.Size else 11,
		color = l.Color,
		align = l.Align,
	})
end

local function pictures(c, pics)
	for _, pic in list(pics) do
		if type(pic) == "table" then
			c:picture(str(pic.Path), num(pic.X), num(pic.Y))
		end
	end
end

-- A text of a server form: plain letters in the record's colour.
local function formText(c, t)
	if type(t) ~= "table" then
		return
	end
	c:text(str(t.text), num(t.x), num(t.y), {
		size = if num(t.size) > 0 then t.size else 11,
		color = num(t.color, 0xffffff),
		align = t.align,
		bold = t.bold == true,
	})
end

-- A field box of a layout (Area, Bare, Size, Color, Windows, Align and the form's extras).
local function fieldBox(c, box, shown: string, press: string?)
	local x, y, w, h = area(box.Area)
	if box.Windows or str(box.Back) ~= "" then
		c:sunken(x, y, w, h, if str(box.Back) ~= "" then Ui.hex(box.Back) else Win.light)
	elseif not box.Bare then
		c:fill(x, y, w, h, 0, Ui.shade)
	end
	local plain = box.Windows or str(box.Back) ~= ""
	c:text(shown, x + 3, y, {
		width = w - 6,
		height = h,
		size = if num(box.Size) > 0 then box.Size else 13,
		color = if plain then Ui.hex(box.Color, Win.text) else Ui.hex(box.Color),
		align = if box.Align == "center" then "center" else "left",
		bold = box.Bold == true,
	})
	if press then
		c:spot(x, y, w, h, press)
	end
end

-- A slot of a trade grid: its icon, amount and worn mark, and the chosen one marked.
local function gridSlot(c, grid, index: number, slot, section)
	local side = num(grid.Slot)
	local cols = math.max(num(grid.Columns), 1)
	local x = num(grid.X) + side * (index % cols)
	local y = num(grid.Y) + side * (index // cols)
	if num(slot.graphic) > 0 then
		c:icon(slot.graphic, x + Ui.idiv(side - 32, 2), y + Ui.idiv(side - 32, 2))
		if num(slot.amount) > 0 then
			c:label({ text = tostring(slot.amount), x = x + 1, y = y, size = 11 })
		end
	end
	if slot.equipped then
		local mark = section.Equipped
		if type(mark) == "table" then
			c:label({
				text = str(mark.Text),
				x = x + num(mark.X),
				y = y + num(mark.Y),
				size = if num(mark.Size) > 0 then mark.Size else 13,
				color = mark.Color,
				align = mark.Align,
			})
		else
			c:label({ text = "+", x = x + 22, y = y + 17, size = 13, color = "yellow" })
		end
	end
	if slot.chosen then
		if num(section.Selection) > 0 then
			c:view("skarn://grh/" .. section.Selection, x, y, side, side)
		else
			c:put(e(Ui.Outline, { x = x, y = y, width = side, height = side, order = c:next() }))
		end
	end
end

local kinds = {}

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

kinds.options = function(c, w)
	local toggles, help = list(w.toggles), list(w.help)
	local width, height = 560, 100 + 26 * #toggles + 14 * #help
	local x, y = centred(width, height)
	local cx, cy = c:dialog(x, y, width, height, "Opciones y ayuda")
	for i, t in toggles do
		c:button(cx + 10, cy + 8 + (i - 1) * 26, 220, 22, str(t), "options:toggle:" .. (i - 1))
	end
	local hy = cy + 16 + 26 * #toggles
	for i, row in help do
		for j, column in list(row) do
			c:text(str(column), cx + 10 + (j - 1) * 270, hy + (i - 1) * 14)
		end
	end
	c:button(x + width - 118, y + height - 34, 100, 24, "Cerrar", "options:close")
end

-- The parts of a slider in its rectangle: the two arrows, the track and the 17-pixel thumb.
local function sliderParts(l, t, r, b, level: number)
	local side = b - t
	local trackLeft, trackRight = l + side, r - side
	if trackRight < trackLeft then
		trackLeft, trackRight = trackRight, trackLeft
	end
	local thumb = trackLeft + math.floor(level * (trackRight - trackLeft - 17) + 0.5)
	return side, trackLeft, trackRight, thumb
end

local dialogItems = {}

dialogItems.frame = function(c, it, l, t, w, h)
	c:sunken(l, t + 6, w, h - 6, Win.face)
	if str(it.Text) ~= "" then
		c:fill(l + 6, t, 8 + 6 * #it.Text, 13, Win.face)
		c:text(it.Text, l + 9, t)
	end
end

dialogItems.check = function(c, it, l, t, w, h, press)
	local ticked = it.ticked == true
	local picture = if ticked then str(it.On) else str(it.Off)
	if picture ~= "" then
		c:picture(picture, l, t)
	else
		c:check(l, t + Ui.idiv(h - 13, 2), 13, ticked)
		c:text(str(it.Text), l + 18, t, { height = h, color = Ui.hex(it.Color, Win.text) })
	end
	if press then
		c:spot(l, t, w, h, press)
	end
end

dialogItems.button = function(c, it, l, t, w, h, press)
	if str(it.Picture) ~= "" then
		control(
			c,
			{ Area = { l, t, l + w, t + h }, Picture = it.Picture, Hover = it.Hover, Down = it.Down },
			press
		)
	else
		c:button(l, t, w, h, str(it.Text), press, { disabled = press == nil })
	end
end

dialogItems.slider = function(c, it, l, t, w, h, press, index)
	local side, trackLeft, trackRight, thumb = sliderParts(l, t, l + w, t + h, num(it.level))
	c:button(
		l,
		t,
		side,
		h,
		"◄",
		if press then "options:slider:" .. index .. ":back" else nil,
		{ disabled = not press }
	)
	c:button(
		l + w - side,
		t,
		side,
		h,
		"►",
		if press then "options:slider:" .. index .. ":next" else nil,
		{ disabled = not press }
	)
	c:view("skarn://view/dither", trackLeft, t, trackRight - trackLeft, h)
	if press then
		c:spot(trackLeft, t, thumb - trackLeft, h, "options:slider:" .. index .. ":less")
		c:spot(thumb + 17, t, trackRight - thumb - 17, h, "options:slider:" .. index .. ":more")
	end
	c:raised(thumb, t, 17, h)
	if press then
		c:spot(thumb, t, 17, h, nil, nil, "options:slider:" .. index .. ":thumb")
	end
end

dialogItems.label = function(c, it, l, t, w, h)
	c:text(str(it.Text), l, t, {
		width = w,
		height = h,
		size = if num(it.Size) > 0 then it.Size else nil,
		color = Ui.hex(it.Color, Win.text),
		align = it.Align,
	})
end

dialogItems.list = function(c, it, l, t, w, h)
	c:sunken(l, t, w, h)
	for i, entry in list(it.Items) do
		local ry = t + 2 + (i - 1) * 15
		if ry + 15 > t + h then
			break
		end
		local chosen = i - 1 == num(it.Selected)
		if chosen then
			c:fill(l + 2, ry, w - 4, 15, Win.selection)
		end
		c:text(str(entry), l + 4, ry, { height = 15, color = if chosen then Win.onBlack else Win.text })
	end
end

dialogItems.combo = function(c, it, l, t, w, h)
	c:combo(l, t, w, math.min(h, 21), str(list(it.Items)[num(it.Selected) + 1]))
end

dialogItems.box = function(c, it, l, t, w, h)
	c:sunken(l, t, w, h)
	c:text(str(it.Text), l + 3, t, { height = math.min(h, 21), width = w - 6 })
end

dialogItems.radio = function(c, it, l, t, w, h)
	local entries = list(it.Items)
	if #entries == 0 then
		c:view(if it.ticked then "skarn://view/radio-on" else "skarn://view/radio", l, t, 12, 12)
		c:text(str(it.Text), l + 16, t - 1, { color = Ui.hex(it.Color, Win.text) })
		return
	end
	for i, entry in entries do
		local ry = t + (i - 1) * 16
		local on = i - 1 == num(it.Selected)
		c:view(if on then "skarn://view/radio-on" else "skarn://view/radio", l, ry, 12, 12)
		c:text(str(entry), l + 16, ry - 1, { color = Ui.hex(it.Color, Win.text) })
	end
end

dialogItems.percent = function(c, it, l, t, w, h)
	c:text(
		str(it.percent),
		l,
		t,
		{ width = w, height = h, color = Ui.hex(it.Color, Win.text), align = it.Align }
	)
end

kinds.optionsBase = function(c, w)
	local fl, ft, fw, fh = area(w.form)
	if w.pictured and str(w.background) ~= "" then
		local origin = list(w.origin)
		c:picture(w.background, num(origin[1]), num(origin[2]))
	else
		c:raised(fl, ft, fw, fh)
	end
	for i, it in list(w.items) do
		if type(it) ~= "table" then
			continue
		end
		local draw = dialogItems[str(it.Kind)]
		if draw then
			local l, t, iw, ih = area(it.rect)
			local press = if it.on and it.Kind ~= "slider" then "options:item:" .. (i - 1) else nil
			draw(c, it, l, t, iw, ih, if it.Kind == "slider" and it.on then true else press, i - 1)
		end
	end
end

kinds.sheet = function(c, w)
	pictures(c, w.images)
	for _, l in list(w.labels) do
		layoutLabel(c, l)
	end
	for _, b in list(w.boxes) do
		local x, y, bw, bh = area(b.Area)
		if b.Combo then
			c:combo(x, y, bw, math.min(bh, 21), str(b.Text))
		else
			c:sunken(x, y, bw, bh)
			c:text(str(b.Text), x + 3, y, { width = bw - 6, height = math.min(bh, 21) })
		end
	end
	for _, a in list(w.answers) do
		if str(a.picture) ~= "" then
			c:picture(a.picture, num(a.X), num(a.Y))
		else
			c:label({
				text = str(a.text),
				x = num(a.X),
				y = num(a.Y),
				size = if num(a.Size) > 0 then a.Size else 11,
				color = a.Color,
				align = a.Align,
			})
		end
	end
	local open = nil
	for i, f in list(w.fields) do
		local index = i - 1
		if f.kind == "combo" then
			local x, y, bw, bh = area(f.box)
			c:combo(x, y, bw, bh, str(f.shown), "sheet:combo:" .. index)
			if f.open then
				open = {
					x = x,
					y = y + bh,
					w = bw,
					listed = list(f.listed),
					field = index,
					index = num(f.index),
				}
			end
		elseif f.kind == "lines" then
			local field = if type(f.field) == "table" then f.field else {}
			local x, y, bw, bh = area(field.Area)
			c:sunken(x, y, bw, bh)
			local size = if num(f.size) > 0 then f.size else 11
			local step = math.max(math.floor(size * 1.3 + 0.5), 1)
			for j, line in list(f.lines) do
				c:text(str(line), x + 4, y + 2 + (j - 1) * step, { size = size })
			end
			c:spot(x, y, bw, bh, "sheet:field:" .. index)
		else
			fieldBox(
				c,
				if type(f.field) == "table" then f.field else {},
				str(f.shown),
				"sheet:field:" .. index
			)
		end
	end
	for i, b in list(w.buttons) do
		control(c, b, "sheet:button:" .. (i - 1))
	end
	control(c, w.close, "sheet:close")
	if open then
		c:list(
			open.x,
			open.y,
			open.w,
			open.listed,
			"sheet:choose:" .. open.field .. ":",
			"sheet:combo:close",
			open.index
		)
	end
end

kinds.dialog = function(c, w)
	c:dialog(40, 40, 570, 556, str(w.title))
	for i, line in list(w.text) do
		c:text(str(line), 50, 92 + (i - 1) * 15)
	end
	local ll, lt, lw, lh = area(w.list)
	if lw > 0 and lh > 0 then
		c:sunken(ll - 2, lt - 2, lw + 4, lh + 4)
		c:spot(ll, lt, lw, lh, nil, "dialog:scroll")
	end
	for _, row in list(w.rows) do
		local x, y, rw, rh = area(row.rect)
		if row.chosen then
			c:fill(x, y, rw, rh, Win.selection)
		end
		c:text(
			str(row.text),
			x + 3,
			y,
			{ height = rh, width = rw - 6, color = if row.chosen then Win.onBlack else Win.text }
		)
		c:spot(x, y, rw, rh, "dialog:row:" .. num(row.index), "dialog:scroll")
	end
	if num(w.icon) > 0 then
		c:sunken(540, 92, 40, 40)
		c:icon(w.icon, 544, 96)
	end
	for i, f in list(w.fields) do
		local x, y, fw, fh = area(f.rect)
		c:text(str(f.label), 50, y, { height = fh, width = x - 56 })
		c:edit(x, y, fw, fh, str(f.shown), "dialog:field:" .. (i - 1))
	end
	for _, b in list(w.buttons) do
		local x, y, bw, bh = area(b.rect)
		c:button(x, y, bw, bh, str(b.label), str(b.press))
	end
end

local function formButton(c, b)
	if type(b) ~= "table" then
		return
	end
	local ctl = if type(b.control) == "table" then b.control else {}
	local x, y, bw, bh = area(ctl.Area)
	if b.kind == "windows" then
		if bw > 0 and bh > 0 then
			c:button(
				x,
				y,
				bw,
				bh,
				str(b.label),
				str(b.press),
				{ bold = b.bold == true, size = if num(b.size) > 0 then b.size else nil }
			)
		end
	elseif b.kind == "painted" then
		c:spot(x, y, bw, bh, str(b.press))
	else
		control(
			c,
			{ Area = ctl.Area, Picture = ctl.Picture, Hover = ctl.Hover, Down = ctl.Down },
			str(b.press)
		)
	end
end

kinds.form = function(c, w)
	local frame = w.frame
	if type(frame) == "table" then
		local x, y, fw, fh = area(frame.client)
		local bar = num(frame.bar, 18)
		c:dialog(x - 3, y - 3 - bar, fw + 6, fh + 6 + bar, str(frame.caption), bar)
	end
	pictures(c, w.images)
	for _, l in list(w.labels) do
		layoutLabel(c, l)
	end
	for _, t in list(w.plain) do
		formText(c, t)
	end
	for _, b in list(w.boxes) do
		local x, y, bw, bh = area(b.Area)
		if b.Combo then
			c:combo(x, y, bw, math.min(bh, 21), str(b.Text))
		else
			c:sunken(x, y, bw, bh)
			c:text(str(b.Text), x + 3, y, { width = bw - 6, height = math.min(bh, 21) })
		end
	end
	for _, l in list(w.title) do
		layoutLabel(c, l)
	end
	local rows = w.list
	if type(rows) == "table" then
		local x, y, lw, lh = area(rows.rect)
		if rows.flat then
			c:fill(x, y, lw, lh, num(rows.back))
		else
			c:sunken(x - 2, y - 2, lw + 4, lh + 4, num(rows.back))
		end
		c:spot(x, y, lw, lh, nil, "dialog:scroll")
		for _, row in list(rows.rows) do
			local rx, ry, rw, rh = area(row.rect)
			if row.chosen then
				c:fill(rx, ry, rw, rh, num(rows.selected, Win.selection))
			end
			formText(c, row.text)
			c:spot(rx, ry, rw, rh, "dialog:row:" .. num(row.index), "dialog:scroll")
		end
	end
	for _, t in list(w.texts) do
		formText(c, t)
	end
	for i, f in list(w.fields) do
		local box = if type(f.box) == "table" then f.box else {}
		fieldBox(c, box, str(f.shown), "dialog:field:" .. (i - 1))
		formText(c, f.label)
		for _, step in { { box.Minus, "-1" }, { box.Plus, "1" } } do
			control(c, step[1], "dialog:step:" .. (i - 1) .. ":" .. step[2])
		end
	end
	for _, piece in list(w.chosen) do
		if type(piece.fill) == "table" then
			local x, y, pw, ph = area(piece.fill.rect)
			c:fill(x, y, pw, ph, num(piece.fill.color))
		elseif type(piece.icon) == "table" then
			c:icon(num(piece.icon.graphic), num(piece.icon.x), num(piece.icon.y))
		else
			formText(c, piece.text)
		end
	end
	for _, b in list(w.buttons) do
		formButton(c, b)
	end
	formButton(c, w.close)
	for _, d in list(w.dismiss) do
		if Ui.sized(d.Area) then
			local x, y, dw, dh = area(d.Area)
			c:spot(x, y, dw, dh, "dialog:close")
		end
	end
end

kinds.worldmap = function(c, w)
	local origin = list(w.origin)
	if str(w.background) ~= "" then
		c:picture(w.background, num(origin[1]), num(origin[2]))
	end
	local x, y, mw, mh = area(w.area)
	c:view("skarn://view/worldmap", x, y, mw, mh)
	c:view("skarn://view/worldmap-marks", x, y, mw, mh)
	c:spot(x, y, mw, mh, "worldmap:pick")
	for _, l in list(w.labels) do
		layoutLabel(c, l)
	end
	for _, b in list(w.buttons) do
		control(c, { Area = b.Area, Picture = b.Picture, Hover = b.Hover, Down = b.Down }, str(b.press))
	end
end

-- What a click outside the window presses, for the windows that answer one.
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
