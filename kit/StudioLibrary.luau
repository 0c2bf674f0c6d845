-- The studio panel's Library tab: the search box, the mod and layer chips, the folder path, the
-- folders with their counts or a grid of graphics, and an open graphic with its facts, mods,
-- licence, variants and look-alikes, and the button that paints with it.
local React = require("@pkg/@jsdotlua/react")
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local e = React.createElement

local StudioLibrary = {}

local kFolderRow = 36
local kColumns = 5
local kGridRow = 82
local kWell = 60
local kAssetWell = 96
local kStripTile = 40
local kChipH = 22

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

-- A picture address fitted in a box; faded for a graphic of another mod.
local function picture(c, image: string, x: number, y: number, w: number, h: number, faded: boolean?)
	if image == "" then
		return
	end
	c:put(Canvas.layer.text, function(order)
		return e("ImageLabel", {
			Position = UDim2.fromOffset(x, y),
			Size = UDim2.fromOffset(w, h),
			BackgroundTransparency = 1,
			Image = image,
			ImageTransparency = if faded then 0.6 else 0,
			ZIndex = order,
		})
	end)
end

-- A row of chips that goes on to the next line when full; returns its height.
local function chips(
	c,
	items: { any },
	x: number,
	y: number,
	w: number,
	prefix: string?,
	label: ((any) -> string)?
)
	local at, top = x, y
	for _, chip in items do
		local text = if label then label(chip) else str(chip.Label)
		local cw = math.ceil(Look.width(text, Look.size.small, chip.On)) + 16
		if at > x and at + cw > x + w then
			at, top = x, top + kChipH + 6
		end
		c:box(at, top, cw, kChipH, if chip.On then "accentSoft" else "raised", {
			radius = 11,
			edge = if chip.On then "accent" else "line",
		})
		c:text(text, at + cw / 2, top + 4, {
			align = "center",
			size = Look.size.small,
			bold = chip.On,
			color = if chip.On then "accent" else "muted",
		})
		if prefix then
			c:click(at, top, cw, kChipH, prefix .. str(chip.Key), { lit = true })
		end
		at += cw + 6
	end
	if #items == 0 then
		return 0
	end
	return top - y + kChipH
end

local function crumbs(c, lib, x: number, y: number, w: number): number
	local items = list(lib.Crumbs)
	local right = x + w
	if (lib.Count or 0) > 0 then
		local count = Look.upper(tostring(lib.Count) .. " gráficos")
		c:text(
			count,
			right,
			y + 2,
			{ align = "right", size = Look.size.caption, bold = true, color = "faint" }
		)
		right -= Look.width(count, Look.size.caption, true) + Look.GAP
	end
	local at = x
	for i, crumb in items do
		local last = i == #items
		local text = Look.clip(str(crumb.Label), math.max(right - at, 0), Look.size.small, last)
		local tw = Look.width(text, Look.size.small, last)
		c:text(
			text,
			at,
			y,
			{ size = Look.size.small, bold = last, color = if last then "text" else "accent" }
		)
		if not last then
			c:click(at, y, tw, Look.lineHeight(Look.size.small), "studio:lib:folder:" .. str(crumb.Key))
			at += tw + 5
			c:text("›", at, y, { size = Look.size.small, color = "faint" })
			at += Look.width("›", Look.size.small) + 5
		end
		if at >= right then
			break
		end
	end
	return Look.lineHeight(Look.size.small)
end

local function folders(c, rows: { any }, x: number, y: number, w: number, foot: number)
	for i, row in rows do
		if y + kFolderRow > foot then
			c:scrollHint(false, x + w, foot - Look.lineHeight(Look.size.caption))
			return
		end
		c:box(x, y, w, kFolderRow - 2, "raised", { radius = Look.RADIUS })
		local count = tostring(row.Count or 0)
		local cw = Look.width(count, Look.size.small, true)
		local room = w - 24 - cw - 22
		c:text(str(row.Name), x + 10, y + 3, { bold = true, width = room })
		c:text(str(row.What), x + 10, y + 19, { size = Look.size.caption, color = "muted", width = room })
		c:text(
			count,
			x + w - 24,
			y + 10,
			{ align = "right", size = Look.size.small, bold = true, color = "gold" }
		)
		c:text("›", x + w - 10, y + 8, { align = "right", size = Look.size.title, color = "faint" })
		c:click(x, y, w, kFolderRow - 2, "studio:lib:folder:" .. str(row.Path), { lit = true })
		y += kFolderRow
		if i == #rows then
			return
		end
	end
end

