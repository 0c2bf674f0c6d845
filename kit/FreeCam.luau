-- The free camera's box over the map (where it looks, how many it sees, whether the recording
-- keeps that place, the keys) and its map picker. Its switch is the bots layer's; the map's chart
-- in the corner is the engine's.
local React = require("@pkg/@jsdotlua/react")
local Ui = require("./Ui")

local e = React.createElement
local TextService = game:GetService("TextService")

local FreeCam = {}

FreeCam.panel = 0x111318
FreeCam.edge = 0x272c37
FreeCam.accent = 0x6e8bff
FreeCam.gold = 0xf2cf63
FreeCam.text = 0xe9ebf0
FreeCam.muted = 0xa3a9b7
FreeCam.faint = 0x6f7687
FreeCam.warning = 0xf0b44c
FreeCam.size = { caption = 10, small = 11, title = 14 }

local kBoxW, kBoxH = 560, 88
local kInner = kBoxW - 24
local kHints = {
	"WASD o flechas: mover · Shift: más rápido · arrastrar el mapa: moverlo · rueda: zoom",
	"clic en el mapa chico: ir ahí · RePág/AvPág: otro mapa · clic en alguien: seguirlo · F o Esc: volver",
}

local function num(v): number
	return if type(v) == "number" then v else 0
end

local function str(v): string
	return if v == nil then "" else tostring(v)
end

local function width(text: string, size: number, bold: boolean): number
	local font = if bold then Enum.Font.GothamBold else Enum.Font.Gotham
	return TextService:GetTextSize(text, size, font, Vector2.new(100000, 1000)).X
end

