-- The free camera's box over the map (where it looks, how many it sees, whether the recording
-- keeps that place, the keys) and its map picker, drawn with the studio kit's pieces. The bots
-- layer draws it above its own windows and holds its switch; the map's chart in the corner is the
-- engine's.
local React = require("@pkg/@jsdotlua/react")
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local e = React.createElement

local FreeCam = {}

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

-- "Mapa 3 · Bosque", or "Mapa 3" without a name.
function FreeCam.mapName(id: number, name: string): string
	if name == "" then
		return string.format("Mapa %d", id)
	end
	return string.format("Mapa %d · %s", id, name)
end

-- A rounded panel with an edge, and a place over it that keeps its clicks from the map.
local function panel(c, x, y, w, h, alpha, edge)
	c:box(x, y, w, h, "bg", { layer = Canvas.layer.panel, radius = Look.RADIUS, edge = edge, alpha = alpha })
	c:click(x, y, w, h, "free:hold", { under = true })
end

local function box(c, view, f)
	local x, y = num(view[1]) + 10, num(view[2]) + num(view[4]) - 44 - kBoxH
	panel(c, x, y, kBoxW, kBoxH, 0.08, "line")
	local left = x + 12
	c:text("CÁMARA LIBRE", left, y + 8, { size = FreeCam.size.caption, bold = true, color = "accent" })
	local place = string.format(
		"%s   ·   x %d   y %d",
		FreeCam.mapName(num(f.Map), str(f.MapName)),
		num(f.X),
		num(f.Y)
	)
	c:text(
		place,
		left,
		y + 22,
		{ size = FreeCam.size.title, bold = true, color = "gold", width = kInner - 130, passing = true }
	)
	c:button("Cambiar mapa", x + kBoxW - 12 - 118, y + 6, "free:maps", {
		small = true,
		width = 118,
		kind = if type(f.Maps) == "table" then "soft" else "secondary",
	})
	if f.Kept then
		c:text(
			string.format("%d a la vista", num(f.Seen)),
			left,
			y + 42,
			{ size = FreeCam.size.small, bold = true, color = "text" }
		)
	else
		c:text(
			"Ningún bot está cerca: la grabación no guarda lo que pasa acá",
			left,
			y + 42,
			{ size = FreeCam.size.small, bold = true, color = "warning" }
		)
	end
	for i, hint in kHints do
		c:text(
			hint,
			left,
			y + 60 + (i - 1) * 14,
			{ size = FreeCam.size.caption, color = "faint", width = kInner }
		)
	end
end

local function picker(c, maps)
	local x, y, w, h = num(maps.Box[1]), num(maps.Box[2]), num(maps.Box[3]), num(maps.Box[4])
	local rowH, rowsY = num(maps.RowH), num(maps.RowsY)
	panel(c, x, y, w, h, 0.03, "strong")
	c:text(
		string.format("MAPAS  ·  %d", num(maps.Total)),
		x + 12,
		y + 10,
		{ size = FreeCam.size.title, bold = true, color = "gold" }
	)
	c:text(
		"bots",
		x + w - 12,
		y + 12,
		{ size = FreeCam.size.caption, bold = true, color = "faint", align = "right" }
	)
	-- Three rows a notch: a turn up shows earlier rows. The rows' places take it over.
	c:wheel(x, rowsY, w, num(maps.Fit) * rowH, "free:scroll", 3)
	for i, row in maps.Rows or {} do
		local ry = rowsY + (i - 1) * rowH
		local color = if row.Shown then "gold" elseif num(row.Bots) > 0 then "text" else "muted"
		if row.Shown then
			c:box(x + 4, ry, w - 8, rowH, "accentSoft")
		end
		c:text(FreeCam.mapName(num(row.ID), str(row.Name)), x + 12, ry + 3, {
			size = FreeCam.size.small,
			bold = row.Shown == true,
			color = color,
			width = w - 40,
		})
		if num(row.Bots) > 0 then
			c:text(
				string.format("%d", num(row.Bots)),
				x + w - 12,
				ry + 3,
				{ size = FreeCam.size.small, color = color, align = "right" }
			)
		end
		c:click(x, ry, w, rowH, "free:map:" .. string.format("%d", num(row.ID)), { lit = true })
	end
end

-- The box and, when open, the picker, each on a canvas of its own so that the picker lies above
-- the box and both above the bots layer's windows.
function FreeCam.Box(p)
	local f = p.free
	local c = Canvas.new()
	box(c, p.view or {}, f)
	local parts = {
		box = e("Frame", {
			Size = UDim2.fromScale(1, 1),
			BackgroundTransparency = 1,
			BorderSizePixel = 0,
			ZIndex = 1,
		}, { Canvas = c:fragment() }),
	}
	if type(f.Maps) == "table" then
		local m = Canvas.new()
		picker(m, f.Maps)
		parts.picker = e("Frame", {
			Size = UDim2.fromScale(1, 1),
			BackgroundTransparency = 1,
			BorderSizePixel = 0,
			ZIndex = 2,
		}, { Canvas = m:fragment() })
	end
	return e("Frame", {
		Size = UDim2.fromScale(1, 1),
		BackgroundTransparency = 1,
		BorderSizePixel = 0,
		ZIndex = p.order,
	}, parts)
end

return FreeCam
