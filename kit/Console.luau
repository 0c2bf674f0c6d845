-- The console's lines in their colours, the mark that it is scrolled back, and the box of what
-- the player types. With the chat part off only the box shows.
local React = require("@pkg/@jsdotlua/react")
local Store = require("./Store")
local Ui = require("./Ui")

local e = React.createElement

local function Console(p)
	local layout = p.layout or Store.layout
	local text = Store.use("console")
	local state = Store.decode(text)
	if type(state) ~= "table" then
		return nil
	end
	local geometry = (layout and layout.Console) or {}
	local children = {}
	if not p.boxOnly then
		local step = math.max(geometry.LineHeight or 14, 1)
		for i, line in if type(state.lines) == "table" then state.lines else {} do
			if type(line) == "table" then
				children["l" .. i] = e(Ui.Text, {
					text = tostring(line.text or ""),
					x = geometry.X or 0,
					y = (geometry.Y or 0) + (i - 1) * step,
					size = 11,
					color = if type(line.color) == "number" then line.color else Ui.palette.white,
				})
			end
		end
		local arrow = state.arrow
		if type(arrow) == "table" and type(arrow[1]) == "number" and type(arrow[2]) == "number" then
			children.arrow =
				e(Ui.Text, { text = "▼", x = arrow[1], y = arrow[2], size = 11, color = "yellow" })
		end
	end
	local chat = state.chat
	if type(chat) == "table" and type(chat.rect) == "table" then
		children.chat = e(Ui.ChatBox, { text = tostring(chat.text or ""), rect = chat.rect })
	end
	return e(React.Fragment, nil, children)
end

return Console
