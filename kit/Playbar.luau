-- The time bar of a recording along the foot of the map view: play and pause, the clock, the
-- track with its knob, and the speed. A press on the track starts a drag that follows the mouse
-- anywhere on the screen; letting go asks for one seek to the moment under the mouse. Until the
-- client answers, the knob stays where the state puts it.
local React = require("@pkg/@jsdotlua/react")
local Ui = require("./Ui")

local e = React.createElement
local UserInputService = game:GetService("UserInputService")

local kHeight = 34
local kButton = 24
local kClockWidth = 150
local kSpeedW, kSpeedH = 46, 24
local kTrackH = 8
local kKnob = 14
local kGrab = 8 -- units around the track that still start a drag
local kText = 0xebf0ff
local kHint = "Espacio: pausa   [ ]: velocidad   , .: 10 s   ← →: a quién"

local Playbar = {}

local function num(v): number
	return if type(v) == "number" then v else 0
end

-- "m:ss", or "h:mm:ss" from an hour on, from whole seconds.
function Playbar.clock(ms: number): string
	local s = math.floor(math.max(ms, 0) / 1000)
	if s >= 3600 then
		return string.format("%d:%02d:%02d", s // 3600, (s // 60) % 60, s % 60)
	end
	return string.format("%d:%02d", s // 60, s % 60)
end

-- The strip's parts for a view (x, y, width, height).
function Playbar.geometry(vx: number, vy: number, vw: number, vh: number)
	local top = vy + vh - kHeight
	local mid = top + kHeight / 2
	local g = { top = top, mid = mid, x = vx, width = vw }
	g.button = { x = vx + 8, y = math.floor(mid - kButton / 2) }
	g.clockX = g.button.x + kButton + 8
	g.speed = { x = vx + vw - 8 - kSpeedW, y = math.floor(mid - kSpeedH / 2) }
	g.left = g.clockX + kClockWidth + 8
	g.right = g.speed.x - 16
	g.trackY = math.floor(mid - kTrackH / 2)
	return g
end

-- The moment under a column of the track, rounded to the millisecond.
function Playbar.momentAt(g, column: number, total: number): number
	local width = g.right - g.left
	if width <= 0 then
		return 0
	end
	local c = math.clamp(column, g.left, g.right)
	return math.floor((c - g.left) / width * total + 0.5)
end

-- The knob's column for a position.
function Playbar.column(g, at: number, total: number): number
	if total <= 0 then
		return g.left
	end
	return g.left + math.floor((g.right - g.left) * math.clamp(at, 0, total) / total)
end

local function playButton(x, y, paused, order)
	local parts = {}
	if paused then
		local half = kButton / 2
		local first = math.floor(kButton / 4)
		for col = 0, half - 1 do
			local tall = math.floor(0.8 * kButton * (1 - col / half))
			if tall > 0 then
				parts["c" .. col] = e(Ui.Box, {
					x = first + col,
					y = math.floor((kButton - tall) / 2),
					width = 1,
					height = tall,
					color = kText,
				})
			end
		end
	else
		local w = math.floor(kButton / 3) - 2
		parts.a = e(Ui.Box, { x = 4, y = 4, width = w, height = kButton - 8, color = kText })
		parts.b = e(Ui.Box, { x = kButton - 4 - w, y = 4, width = w, height = kButton - 8, color = kText })
	end
	return e(Ui.Spot, {
		x = x,
		y = y,
		width = kButton,
		height = kButton,
		press = "watch:pause",
		order = order,
		draw = function()
			return parts
		end,
	})
end

function Playbar.Bar(p)
	local vx, vy, vw, vh = Ui.rect({
		num(p.view[1]),
		num(p.view[2]),
		num(p.view[1]) + num(p.view[3]),
		num(p.view[2]) + num(p.view[4]),
	})
	local g = Playbar.geometry(vx, vy, vw, vh)
	local total = num(p.playback.Total)
	local dragged, setDragged = React.useState(nil :: number?)
	local over, setOver = React.useState(false)
	local gRef = React.useRef(g)
	gRef.current = g
	local totalRef = React.useRef(total)
	totalRef.current = total

	React.useEffect(function()
		if dragged == nil then
			return nil
		end
		local moved = UserInputService.InputChanged:Connect(function(input)
			if input.UserInputType == Enum.UserInputType.MouseMovement then
				setDragged(Playbar.momentAt(gRef.current, input.Position.X, totalRef.current))
			end
		end)
		local ended = UserInputService.InputEnded:Connect(function(input)
			if input.UserInputType == Enum.UserInputType.MouseButton1 then
				local at = Playbar.momentAt(gRef.current, input.Position.X, totalRef.current)
				setDragged(nil)
				Ui.press("watch:seek:" .. string.format("%d", at))
			end
		end)
		return function()
			moved:Disconnect()
			ended:Disconnect()
		end
	end, { dragged ~= nil })

	local at = if dragged ~= nil then dragged else num(p.playback.At)
	local knob = Playbar.column(g, at, total)
	local rel = function(x, y)
		return x - vx, y - g.top
	end
	local children = {}
	children.back = e(
		Ui.Box,
		{ x = 0, y = 0, width = vw, height = kHeight, color = 0x0a0c12, alpha = 1 - 215 / 255, order = 1 }
	)
	local bx, by = rel(g.button.x, g.button.y)
	children.play = playButton(bx, by, p.playback.Paused == true, 5)
	local cx, cy = rel(g.clockX, g.mid - 7)
	children.clock = e(Ui.Text, {
		text = Playbar.clock(at) .. " / " .. Playbar.clock(total),
		x = cx,
		y = cy,
		size = 11,
		color = kText,
		order = 2,
	})
	local tx, ty = rel(g.left, g.trackY)
	local tw = math.max(g.right - g.left, 0)
	children.track = e(Ui.Box, { x = tx, y = ty, width = tw, height = kTrackH, color = 0x2d303e, order = 2 })
	if knob > g.left then
		children.filled = e(
			Ui.Box,
			{ x = tx, y = ty, width = knob - g.left, height = kTrackH, color = 0x78aaff, order = 3 }
		)
	end
	local kx, ky = rel(knob - kKnob / 2, g.mid - kKnob / 2)
	children.knob = e(Ui.Box, { x = kx, y = ky, width = kKnob, height = kKnob, color = kText, order = 4 })
	children.grab = e("TextButton", {
		Position = UDim2.fromOffset(tx - kGrab, ty - kGrab),
		Size = UDim2.fromOffset(tw + 2 * kGrab, kTrackH + 2 * kGrab),
		BackgroundTransparency = 1,
		Text = "",
		AutoButtonColor = false,
		ZIndex = 6,
		[React.Event.MouseButton1Down] = function(_, x)
			setDragged(Playbar.momentAt(gRef.current, x, totalRef.current))
		end,
	})
	local sx, sy = rel(g.speed.x, g.speed.y)
	children.speed = e(Ui.Spot, {
		x = sx,
		y = sy,
		width = kSpeedW,
		height = kSpeedH,
		press = "watch:speed",
		order = 5,
		draw = function()
			return {
				edge = e(Ui.Outline, { x = 0, y = 0, width = kSpeedW, height = kSpeedH, color = 0x343a4e }),
				label = e(Ui.Text, {
					text = string.format("%dx", num(p.playback.Speed)),
					x = kSpeedW // 2,
					y = (kSpeedH - 13) // 2,
					size = 11,
					align = "center",
					color = 0xffd640,
				}),
			}
		end,
	})
	children.hover = e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = 0,
		[React.Event.MouseEnter] = function()
			setOver(true)
		end,
		[React.Event.MouseLeave] = function()
			setOver(false)
		end,
	})
	if over then
		children.hint = e(Ui.Text, {
			text = kHint,
			x = vw - 8,
			y = -16,
			size = 9,
			align = "right",
			color = 0x969cb4,
			order = 7,
		})
	end
	return e("Frame", {
		Position = UDim2.fromOffset(vx, g.top),
		Size = UDim2.fromOffset(vw, kHeight),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, children)
end

return Playbar
