-- The options windows: the classic one with its toggles and help, and a base's own dialog of
-- labels, frames, check boxes, sliders and the rest, placed by its layout.
local Ui = require("./Ui")
local Win = require("./Win")
local Parts = require("./WindowParts")
local list, num, str, centred, area, control =
	Parts.list, Parts.num, Parts.str, Parts.centred, Parts.area, Parts.control

local kinds = {}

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

return kinds
