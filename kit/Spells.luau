-- The list of spells: Lines lines from the first shown spell over a shaded or coloured back, the
-- chosen spell marked, empty slots in grey, and the panel's spell buttons.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement

local function Button(p)
	local b = p.button
	local h = if (b.Height or 0) > 0 then b.Height else 24
	return e(Ui.Spot, {
		x = b.X,
		y = b.Y,
		width = b.Width,
		height = h,
		press = "spell:" .. b.Action,
		order = p.order,
		draw = function(hover, down)
			local path = if down and b.Down ~= "" then b.Down elseif hover then b.Hover else nil
			if path and path ~= "" then
				return { pic = e(Ui.Picture, { path = path, x = 0, y = 0 }) }
			end
			return {
				back = e(
					Ui.Box,
					{ x = 0, y = 0, width = b.Width, height = h, color = 0, alpha = Ui.shade, order = 1 }
				),
				edge = e(
					Ui.Outline,
					{ x = 0, y = 0, width = b.Width, height = h, color = Ui.border, order = 2 }
				),
				label = e(Ui.Text, {
					text = b.Label,
					x = Ui.idiv(b.Width, 2),
					y = Ui.idiv(h - 11, 2),
					size = 11,
					align = "center",
					color = if hover then "yellow" else "white",
					order = 3,
				}),
			}
		end,
	})
end

local function Spells(p)
	local layout = p.layout or Store.layout
	local panel = layout and layout.Spells
	local names = Store.use("spells")
	local first = Store.use("firstSpell")
	local chosen = Store.use("spell")
	if not panel or (panel.Lines or 0) <= 0 or (panel.LineHeight or 0) <= 0 then
		return nil
	end
	local children = {}
	local ax, ay, aw, ah = Ui.rect(panel.Area)
	if aw > 0 and ah > 0 then
		local coloured = panel.Background and panel.Background ~= ""
		children.back = e(Ui.Box, {
			x = ax,
			y = ay,
			width = aw,
			height = ah,
			color = if coloured then Ui.hex(panel.Background) else 0,
			alpha = if coloured then 0 else Ui.shade,
			order = 1,
		})
	end
	for line = 0, panel.Lines - 1 do
		local slot = first + line
		local name = names[slot]
		local y = panel.Y + line * panel.LineHeight
		local marks = {}
		if slot == chosen then
			if panel.Selected and panel.Selected ~= "" then
				marks.mark = e(Ui.Box, {
					x = 0,
					y = 0,
					width = panel.Width,
					height = panel.LineHeight,
					color = Ui.hex(panel.Selected),
					order = 1,
				})
			else
				marks.mark = e(
					Ui.Outline,
					{ x = 0, y = 0, width = panel.Width, height = panel.LineHeight, color = Ui.active }
				)
			end
		end
		if name and name ~= "" then
			marks.text = e(Ui.Text, { text = name, x = 3, y = 1, size = 11, order = 2 })
		else
			marks.text =
				e(Ui.Text, { text = panel.Empty, x = 3, y = 1, size = 11, color = "grey", order = 2 })
		end
		children["l" .. line] = e(Ui.Spot, {
			x = panel.X,
			y = y,
			width = panel.Width,
			height = panel.LineHeight,
			press = "spell:" .. slot,
			wheel = "spells:scroll",
			order = 2,
			draw = function()
				return marks
			end,
		})
	end
	for i, b in panel.Buttons or {} do
		children["b" .. i] = e(Button, { button = b, order = 3 })
	end
	return e(React.Fragment, nil, children)
end

return Spells
