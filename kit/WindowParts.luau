-- What the game windows share: tolerant readers of the client's records, the screen's size and
-- centre, and the layout's controls, labels, pictures, texts, field boxes and grid slots drawn
-- on a window's canvas.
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

return {
	list = list,
	num = num,
	str = str,
	screenSize = screenSize,
	centred = centred,
	area = area,
	control = control,
	layoutLabel = layoutLabel,
	pictures = pictures,
	formText = formText,
	fieldBox = fieldBox,
	gridSlot = gridSlot,
}
