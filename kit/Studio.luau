-- The studio side panel: reads the panel's state, draws its frame, head, tab row and notice, and
-- hands the body to the shown tab. The tab modules draw with the same kit; a tab that has no
-- module here yet leaves its body empty.
local React = require("@pkg/@jsdotlua/react")
local Canvas = require("./StudioCanvas")
local Look = require("./StudioLook")
local StudioAgent = require("./StudioAgent")
local StudioChanges = require("./StudioChanges")
local StudioPrefabs = require("./StudioPrefabs")
local StudioLibrary = require("./StudioLibrary")
local StudioBots = require("./StudioBots")
local StudioGame = require("./StudioGame")
local StudioRules = require("./StudioRules")

local e = React.createElement
local HttpService = game:GetService("HttpService")
local skarn = game:GetService("Orvane")

local panel = skarn:FindFirstChild("Panel")

local kHead = 58
local kTabRow = 31
local kTabs = {
	{ "agente", "Diradi 1" },
	{ "juego", "Juego" },
	{ "biblioteca", "Biblioteca" },
	{ "prefabs", "Prefabs" },
	{ "reglas", "Reglas" },
	{ "bots", "Bots" },
	{ "cambios", "Cambios" },
}
-- The tabs drawn between the notice and the ask box, by key.
local bodies = {
	cambios = StudioChanges,
	prefabs = StudioPrefabs,
	biblioteca = StudioLibrary,
	bots = StudioBots,
	juego = StudioGame,
	reglas = StudioRules,
}

local function list(v): { any }
	return if type(v) == "table" then v else {}
end

local function str(v): string
	return if type(v) == "string" then v else ""
end

-- The tabs drawn above the ask box; any other value shows the assistant's tab.
local function withAsk(tab: any): boolean
	return tab == "juego"
		or tab == "biblioteca"
		or tab == "prefabs"
		or tab == "reglas"
		or tab == "bots"
		or tab == "cambios"
end

local function head(c, state, x, y, w)
	c:box(x, y, w, kHead, "head", { layer = Canvas.layer.plate })
	c:box(x, y + kHead - 1, w, 1, "line", { layer = Canvas.layer.plate })
	local right = x + w - Look.PAD
	right -= 26
	c:button("×", right, y + 8, "studio:close", { kind = "ghost", small = true, width = 26 })
	if str(state.View) ~= "" then
		local label = if state.View == "mundo" then "Vista SKARN" else "Solo mundo"
		if str(state.ViewKey) ~= "" then
			label = label .. " · " .. state.ViewKey
		end
		local bw = Canvas.buttonWidth(label, true)
		right -= bw + Look.GAP
		c:button(label, right, y + 8, "studio:view", { small = true })
	end
	local left = x + Look.PAD
	c:text("MODO ESTUDIO", left, y + 10, { size = Look.size.caption, bold = true, color = "faint" })
	local bx = left + math.ceil(Look.width("MODO ESTUDIO", Look.size.caption, true)) + Look.GAP
	if state.Draft then
		c:badge("BORRADOR", bx, y + 8, "warning")
	else
		c:badge("EN VIVO", bx, y + 8, "danger")
	end
	local title = if str(state.Title) ~= "" then state.Title else "Studio"
	c:text(title, left, y + 28, {
		size = Look.size.heading,
		bold = true,
		width = right - Look.GAP - left,
	})
end

-- The tab row over `state.Tab`, with the count of drafted changes `state.Drafted`.
local function tabRow(c, state, x, y, w)
	c:box(x, y, w, kTabRow, "head", { layer = Canvas.layer.plate })
	c:box(x, y + kTabRow - 1, w, 1, "line", { layer = Canvas.layer.plate })
	local counts = { cambios = state.Drafted }
	local widths, total = {}, 0
	for i, tab in kTabs do
		local width = Look.width(tab[2], Look.size.small, true)
		local count = counts[tab[1]] or 0
		if count > 0 then
			width += 4 + math.ceil(Look.width(tostring(count), Look.size.caption, true)) + 10
		end
		widths[i] = width
		total += width
	end
	local spare = math.max(0, w - total) / #kTabs
	local at = x
	for i, tab in kTabs do
		local tw = widths[i] + spare
		local shown = state.Tab == tab[1] or (tab[1] == "agente" and not withAsk(state.Tab))
		local label = tab[2]
		local lx = at + (tw - widths[i]) / 2
		c:text(
			label,
			lx,
			y + 8,
			{ size = Look.size.small, bold = true, color = if shown then "text" else "muted" }
		)
		local count = counts[tab[1]] or 0
		if count > 0 then
			c:badge(tostring(count), lx + Look.width(label, Look.size.small, true) + 4, y + 7, "accent")
		end
		if shown then
			c:box(at + 6, y + kTabRow - 3, tw - 12, 3, "accent")
		end
		c:click(at, y, tw, 30, "studio:tab:" .. tab[1], { lit = true })
		at += tw
	end
end

