-- The pieces of classic dialog forms (raised and sunken boxes, framed dialogs with a shaded
-- title bar, buttons, edit boxes, check boxes, drop-down lists, list boxes) and the canvas that
-- stacks them: every piece added gets the next drawing order, so later pieces lie above.
local React = require("@pkg/@jsdotlua/react")
local Ui = require("./Ui")

local e = React.createElement

local Win = {}

Win.face = 0xd4d0c8
Win.light = 0xffffff
Win.shadow = 0x808080
Win.dark = 0x404040
Win.text = 0x000000
Win.selection = 0x0a246a
Win.onBlack = 0xffffff
Win.size = 10
Win.font = Enum.Font.SourceSans
Win.bold = Enum.Font.SourceSansBold

local function box(x, y, w, h, color, order)
	return e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(math.max(w, 0), math.max(h, 0)),
		BackgroundColor3 = Ui.rgb(color),
		BorderSizePixel = 0,
		ZIndex = order,
	})
end

-- Edges of a box: the outer pair of colours top-left and bottom-right, then the inner pair.
local function edged(x, y, w, h, outerTL, outerBR, innerTL, innerBR, inside)
	return {
		a = box(x, y, w, h, outerBR),
		b = box(x, y, w - 1, h - 1, outerTL),
		c = box(x + 1, y + 1, w - 2, h - 2, innerBR),
		d = box(x + 1, y + 1, w - 3, h - 3, innerTL),
		f = if inside then box(x + 2, y + 2, w - 4, h - 4, inside) else nil,
	}
end

local function group(order, children)
	return e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = order,
	}, children)
end

function Win.raisedParts(x, y, w, h)
	return edged(x, y, w, h, Win.light, Win.dark, Win.face, Win.shadow, Win.face)
end

function Win.sunkenParts(x, y, w, h, inside)
	return edged(x, y, w, h, Win.shadow, Win.light, Win.dark, Win.face, inside or Win.light)
end

function Win.pressedParts(x, y, w, h)
	return edged(x, y, w, h, Win.dark, Win.light, Win.shadow, Win.face, Win.face)
end

local function words(p)
	local align = p.align
	local alignment = if align == "center"
		then Enum.TextXAlignment.Center
		elseif align == "right" then Enum.TextXAlignment.Right
		else Enum.TextXAlignment.Left
	local w = p.width or 2000
	local x = p.x
	if not p.width then
		x = if align == "center" then x - 1000 elseif align == "right" then x - 2000 else x
	end
	local size = p.size or Win.size
	return e("TextLabel", {
		Position = UDim2.fromOffset(x, p.y),
		Size = UDim2.fromOffset(w, p.height or math.ceil(size * 1.4)),
		BackgroundTransparency = 1,
		Text = p.text,
		TextSize = size,
		TextColor3 = Ui.rgb(p.color or Win.text),
		TextXAlignment = alignment,
		TextYAlignment = if p.height then Enum.TextYAlignment.Center else Enum.TextYAlignment.Top,
		Font = if p.bold then Win.bold else Win.font,
		ZIndex = p.order,
	})
end
Win.words = words

-- A push button in the classic look: raised, sunken while held, embossed when disabled.
function Win.Button(p)
	local down, setDown = React.useState(false)
	local x, y, w, h = p.x, p.y, p.width, p.height
	local parts = if down and not p.disabled
		then Win.pressedParts(0, 0, w, h)
		else Win.raisedParts(0, 0, w, h)
	local shift = if down and not p.disabled then 1 else 0
	local children = { parts = group(1, parts) }
	if p.disabled then
		children.emboss = words({
			text = p.label,
			x = 1,
			y = 1,
			width = w,
			height = h,
			align = "center",
			color = Win.light,
			order = 2,
		})
		children.label = words({
			text = p.label,
			x = 0,
			y = 0,
			width = w,
			height = h,
			align = "center",
			color = Win.shadow,
			order = 3,
		})
	else
		children.label = words({
			text = p.label,
			x = shift,
			y = shift,
			width = w,
			height = h,
			align = "center",
			bold = p.bold,
			size = p.size,
			order = 2,
		})
	end
	-- The look lies under the button, so that its boxes never take the click.
	local button = e("TextButton", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		Text = "",
		AutoButtonColor = false,
		ZIndex = 2,
		[React.Event.MouseButton1Down] = function()
			setDown(true)
		end,
		[React.Event.MouseButton1Up] = function()
			setDown(false)
		end,
		[React.Event.MouseLeave] = function()
			setDown(false)
		end,
		[React.Event.Activated] = function()
			if not p.disabled and p.press then
				Ui.press(p.press)
			end
		end,
	})
	return e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(w, h),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, { Look = group(1, children), Button = button })
end

local Canvas = {}
Canvas.__index = Canvas

function Win.canvas()
	return setmetatable({ items = {}, n = 0, top = {} }, Canvas)
end

function Canvas:next(): number
	self.n += 1
	return self.n
end

function Canvas:put(element)
	self.items["p" .. self.n] = element
end

function Canvas:fill(x, y, w, h, color, alpha)
	local order = self:next()
	self:put(e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(math.max(w, 0), math.max(h, 0)),
		BackgroundColor3 = Ui.rgb(color),
		BackgroundTransparency = alpha or 0,
		BorderSizePixel = 0,
		ZIndex = order,
	}))
end

function Canvas:raised(x, y, w, h)
	self:put(group(self:next(), Win.raisedParts(x, y, w, h)))
end

function Canvas:sunken(x, y, w, h, inside)
	self:put(group(self:next(), Win.sunkenParts(x, y, w, h, inside)))