-- The text cut with "…" to fit in `room` units, counting whole characters.
function FreeCam.cut(text: string, size: number, bold: boolean, room: number): string
	if width(text, size, bold) <= room then
		return text
	end
	local n = utf8.len(text) or #text
	while n > 0 do
		n -= 1
		local cut = string.sub(text, 1, (utf8.offset(text, n + 1) or (#text + 1)) - 1) .. "…"
		if width(cut, size, bold) <= room then
			return cut
		end
	end
	return "…"
end

-- "Mapa 3 · Bosque", or "Mapa 3" without a name.
function FreeCam.mapName(id: number, name: string): string
	if name == "" then
		return string.format("Mapa %d", id)
	end
	return string.format("Mapa %d · %s", id, name)
end

local function text(p)
	return e(Ui.Text, {
		text = p.text,
		x = p.x,
		y = p.y,
		size = p.size,
		color = p.color,
		align = p.align,
		font = if p.bold then Enum.Font.GothamBold else Enum.Font.Gotham,
		order = p.order or 3,
	})
end

-- A rounded panel with an edge.
local function panelBox(x, y, w, h, alpha, edge, order, children)
	children = children or {}
	children.Corner = e("UICorner", { CornerRadius = UDim.new(0, 4) })
	children.Edge =
		e("UIStroke", { Color = Ui.rgb(edge), Thickness = 1, ApplyStrokeMode = Enum.ApplyStrokeMode.Border })
	return e("Frame", {
		Position = UDim2.fromOffset(x, y),
		Size = UDim2.fromOffset(w, h),
		BackgroundColor3 = Ui.rgb(FreeCam.panel),
		BackgroundTransparency = alpha,
		BorderSizePixel = 0,
		ZIndex = order,
	}, children)
end

local function button(x, y, w, h, label, press, chosen, order)
	return e(Ui.Spot, {
		x = x,
		y = y,
		width = w,
		height = h,
		press = press,
		order = order,
		draw = function(hover)
			return {
				back = e(Ui.Box, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = if chosen then 0x1f2947 else 0x1a1d25,
					order = 1,
				}),
				edge = e(Ui.Outline, {
					x = 0,
					y = 0,
					width = w,
					height = h,
					color = if chosen or hover then FreeCam.accent else 0x3a4150,
					order = 2,
				}),
				label = text({
					text = label,
					x = w // 2,
					y = (h - FreeCam.size.small) // 2 - 1,
					size = FreeCam.size.small,
					color = FreeCam.text,
					align = "center",
					bold = true,
				}),
			}
		end,
	})
end

local function picker(maps, order)
	local x, y, w, h = num(maps.Box[1]), num(maps.Box[2]), num(maps.Box[3]), num(maps.Box[4])
	local rowH, rowsY = num(maps.RowH), num(maps.RowsY)
	local inside = {
		hold = e(Ui.Spot, { x = 0, y = 0, width = w, height = h, press = "free:hold", order = 1 }),
		title = text({
			text = string.format("MAPAS  ·  %d", num(maps.Total)),
			x = 12,
			y = 10,
			size = FreeCam.size.title,
			color = FreeCam.gold,
			bold = true,
		}),
		bots = text({
			text = "bots",
			x = w - 12,
			y = 12,
			size = FreeCam.size.caption,
			color = FreeCam.faint,
			align = "right",
			bold = true,
		}),
		-- Three rows a notch: up shows earlier rows.
		wheel = e("TextButton", {
			Position = UDim2.fromOffset(0, rowsY - y),
			Size = UDim2.fromOffset(w, num(maps.Fit) * rowH),
			BackgroundTransparency = 1,
			Text = "",
			AutoButtonColor = false,
			ZIndex = 2,
			[React.Event.MouseWheelForward] = function()
				Ui.press("free:scroll:-3")
			end,
			[React.Event.MouseWheelBackward] = function()
				Ui.press("free:scroll:3")
			end,
		}),
	}
	for i, row in maps.Rows or {} do
		local ry = rowsY - y + (i - 1) * rowH
		local words = FreeCam.cut(
			FreeCam.mapName(num(row.ID), str(row.Name)),
			FreeCam.size.small,
			row.Shown,
			w - 24 - 40
		)
		local color = if row.Shown
			then FreeCam.gold
			elseif num(row.Bots) > 0 then FreeCam.text
			else FreeCam.muted
		inside["r" .. i] = e(Ui.Spot, {
			x = 0,
			y = ry,
			width = w,
			height = rowH,
			press = "free:map:" .. string.format("%d", num(row.ID)),
			order = 3,
			draw = function(hover)
				return {
					lit = if row.Shown or hover
						then e(Ui.Box, {
							x = 4,
							y = 0,
							width = w - 8,
							height = rowH,
							color = 0x1f2947,
							alpha = if row.Shown then 0 else 0.5,
							order = 1,
						})
						else nil,
					name = text({
						text = words,
						x = 12,
						y = 3,
						size = FreeCam.size.small,
						color = color,
						bold = row.Shown,
					}),
					count = if num(row.Bots) > 0
						then text({
							text = string.format("%d", num(row.Bots)),
							x = w - 12,
							y = 3,
							size = FreeCam.size.small,
							color = color,
							align = "right",
						})
						else nil,
				}
			end,
		})
	end
	return panelBox(x, y, w, h, 0.03, 0x3a4150, order, inside)
end

function FreeCam.Box(p)
	local f = p.free
	local vx, vy, vh = num(p.view[1]), num(p.view[2]), num(p.view[4])
	local x, y = vx + 10, vy + vh - 44 - kBoxH
	local place = string.format(
		"%s   ·   x %d   y %d",
		FreeCam.mapName(num(f.Map), str(f.MapName)),
		num(f.X),
		num(f.Y)
	)
	local inside = {
		hold = e(Ui.Spot, { x = 0, y = 0, width = kBoxW, height = kBoxH, press = "free:hold", order = 1 }),
		caption = text({
			text = "CÁMARA LIBRE",
			x = 12,
			y = 8,
			size = FreeCam.size.caption,
			color = FreeCam.accent,
			bold = true,
		}),
		place = text({
			text = FreeCam.cut(place, FreeCam.size.title, true, kInner - 130),
			x = 12,
			y = 22,
			size = FreeCam.size.title,
			color = FreeCam.gold,
			bold = true,
		}),
		maps = button(kBoxW - 12 - 118, 6, 118, 22, "Cambiar mapa", "free:maps", type(f.Maps) == "table", 4),
		seen = if f.Kept
			then text({
				text = string.format("%d a la vista", num(f.Seen)),
				x = 12,
				y = 42,
				size = FreeCam.size.small,
				color = FreeCam.text,
				bold = true,
			})
			else text({
				text = "Ningún bot está cerca: la grabación no guarda lo que pasa acá",
				x = 12,
				y = 42,
				size = FreeCam.size.small,
				color = FreeCam.warning,
				bold = true,
			}),
		hint1 = text({
			text = FreeCam.cut(kHints[1], FreeCam.size.caption, false, kInner),
			x = 12,
			y = 60,
			size = FreeCam.size.caption,
			color = FreeCam.faint,
		}),
		hint2 = text({
			text = FreeCam.cut(kHints[2], FreeCam.size.caption, false, kInner),
			x = 12,
			y = 74,
			size = FreeCam.size.caption,
			color = FreeCam.faint,
		}),
	}
	local parts = { box = panelBox(x, y, kBoxW, kBoxH, 0.08, FreeCam.edge, 1, inside) }
	if type(f.Maps) == "table" then
		parts.picker = picker(f.Maps, 2)
	end
	return e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, parts)
end

return FreeCam
