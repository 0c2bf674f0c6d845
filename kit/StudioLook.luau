-- The dark look of the studio panel and of the spectator's panels over the map: colours, type
-- sizes and spacing, and the measuring, wrapping and clipping of texts in that type. The pieces
-- drawn in this look are StudioCanvas's.
local TextService = game:GetService("TextService")

local Look = {}

Look.color = {
	bg = 0x111318,
	head = 0x161920,
	raised = 0x1b1f27,
	hover = 0x232833,
	sunken = 0x0b0d11,
	line = 0x272c37,
	strong = 0x3a4150,
	text = 0xe9ebf0,
	muted = 0xa3a9b7,
	faint = 0x6f7687,
	accent = 0x6e8bff,
	accentSoft = 0x1f2947,
	onAccent = 0xffffff,
	success = 0x3fae6a,
	successSoft = 0x16301f,
	danger = 0xe0574f,
	dangerSoft = 0x3a1a18,
	warning = 0xf0b44c,
	warningSoft = 0x382a12,
	agent = 0x8fd0ff,
	agentSoft = 0x15283a,
	gold = 0xf2cf63,
}
Look.size = { caption = 10, small = 11, body = 12, title = 14, heading = 16 }
Look.font = Enum.Font.Gotham
Look.bold = Enum.Font.GothamBold
Look.PAD = 14
Look.GAP = 8
Look.RADIUS = 4
Look.height = { button = 28, small = 22, field = 30, row = 38 }

function Look.rgb(n: number): Color3
	n = math.floor(n) % 0x1000000
	return Color3.fromRGB(n // 65536, (n // 256) % 256, n % 256)
end

-- A colour given as a token name or as 0xRRGGBB.
function Look.tint(c: any, fallback: string): Color3
	if type(c) == "number" then
		return Look.rgb(c)
	end
	return Look.rgb(Look.color[c] or Look.color[fallback])
end

function Look.lineHeight(size: number): number
	return math.ceil(size * 1.4)
end

-- The characters of a text, one string each; a byte that is not valid UTF-8 counts as one.
function Look.chars(text: string): { string }
	local out = {}
	local at, n = 1, #text
	while at <= n do
		local b = string.byte(text, at)
		local step = if b >= 0xf8
			then 1
			elseif b >= 0xf0 then 4
			elseif b >= 0xe0 then 3
			elseif b >= 0xc2 then 2
			else 1
		if step > 1 then
			local piece = string.sub(text, at, at + step - 1)
			if #piece < step or utf8.len(piece) ~= 1 then
				step = 1
			end
		end
		table.insert(out, string.sub(text, at, at + step - 1))
		at += step
	end
	return out
end

-- Upper case, with the Spanish accented letters too.
local accents = {
	["á"] = "Á",
	["é"] = "É",
	["í"] = "Í",
	["ó"] = "Ó",
	["ú"] = "Ú",
	["ñ"] = "Ñ",
	["ü"] = "Ü",
}
function Look.upper(text: string): string
	local out = {}
	for _, ch in Look.chars(text) do
		table.insert(out, accents[ch] or string.upper(ch))
	end
	return table.concat(out)
end

-- The caches of measured and wrapped texts start again once they hold this many entries: texts
-- such as clocks change every second of a long replay.
local kCacheLimit = 4096
local widths: { [string]: number } = {}
local widthCount = 0
-- The width of a text drawn at a size, measured once per text, size and weight. A passing text,
-- one that changes from frame to frame such as the free camera's position, is measured afresh
-- and kept out of the cache: it would fill the cache with texts never drawn again, and each
-- fresh start of the cache costs every lasting text its measure.
function Look.width(text: string, size: number?, bold: boolean?, passing: boolean?): number
	local s = size or Look.size.body
	local key = if passing then nil else (if bold then "b" else "r") .. s .. ":" .. text
	local known = if key then widths[key] else nil
	if known == nil then
		local font = if bold then Look.bold else Look.font
		known = TextService:GetTextSize(text, s, font, Vector2.new(100000, 100000)).X
		if key then
			if widthCount >= kCacheLimit then
				widths, widthCount = {}, 0
			end
			widths[key] = known
			widthCount += 1
		end
	end
	return known :: number
end

-- The longest prefix, by characters, that fits the width with "…" after it; a text that fits
-- stays whole. A passing text is measured as Look.width measures one.
function Look.clip(text: string, width: number, size: number?, bold: boolean?, passing: boolean?): string
	if Look.width(text, size, bold, passing) <= width then
		return text
	end
	local chars = Look.chars(text)
	local lo, hi = 0, #chars - 1
	while lo < hi do
		local mid = (lo + hi + 1) // 2
		if Look.width(table.concat(chars, "", 1, mid) .. "…", size, bold, passing) <= width then
			lo = mid
		else
			hi = mid - 1
		end
	end
	return table.concat(chars, "", 1, lo) .. "…"
end

local wrapped: { [string]: { string } } = {}
local wrappedCount = 0
-- Lines of at most the width, broken between words; a word wider than the width is cut where
-- it stops fitting; line breaks stay; trailing empty lines go, one line always stays.
function Look.wrap(text: string, width: number, size: number?, bold: boolean?): { string }
	local key = (if bold then "b" else "r") .. (size or Look.size.body) .. ":" .. width .. ":" .. text
	local known = wrapped[key]
	if known then
		return known
	end
	width = math.max(width, 1)
	local lines = {}
	for paragraph in string.gmatch(text .. "\n", "([^\n]*)\n") do
		local line = ""
		for word in string.gmatch(paragraph, "%S+") do
			local joined = if line == "" then word else line .. " " .. word
			if Look.width(joined, size, bold) <= width then
				line = joined
			else
				if line ~= "" then
					table.insert(lines, line)
				end
				line = word
				while line ~= "" and Look.width(line, size, bold) > width do
					local chars = Look.chars(line)
					local n = 1
					while n < #chars and Look.width(table.concat(chars, "", 1, n + 1), size, bold) <= width do
						n += 1
					end
					table.insert(lines, table.concat(chars, "", 1, n))
					line = table.concat(chars, "", n + 1)
				end
			end
		end
		table.insert(lines, line)
	end
	while #lines > 1 and lines[#lines] == "" do
		table.remove(lines)
	end
	if wrappedCount >= kCacheLimit then
		wrapped, wrappedCount = {}, 0
	end
	wrapped[key] = lines
	wrappedCount += 1
	return lines
end

-- The lines of a paragraph bounded to max lines, the last one ending " …" when cut.
function Look.bounded(text: string, width: number, size: number?, bold: boolean?, max: number?): { string }
	local lines = Look.wrap(text, width, size, bold)
	if max and #lines > max then
		local kept = table.move(lines, 1, max, 1, {})
		kept[max] = Look.clip(kept[max] .. " …", width, size, bold)
		return kept
	end
	return lines
end

return Look
