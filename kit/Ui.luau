-- The drawing pieces of the game's look and the helpers every screen of the kit shares: the
-- palette, layout colours and areas, placeholders, picture sizes and presses.
local React = require("@pkg/@jsdotlua/react")

local e = React.createElement
local skarn = game:GetService("Orvane")

local Ui = {}

Ui.palette = { white = 0xebebeb, yellow = 0xfadc5a, grey = 0x969696, red = 0xe65046 }
Ui.active = 0xfadc5a
Ui.border = 0x787896
-- The shade over the world: black at 190 of 255.
Ui.shade = 1 - 190 / 255
Ui.font = Enum.Font.GothamBold

-- Texts are drawn this much wider than any line, so that their box never cuts them.
local kRoom = 2000

function Ui.rgb(n: number): Color3
	n = math.floor(n) % 0x1000000
	return Color3.fromRGB(n // 65536, (n // 256) % 256, n % 256)
end

-- A layout colour as 0xRRGGBB: a palette name, "#rrggbb" or a number; anything else is the
-- fallback, white when none is given.
function Ui.hex(c: any, fallback: number?): number
	if type(c) == "number" then
		return math.floor(c) % 0x1000000
	end
	if type(c) == "string" then
		local named = Ui.palette[c]
		if named then
			return named
		end
		if #c == 7 and string.match(c, "^#%x%x%x%x%x%x$") then
			return tonumber(string.sub(c, 2), 16) :: number
		end
	end
	return fallback or Ui.palette.white
end

function Ui.color(c: any, fallback: number?): Color3
	return Ui.rgb(Ui.hex(c, fallback))
end

-- Whole division rounded towards zero; 0 for a divisor of 0.
function Ui.idiv(a: number, b: number): number
	if b == 0 then
		return 0
	end
	local q = a / b
	return if q >= 0 then math.floor(q) else math.ceil(q)
end

-- The text with every {name} replaced by the field of that name, nothing when it is missing.
function Ui.fill(text: string?, fields: { [string]: string }?): string
	if not text or text == "" then
		return ""
	end
	return (string.gsub(text, "{([^}]*)}", function(name)
		return (fields and fields[name]) or ""
	end))
end

-- A layout area {left, top, right, bottom} with its corners ordered, as left, top, width, height.
function Ui.rect(area: { number }?): (number, number, number, number)
	if type(area) ~= "table" then
		return 0, 0, 0, 0
	end
	local l, t, r, b = area[1] or 0, area[2] or 0, area[3] or 0, area[4] or 0
	if r < l then
		l, r = r, l
	end
	if b < t then
		t, b = b, t
	end
	return l, t, r - l, b - t
end

function Ui.sized(area: { number }?): boolean
	local _, _, w, h = Ui.rect(area)
	return w > 0 and h > 0
end

-- The size of a base picture, asked once per path; a path without a size is remembered too.
local sizes: { [string]: Vector2 | false } = {}
function Ui.imageSize(path: string): Vector2?
	local known = sizes[path]
	if known == nil then
		known = skarn:GetImageSize(path) or false
		sizes[path] = known
	end
	return known or nil
end

function Ui.press(action: string)
	skarn:Press(action)
end

local function xalign(align: string?)
	if align == "center" then
		return Enum.TextXAlignment.Center, -kRoom / 2
	elseif align == "right" then
		return Enum.TextXAlignment.Right, -kRoom
	end
	return Enum.TextXAlignment.Left, 0
end

local function label(p, x: number, y: number, color: Color3, order: number?)
	local alignment, shift = xalign(p.align)
	local size = p.size or 11
	return e("TextLabel", {
		Position = UDim2.fromOffset(x + shift, y),
		Size = UDim2.fromOffset(kRoom, math.ceil(size * 1.3)),
		BackgroundTransparency = 1,
		Text = p.text,
		TextSize = size,
		TextColor3 = color,
		TextXAlignment = alignment,
		TextYAlignment = Enum.TextYAlignment.Top,
		Font = p.font or Ui.font,
		ZIndex = order,
	})
end

-- One line of text whose x is its left edge, centre or right edge as align says and whose y is
-- its top; bold with a one-pixel shadow unless plain is set.
function Ui.Text(p)
	if not p.text or p.text == "" then
		return nil
	end
	local color = if typeof(p.color) == "Color3" then p.color else Ui.color(p.color)
	if p.plain then
		return label(p, p.x, p.y, color, p.order)
	end
	-- The shadow and the letters share a holder, so that the letters always lie on top.
	return e("Frame", {
		Size = UDim2.fromOffset(0, 0),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, {
		shadow = label(p, p.x + 1, p.y + 1, Color3.new(0, 0, 0), 1),
		text = label(p, p.x, p.y, color, 2),
	})
end

-- A picture of the base at its own size, or cut to width and height; nothing without a size.
function Ui.Picture(p)
	if not p.path or p.path == "" then
		return nil
	end
	local size = Ui.imageSize(p.path)
	if not size then
		return nil
	end
	local w, h = p.width or size.X, p.height or size.Y
	local cut = p.width ~= nil or p.height ~= nil
	return e("ImageLabel", {
		Position = UDim2.fromOffset(p.x or 0, p.y or 0),
		Size = UDim2.fromOffset(w, h),
		BackgroundTransparency = 1,
		Image = "skarn://ui/" .. p.path,
		ImageRectSize = if cut then Vector2.new(w, h) else nil,
		ZIndex = p.order,
	})
end

-- The first picture of a game graphic, 32 by 32.
function Ui.Icon(p)
	if not p.graphic or p.graphic <= 0 then
		return nil
	end
	return e("ImageLabel", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(32, 32),
		BackgroundTransparency = 1,
		Image = "skarn://icon/" .. tostring(p.graphic),
		ZIndex = p.order,
	})
end

-- A whole game picture ("grh/N", "fx/N", "char/BODY/HEAD") fitted in its box.
function Ui.Preview(p)
	if not p.image or p.image == "" then
		return nil
	end
	return e("ImageLabel", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(p.width or 32, p.height or 32),
		BackgroundTransparency = 1,
		Image = "skarn://" .. p.image,
		ScaleType = Enum.ScaleType.Fit,
		ZIndex = p.order,
	})
