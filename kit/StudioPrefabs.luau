-- The studio panel's Prefabs tab: the kinds as a segmented control, the search box, the placing
-- under way, and the catalogue's rows with their picture, size, mod and licence, each with its
-- "Poner"; the wheel over the rows scrolls them one at a time.
local React = require("@pkg/@jsdotlua/react")
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")

local e = React.createElement

local StudioPrefabs = {}

local kRow = 66
local kWell = 56
local kFoot = 20

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

-- The kinds side by side in one sunken bar, the chosen one raised.
local function segments(c, kinds, x: number, y: number, w: number): number
	local h = Look.height.small + 6
	c:box(x, y, w, h, "sunken", { radius = Look.RADIUS, edge = "line" })
	local n = math.max(#kinds, 1)
	local each = (w - 6) / n
	for i, kind in kinds do
		local sx = x + 3 + (i - 1) * each
		if kind.On then
			c:box(sx, y + 3, each, Look.height.small, "hover", { radius = Look.RADIUS })
		end
		c:text(
			str(kind.Label),
			sx + each / 2,
			y + 3 + math.floor((Look.height.small - Look.lineHeight(Look.size.small)) / 2 + 0.5),
			{
				align = "center",
				size = Look.size.small,
				bold = true,
				color = if kind.On then "text" else "muted",
				width = each - 6,
			}
		)
		c:click(sx, y + 3, each, Look.height.small, "studio:pf:kind:" .. str(kind.Key), { lit = true })
	end
	return h
end

-- A picture the client draws, fitted into a box.
local function picture(c, address: string, x: number, y: number, w: number, h: number)
	if address == "" then
		return
	end
	c:put(Canvas.layer.text, function(order)
		return e("ImageLabel", {
			Position = UDim2.fromOffset(x, y),
			Size = UDim2.fromOffset(w, h),
			BackgroundTransparency = 1,
			Image = address,
			ScaleType = Enum.ScaleType.Fit,
			ZIndex = order,
		})
	end)
end

local function row(c, r, x: number, y: number, w: number)
	c:box(x, y + 5, kWell, kWell, "sunken", { radius = Look.RADIUS, edge = "line" })
	picture(c, str(r.Image), x + 2, y + 7, kWell - 4, kWell - 4)
	local left = x + kWell + 10
	local off = str(r.Off) ~= ""
	local right = x + w
	if off then
		local ow = math.ceil(Look.width("otro mod", Look.size.caption, true))
		c:text(
			"otro mod",
			right,
			y + 8,
			{ align = "right", size = Look.size.caption, bold = true, color = "warning" }
		)
		right -= ow + Look.GAP
	else
		local bw = Canvas.buttonWidth("Poner", true)
		c:button(
			"Poner",
			right - bw,
			y + 5,
			"studio:pf:put:" .. str(r.ID),
			{ kind = "primary", small = true, width = bw }
		)
		right -= bw + Look.GAP
	end
	c:text(str(r.Name), left, y + 6, { bold = true, width = right - left })
	c:text(
		str(r.Description),
		left,
		y + 24,
		{ size = Look.size.small, color = "muted", width = x + w - left }
	)
	local meta = str(r.Size)
	if str(r.From) ~= "" then
		meta = meta .. " · " .. r.From
	end
	local licence = str(r.License)
	local room = x + w - left
	local lw = if licence ~= "" then math.ceil(Look.width(licence, Look.size.caption, true)) + 10 else 0
	local metaW = math.ceil(Look.width(meta, Look.size.caption))
	if lw > 0 and metaW + Look.GAP + lw <= room then
		c:text(meta, left, y + 43, { size = Look.size.caption, color = "faint" })
		c:badge(licence, x + w - lw, y + 42, "warning")
	else
		c:text(meta, left, y + 43, { size = Look.size.caption, color = "faint", width = room })
	end
	c:box(x, y + kRow - 1, w, 1, "line")
end

function StudioPrefabs.draw(c, state, x: number, y: number, w: number, foot: number)
	local p = state.Prefabs
	if type(p) ~= "table" then
		return
	end
	if p.Missing then
		y += c:empty("Este juego no tiene prefabs", x, y + 8, w) + 16
		c:notice(str(p.Where), x, y, w, "warning", { lines = 4 })
		return
	end
	y += segments(c, list(p.Kinds), x, y, w) + Look.GAP
	local search = p.Search or {}
	c:field(search.Text, x, y, w, "studio:pf:search", { hint = search.Hint, focus = search.Focus })
	y += Look.height.field + Look.GAP
	if str(p.Placing) ~= "" then
		y += c:notice(p.Placing, x, y, w, "accent", { lines = 3 }) + Look.GAP
	end
	local rows = list(p.Rows)
	local bottom = foot - kFoot
	if #rows == 0 then
		c:empty(
			"Nada de este tipo",
			x,
			y + 12,
			w,
			if str(search.Text) ~= "" then "Probá con otra palabra." else nil
		)
		return
	end
	c:wheel(x, y, w, bottom - y, "studio:pf:scroll", 1)
	local drawn = 0
	for _, r in rows do
		if y + kRow > bottom then
			break
		end
		row(c, r, x, y, w)
		y += kRow
		drawn += 1
	end
	local top = tonumber(p.Top) or 0
	local total = tonumber(p.Total) or 0
	c:text(
		string.format("%d–%d de %d", top + 1, top + drawn, total),
		x + w,
		foot - kFoot + 4,
		{ align = "right", size = Look.size.caption, color = "faint" }
	)
	if top > 0 then
		c:text("▲ rueda para subir", x, foot - kFoot + 4, { size = Look.size.caption, color = "faint" })
	end
end

return StudioPrefabs
