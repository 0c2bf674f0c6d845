-- The windows a base's layout places piece by piece: sheets, the server's dialogs in the
-- classic look or as a form, and the world map.
local Ui = require("./Ui")
local Win = require("./Win")
local Parts = require("./WindowParts")
local list, num, str, area, control, layoutLabel, pictures, formText, fieldBox =
	Parts.list,
	Parts.num,
	Parts.str,
	Parts.area,
	Parts.control,
	Parts.layoutLabel,
	Parts.pictures,
	Parts.formText,
	Parts.fieldBox

local kinds = {}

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

return kinds