end

function Canvas:pressed(x, y, w, h)
	self:put(group(self:next(), Win.pressedParts(x, y, w, h)))
end

-- A framed dialog: a raised border 3 pixels wide, a title bar shaded from dark to light blue
-- with the caption in bold white, and the face below it.
function Canvas:dialog(x, y, w, h, caption, bar)
	bar = bar or 18
	self:raised(x, y, w, h)
	local order = self:next()
	local strips = {}
	local inner = w - 6
	local kStrip = 4
	for i = 0, math.max(inner - 1, 0), kStrip do
		local t = if inner > 1 then i / (inner - 1) else 0
		local r = math.floor(10 + (166 - 10) * t + 0.5)
		local g = math.floor(36 + (202 - 36) * t + 0.5)
		local b = math.floor(106 + (240 - 106) * t + 0.5)
		strips["s" .. i] = box(x + 3 + i, y + 3, math.min(kStrip, inner - i), bar, r * 65536 + g * 256 + b)
	end
	self:put(group(order, strips))
	if caption and caption ~= "" then
		self:text(caption, x + 6, y + 3, { height = bar, color = Win.onBlack, bold = true })
		self:text(caption, x + 7, y + 3, { height = bar, color = Win.onBlack, bold = true })
	end
	return x + 3, y + 3 + bar, w - 6, h - 6 - bar
end

function Canvas:text(text, x, y, opts)
	if text == nil or text == "" then
		return
	end
	opts = opts or {}
	self:put(words({
		text = text,
		x = x,
		y = y,
		width = opts.width,
		height = opts.height,
		align = opts.align,
		size = opts.size,
		color = opts.color,
		bold = opts.bold,
		order = self:next(),
	}))
end

function Canvas:button(x, y, w, h, label, press, opts)
	opts = opts or {}
	self:put(e(Win.Button, {
		x = x,
		y = y,
		width = w,
		height = h,
		label = label,
		press = press,
		disabled = opts.disabled,
		bold = opts.bold,
		size = opts.size,
		order = self:next(),
	}))
end

-- An invisible place to click, with a wheel text.
function Canvas:spot(x, y, w, h, press, wheel, onDown)
	self:put(e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = press,
		wheel = wheel,
		onDown = onDown,
		order = self:next(),
	}))
end

-- A click catcher over the whole screen, so that the window holds the game.
function Canvas:catch(press)
	self:spot(-10000, -10000, 20000, 20000, press)
end

-- A sunken edit box with its text; a click presses its action.
function Canvas:edit(x, y, w, h, text, press, opts)
	opts = opts or {}
	if not opts.bare then
		self:sunken(x, y, w, h, opts.back or Win.light)
	end
	self:text(text, x + 3, y, {
		height = h,
		width = w - 6,
		align = opts.align,
		size = opts.size,
		color = opts.color,
		bold = opts.bold,
	})
	if press then
		self:spot(x, y, w, h, press)
	end
end

function Canvas:check(x, y, size, ticked)
	self:sunken(x, y, size, size)
	if ticked then
		self:text("×", x, y, { width = size, height = size, align = "center", size = size, bold = true })
	end
end

-- A closed drop-down list box: the chosen text and the arrow button.
function Canvas:combo(x, y, w, h, text, press)
	self:sunken(x, y, w, h)
	self:text(text, x + 3, y, { height = h, width = w - h - 6 })
	self:raised(x + w - h + 1, y + 2, h - 4, h - 4)
	self:text("▼", x + w - h + 1, y + 2, { width = h - 4, height = h - 4, align = "center", size = 8 })
	if press then
		self:spot(x, y, w, h, press)
	end
end

-- The open list of a drop-down box, drawn over everything else: items 15 pixels high under the
-- box, each pressing the choose text and its index; a click elsewhere presses the close text.
function Canvas:list(x, y, w, items, choose, close, chosen)
	table.insert(self.top, function()
		self:spot(-10000, -10000, 20000, 20000, close)
		local h = 15 * #items + 2
		self:fill(x, y, w, h, Win.dark)
		self:fill(x + 1, y + 1, w - 2, h - 2, Win.light)
		for i, item in items do
			local iy = y + 1 + 15 * (i - 1)
			if item.index == chosen then
				self:fill(x + 1, iy, w - 2, 15, Win.selection)
			end
			self:text(item.text, x + 3, iy, {
				height = 15,
				width = w - 6,
				color = if item.index == chosen then Win.onBlack else Win.text,
			})
			self:spot(x + 1, iy, w - 2, 15, choose .. tostring(item.index))
		end
	end)
end

function Canvas:picture(path, x, y)
	self:put(e(Ui.Picture, { path = path, x = x, y = y, order = self:next() }))
end

function Canvas:icon(graphic, x, y)
	self:put(e(Ui.Icon, { graphic = graphic, x = x, y = y, order = self:next() }))
end

-- A picture the client draws itself, or a game picture, in a box.
function Canvas:view(address, x, y, w, h)
	self:put(e("ImageLabel", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(w, h),
		BackgroundTransparency = 1,
		Image = address,
		ScaleType = Enum.ScaleType.Fit,
		ZIndex = self:next(),
	}))
end

-- A line of the game's look (bold with a shadow) on the canvas.
function Canvas:label(p)
	local order = self:next()
	local q = table.clone(p)
	q.order = nil
	self:put(group(order, { l = e(Ui.Text, q) }))
end

function Canvas:element(order: number?)
	for _, f in self.top do
		f()
	end
	self.top = {}
	return e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = order,
	}, self.items)
end

return Win