-- The ask box at the panel's foot; returns its top.
local function askBox(c, state, x, foot, w)
	local input = state.Input or {}
	local line = nil
	if state.Busy then
		line = "Diradi 1 está trabajando…"
	elseif str(state.Last) ~= "" then
		line = "Diradi 1: " .. string.gsub(state.Last, "%s+", " ")
	end
	local h = 12 + Look.height.field + 12 + (if line then Look.lineHeight(Look.size.small) + 6 else 0)
	local top = foot - h
	c:box(x, top, w, h, "head", { layer = Canvas.layer.plate })
	c:box(x, top, w, 1, "line", { layer = Canvas.layer.plate })
	local fy = foot - 12 - Look.height.field
	if line then
		local ly = fy - 6 - Look.lineHeight(Look.size.small)
		c:text(line, x + Look.PAD, ly, {
			size = Look.size.small,
			color = if state.Busy then "muted" else "agent",
			width = w - 2 * Look.PAD,
		})
		c:click(x + Look.PAD, ly, w - 2 * Look.PAD, Look.lineHeight(Look.size.small), "studio:tab:agente")
	end
	c:field(input.Text, x + Look.PAD, fy, w - 2 * Look.PAD, "studio:focus", {
		hint = input.Hint,
		focus = input.Focus,
		secret = input.Secret,
	})
	return top
end

-- The panel's parts, each drawn on a canvas of its own and redrawn only when its own values
-- change: scrolling a tab's list redraws the body alone, typing in the ask box the box alone.
-- Their pieces count on from different numbers so that their order holds across the parts.
local kHeadFrom, kNoticeFrom, kBodyFrom, kAskFrom = 0, 20000, 30000, 80000

local Frame = React.memo(function(p)
	local c = Canvas.new(kHeadFrom)
	c:box(p.x, p.y, p.w, p.h, "bg", { layer = Canvas.layer.panel })
	c:box(p.x, p.y, 1, p.h, "line", { layer = Canvas.layer.panel })
	c:click(p.x, p.y, p.w, p.h, nil, { under = true })
	head(c, p, p.x, p.y, p.w)
	tabRow(c, p, p.x, p.y + kHead, p.w)
	return c:fragment()
end)

local Notice = React.memo(function(p)
	local c = Canvas.new(kNoticeFrom)
	c:notice(p.Notice, p.x, p.y, p.w, if p.Error then "danger" else "success", {
		lines = if p.Error then 5 else 2,
		close = "studio:dismiss",
	})
	return c:fragment()
end)

local Ask = React.memo(function(p)
	local c = Canvas.new(kAskFrom)
	local input = { Text = p.Text, Hint = p.Hint, Focus = p.Focus, Secret = p.Secret }
	askBox(c, { Busy = p.Busy, Last = p.Last, Input = input }, p.x, p.foot, p.w)
	return c:fragment()
end)

local function Body(p)
	local c = Canvas.new(kBodyFrom)
	local body = bodies[p.tab]
	if body then
		body.draw(c, p.state, p.x, p.top, p.w, p.bottom)
	else
		StudioAgent.draw(c, p.state, p.x, p.top, p.w, p.bottom)
	end
	return c:fragment()
end

-- The ask box's height for a state, as askBox draws it.
local function askHeight(state): number
	local line = state.Busy or str(state.Last) ~= ""
	return 12 + Look.height.field + 12 + (if line then Look.lineHeight(Look.size.small) + 6 else 0)
end

local function draw(state)
	local side = list(state.Side)
	local x, y, w, h = side[1] or 0, side[2] or 0, side[3] or 380, side[4] or 600
	local parts = {}
	parts.Frame = e(Frame, {
		x = x,
		y = y,
		w = w,
		h = h,
		Title = state.Title,
		Draft = state.Draft,
		View = state.View,
		ViewKey = state.ViewKey,
		Tab = state.Tab,
		Drafted = #list(state.Drafted),
	})
	local top = y + kHead + kTabRow + 12
	local foot = y + h
	local inner = w - 2 * Look.PAD
	if str(state.Notice) ~= "" then
		parts.Notice =
			e(Notice, { x = x + Look.PAD, y = top, w = inner, Notice = state.Notice, Error = state.Error })
		top += Canvas.noticeHeight(state.Notice, inner, if state.Error then 5 else 2, true) + Look.GAP
	end
	local tab = str(state.Tab)
	local bottom = foot - 12
	if withAsk(tab) then
		local input = state.Input or {}
		parts.Ask = e(Ask, {
			x = x,
			foot = foot,
			w = w,
			Busy = state.Busy,
			Last = state.Last,
			Text = input.Text,
			Hint = input.Hint,
			Focus = input.Focus,
			Secret = input.Secret,
		})
		bottom = foot - askHeight(state) - 10
	end
	parts.Body =
		e(Body, { tab = tab, state = state, x = x + Look.PAD, top = top, w = inner, bottom = bottom })
	return e(React.Fragment, nil, parts)
end

local function decode(text: string?)
	if not text or text == "" then
		return nil
	end
	local ok, value = pcall(function()
		return HttpService:JSONDecode(text)
	end)
	return if ok and type(value) == "table" then value else nil
end

local function Studio()
	local text, setText = React.useState(function()
		return if panel then panel:GetAttribute("State") else nil
	end)
	React.useEffect(function()
		if not panel then
			return nil
		end
		local connection = panel.AttributeChanged:Connect(function(name)
			if name == "State" then
				setText(panel:GetAttribute("State"))
			end
		end)
		setText(panel:GetAttribute("State"))
		return function()
			connection:Disconnect()
		end
	end, {})
	local state = React.useMemo(function()
		return decode(text)
	end, { text })
	if not state then
		return nil
	end
	return e("ScreenGui", { DisplayOrder = 0, IgnoreGuiInset = true }, { Studio = draw(state) })
end

return Studio