end

function Ui.Box(p)
	return e("Frame", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(p.width, p.height),
		BackgroundColor3 = if typeof(p.color) == "Color3" then p.color else Ui.rgb(p.color or 0),
		BackgroundTransparency = p.alpha or 0,
		BorderSizePixel = 0,
		ZIndex = p.order,
	})
end

-- A rectangle's edge only.
function Ui.Outline(p)
	return e("Frame", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(p.width, p.height),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, {
		Edge = e("UIStroke", {
			Color = Ui.rgb(p.color or Ui.active),
			Thickness = p.thickness or 1,
			ApplyStrokeMode = Enum.ApplyStrokeMode.Border,
		}),
	})
end

-- A place to click: presses its action on release, its wheel text with -1 forwards and 1
-- backwards; draw (hover, down) gives what shows over it.
function Ui.Spot(p)
	local hover, setHover = React.useState(false)
	local down, setDown = React.useState(false)
	local events = {
		[React.Event.MouseEnter] = function()
			setHover(true)
		end,
		[React.Event.MouseLeave] = function()
			setHover(false)
			setDown(false)
		end,
		[React.Event.MouseButton1Down] = function()
			setDown(true)
			if p.onDown then
				Ui.press(p.onDown)
			end
		end,
		[React.Event.MouseButton1Up] = function()
			setDown(false)
		end,
	}
	local props = {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		Text = "",
		AutoButtonColor = false,
		ZIndex = 2,
		[React.Event.Activated] = if p.press
			then function()
				Ui.press(p.press)
			end
			else nil,
		[React.Event.MouseWheelForward] = if p.wheel
			then function()
				Ui.press(p.wheel .. ":-1")
			end
			else nil,
		[React.Event.MouseWheelBackward] = if p.wheel
			then function()
				Ui.press(p.wheel .. ":1")
			end
			else nil,
	}
	if p.hover or p.down or p.draw or p.onDown then
		for k, v in events do
			props[k] = v
		end
	end
	local over = if p.draw then p.draw(hover, down) else nil
	-- What shows lies under the button, so that its boxes never take the click.
	return e("Frame", {
		Position = UDim2.fromOffset(p.x, p.y),
		Size = UDim2.fromOffset(p.width, p.height),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, {
		Look = if over
			then e("Frame", {
				Size = UDim2.fromScale(1, 1),
				BackgroundTransparency = 1,
				BorderSizePixel = 0,
				ZIndex = 1,
			}, over)
			else nil,
		Button = e("TextButton", props),
	})
end

-- The box of what the player types: shaded, edged in the active colour, the text inside.
function Ui.ChatBox(p)
	local x, y, w, h = Ui.rect(p.rect)
	return e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(w, h),
		BackgroundColor3 = Color3.new(0, 0, 0),
		BackgroundTransparency = Ui.shade,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, {
		Edge = e("UIStroke", { Color = Ui.rgb(Ui.active), Thickness = 1 }),
		Line = e(Ui.Text, { text = p.text, x = 6, y = 4, size = 13 }),
	})
end

-- A layer that fills the screen and draws its children at one drawing order.
function Ui.Layer(p)
	return e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, p.children)
end

return Ui
