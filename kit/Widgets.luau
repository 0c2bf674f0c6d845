-- The layout's widgets as the client describes them each frame: text widgets line by line, and
-- buttons that press their "ext:" text.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement

local function Button(p)
	local x, y, w, h = Ui.rect(p.rect)
	return e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = p.press,
		draw = function(hover, down)
			return {
				back = e(Ui.Box, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = 0,
					alpha = if down then 0.2 else Ui.shade,
					order = 1,
				}),
				edge = e(Ui.Outline, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = if hover then Ui.active else Ui.border,
					order = 2,
				}),
				label = e(Ui.Text, {
					text = p.label,
					x = Ui.idiv(w, 2),
					y = Ui.idiv(h - 11, 2),
					size = 11,
					align = "center",
					order = 3,
				}),
			}
		end,
	})
end

local function Widgets()
	local list = Store.decode(Store.use("widgets"))
	if type(list) ~= "table" then
		return nil
	end
	local children = {}
	for i, w in list do
		if type(w) ~= "table" then
			continue
		end
		if w.kind == "text" and type(w.lines) == "table" then
			local size = if type(w.size) == "number" and w.size > 0 then w.size else 11
			for j, line in w.lines do
				children["t" .. i .. "_" .. j] = e(Ui.Text, {
					text = tostring(line),
					x = w.x or 0,
					y = math.floor((w.y or 0) + (j - 1) * (size + 3)),
					size = size,
					color = w.color,
					align = w.align,
				})
			end
		elseif w.kind == "button" and type(w.rect) == "table" and type(w.press) == "string" then
			children["b" .. i] =
				e(Button, { rect = w.rect, label = tostring(w.label or ""), press = w.press })
		end
	end
	return e(React.Fragment, nil, children)
end

return Widgets