local function grid(c, lib, x: number, y: number, w: number, foot: number)
	local items = list(lib.Items)
	local footH = Look.lineHeight(Look.size.caption) + 4
	local bottom = foot - footH
	c:wheel(x, y, w, bottom - y, "studio:lib:scroll", 5)
	local cell = math.floor(w / kColumns)
	local drawn = 0
	for i, item in items do
		local col, row = (i - 1) % kColumns, (i - 1) // kColumns
		local cx, cy = x + col * cell, y + row * kGridRow
		if cy + kGridRow > bottom then
			break
		end
		local wx = cx + math.floor((cell - kWell) / 2)
		c:box(wx, cy, kWell, kWell, "sunken", { radius = Look.RADIUS, edge = "line" })
		picture(c, str(item.Image), wx + 2, cy + 2, kWell - 4, kWell - 4, item.Off)
		if item.Off then
			c:box(
				wx,
				cy,
				kWell,
				kWell,
				"bg",
				{ radius = Look.RADIUS, alpha = 0.55, layer = Canvas.layer.text }
			)
		end
		if str(item.Tag) ~= "" then
			c:text(item.Tag, wx + kWell - 3, cy + 2, {
				align = "right",
				size = Look.size.caption,
				bold = true,
				color = "gold",
			})
		end
		c:text(str(item.Name), cx + cell / 2, cy + kWell + 3, {
			align = "center",
			size = Look.size.caption,
			color = if item.Off then "faint" else "muted",
			width = cell - 4,
		})
		c:click(cx, cy, cell, kGridRow - 4, "studio:lib:open:" .. str(item.ID), { lit = true })
		drawn = i
	end
	local top = lib.Top or 0
	local range = string.format("%d–%d de %d", top + 1, top + drawn, lib.Total or 0)
	c:text(range, x, foot - footH + 2, { size = Look.size.caption, color = "faint" })
	if top > 0 then
		c:text("▲ rueda para subir", x + w, foot - footH + 2, {
			align = "right",
			size = Look.size.caption,
			color = "faint",
		})
	end
end

local function missing(c, lib, x: number, y: number, w: number)
	y += 24
	y += c:empty("No hay biblioteca en esta computadora", x, y, w) + Look.GAP
	y += c:paragraph(
		"La biblioteca junta los gráficos de todos los mods (Ferrow, Hollin, Mirrak, Doltane y Quessel) "
			.. "en carpetas por lo que son: pisos, costas, árboles, casas, muebles. Desde acá los buscás, "
			.. "los mirás y pintás con ellos.",
		x,
		y,
		w,
		{ size = Look.size.small, color = "muted", lines = 6 }
	) + Look.GAP
	c:notice(str(lib.Where), x, y, w, "info", { lines = 4 })
end

