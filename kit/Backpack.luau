-- The inventory grid: Columns by Rows square slots, the chosen one marked, each filled slot with
-- its icon, amount and worn mark, and the name of the item under the mouse or else the chosen one.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement

local function Slot(p)
	local side = p.side
	local item = p.item
	local children = {}
	if item and item.item ~= 0 then
		children.icon = e(
			Ui.Icon,
			{ graphic = item.graphic, x = Ui.idiv(side - 32, 2), y = Ui.idiv(side - 32, 2), order = 1 }
		)
		children.amount = e(Ui.Text, { text = tostring(item.amount), x = 1, y = 0, size = 11, order = 2 })
		if item.equipped then
			local mark = p.equipped
			if mark then
				children.worn = e(Ui.Text, {
					text = mark.Text,
					x = mark.X,
					y = mark.Y,
					size = if (mark.Size or 0) > 0 then mark.Size else 13,
					color = mark.Color,
					align = mark.Align,
					order = 3,
				})
			else
				children.worn =
					e(Ui.Text, { text = "+", x = 22, y = 17, size = 13, color = "yellow", order = 3 })
			end
		end
	end
	if p.chosen then
		if (p.selection or 0) > 0 then
			children.chosen = e(
				Ui.Preview,
				{ image = "grh/" .. p.selection, x = 0, y = 0, width = side, height = side, order = 4 }
			)
		else
			children.chosen =
				e(Ui.Outline, { x = 0, y = 0, width = side, height = side, color = Ui.active, order = 4 })
		end
	end
	return e("TextButton", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(side, side),
		BackgroundTransparency = 1,
		Text = "",
		AutoButtonColor = false,
		[React.Event.Activated] = function()
			Ui.press("slot:" .. p.index)
		end,
		[React.Event.MouseEnter] = function()
			p.onHover(p.index)
		end,
		[React.Event.MouseLeave] = function()
			p.onHover(nil, p.index)
		end,
	}, children)
end

local function Backpack(p)
	local layout = p.layout or Store.layout
	local inv = layout and layout.Inventory
	local items = Store.use("inventory")
	local selected = Store.use("selected")
	local fields = Store.use("fields")
	local hover, setHover = React.useState(nil :: number?)
	local onHover = React.useCallback(function(index: number?, left: number?)
		setHover(function(now)
			if index == nil and now ~= left then
				return now
			end
			return index
		end)
	end, {})
	if not inv or (inv.Columns or 0) <= 0 or (inv.Slot or 0) <= 0 then
		return nil
	end
	local children = {}
	local side = inv.Slot
	for i = 0, inv.Columns * (inv.Rows or 0) - 1 do
		children["s" .. i] = e(Slot, {
			index = i,
			x = inv.X + side * (i % inv.Columns),
			y = inv.Y + side * (i // inv.Columns),
			side = side,
			item = items[i],
			chosen = i == selected,
			selection = inv.Selection,
			equipped = inv.Equipped,
			onHover = onHover,
		})
	end
	local named = (hover and items[hover]) or items[selected]
	local label = inv.ItemName
	if label and named and named.item ~= 0 then
		local values = table.clone(fields)
		values.item = named.name
		children.name = e(Ui.Text, {
			text = Ui.fill(label.Text, values),
			x = label.X,
			y = label.Y,
			size = if (label.Size or 0) > 0 then label.Size else 11,
			color = label.Color,
			align = label.Align,
		})
	end
	return e(React.Fragment, nil, children)
end

return Backpack