-- The rows of the open graphic's scrolling part: each a height, a drawing, and the section
-- heading drawn with it when it is its section's first row.
local function assetRows(asset, w: number)
	local rows = {}
	for _, fact in list(asset.Facts) do
		table.insert(rows, {
			h = 22,
			draw = function(c, x, y)
				c:text(str(fact.Label), x, y + 3, { size = Look.size.small, color = "muted" })
				c:text(str(fact.Value), x + w, y + 3, {
					align = "right",
					size = Look.size.small,
					bold = true,
					width = w - 110,
				})
			end,
		})
	end
	local function label(chip)
		return str(chip.Label) .. " #" .. str(chip.Key)
	end
	local mods = list(asset.Mods)
	if #mods > 0 then
		local probe = Canvas.new()
		local h = chips(probe, mods, 0, 0, w, nil, label)
		table.insert(rows, {
			heading = { "Mods que lo tienen" },
			h = h + 6,
			draw = function(c, x, y)
				chips(c, mods, x, y, w, nil, label)
			end,
		})
	end
	local licensed = str(asset.Licensed)
	table.insert(rows, {
		heading = { "Licencia", str(asset.License) },
		h = Canvas.paragraphHeight(licensed, w, Look.size.small, false, 4) + 6,
		draw = function(c, x, y)
			c:paragraph(licensed, x, y, w, { size = Look.size.small, color = "muted", lines = 4 })
		end,
	})
	for _, strip in { { "Variantes", list(asset.Variants) }, { "Parecidos", list(asset.Alike) } } do
		local tiles = strip[2]
		if #tiles > 0 then
			table.insert(rows, {
				heading = { strip[1], tostring(#tiles) },
				h = kStripTile + 8,
				draw = function(c, x, y)
					local at = x
					for _, t in tiles do
						if at + kStripTile > x + w then
							break
						end
						c:box(
							at,
							y,
							kStripTile,
							kStripTile,
							"sunken",
							{ radius = Look.RADIUS, edge = "line" }
						)
						picture(c, str(t.Image), at + 2, y + 2, kStripTile - 4, kStripTile - 4, t.Off)
						c:click(
							at,
							y,
							kStripTile,
							kStripTile,
							"studio:lib:open:" .. str(t.ID),
							{ lit = true }
						)
						at += kStripTile + 6
					end
				end,
			})
		end
	end
	return rows
end

local function assetView(c, asset, x: number, y: number, w: number, foot: number)
	c:button("← Volver", x, y, "studio:lib:back", { kind = "ghost", small = true })
	c:text(str(asset.ID), x + w, y + 5, { align = "right", size = Look.size.caption, color = "faint" })
	y += Look.height.small + Look.GAP
	c:box(x, y, kAssetWell, kAssetWell, "sunken", { radius = Look.RADIUS, edge = "line" })
	picture(c, str(asset.Image), x + 4, y + 4, kAssetWell - 8, kAssetWell - 8)
	local tx, tw = x + kAssetWell + 12, w - kAssetWell - 12
	local ty = y
	ty += c:paragraph(
		str(asset.Name),
		tx,
		ty,
		tw,
		{ size = Look.size.heading, bold = true, color = "gold", lines = 2 }
	)
	ty += 4
	if str(asset.License) ~= "" then
		c:badge(asset.License, tx, ty, "warning")
		ty += 16 + 6
	end
	ty += c:paragraph(
		str(asset.Description),
		tx,
		ty,
		tw,
		{ size = Look.size.small, color = "muted", lines = 3 }
	)
	y = math.max(y + kAssetWell, ty) + Look.GAP + 4

	-- The foot: paint, or why not, and asking the assistant.
	local ask = "Pedile a Diradi 1"
	local bottom = foot - Look.height.button
	if str(asset.Paint) ~= "" then
		local pw = c:button(asset.Paint, x, bottom, "studio:lib:paint", { kind = "primary" })
		c:button(ask, x + pw + Look.GAP, bottom, "studio:lib:ask", { width = w - pw - Look.GAP })
	else
		c:button(ask, x, bottom, "studio:lib:ask", { width = w })
		if str(asset.NoPaint) ~= "" then
			local nh = Canvas.paragraphHeight(asset.NoPaint, w - 20, Look.size.small, false, 3) + 12
			bottom -= nh + Look.GAP
			c:notice(asset.NoPaint, x, bottom, w, "warning", { lines = 3 })
		end
	end
	local limit = bottom - Look.GAP

	c:wheel(x, y, w, limit - y, "studio:lib:scroll", 1)
	local rows = assetRows(asset, w)
	local skip = asset.Scroll or 0
	for i, row in rows do
		if i > skip then
			local h = row.h + (if row.heading then 26 else 0)
			if y + h > limit then
				c:scrollHint(false, x + w, limit - Look.lineHeight(Look.size.caption))
				break
			end
			if row.heading then
				y += c:section(row.heading[1], x, y, w, row.heading[2]) + 4
			end
			row.draw(c, x, y)
			y += row.h
		end
	end
	if skip > 0 then
		c:scrollHint(true, x + w, y - 2)
	end
end

function StudioLibrary.draw(c, state, x: number, y: number, w: number, foot: number)
	local lib = state.Library
	if type(lib) ~= "table" then
		return
	end
	if lib.Missing then
		missing(c, lib, x, y, w)
		return
	end
	if type(lib.Asset) == "table" then
		assetView(c, lib.Asset, x, y, w, foot)
		return
	end
	local search = lib.Search or {}
	c:field(search.Text, x, y, w, "studio:lib:search", { hint = search.Hint, focus = search.Focus })
	y += Look.height.field + Look.GAP
	y += chips(c, list(lib.Mods), x, y, w, "studio:lib:mod:") + 6
	y += chips(c, list(lib.Layers), x, y, w, "studio:lib:layer:") + Look.GAP + 2
	y += crumbs(c, lib, x, y, w) + Look.GAP
	if str(lib.Error) ~= "" then
		y += c:notice(lib.Error, x, y, w, "danger", { lines = 2 }) + Look.GAP
	end
	local rows, items = list(lib.Folders), list(lib.Items)
	if #rows > 0 then
		folders(c, rows, x, y, w, foot)
	elseif #items > 0 then
		grid(c, lib, x, y, w, foot)
	elseif lib.Loading then
		c:empty("Buscando…", x, y + 24, w)
	elseif str(search.Text) ~= "" then
		c:empty(
			"Nada con esas palabras",
			x,
			y + 24,
			w,
			"Probá con otra palabra, otra carpeta o todos los mods."
		)
	else
		c:empty("Nada para mostrar", x, y + 24, w, "Esta carpeta no tiene gráficos de ese mod o esa capa.")
	end
end

return StudioLibrary
