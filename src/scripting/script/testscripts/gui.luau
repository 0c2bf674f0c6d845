local T = require("@t/support")
local input = game:GetService("UserInputService")
local textService = game:GetService("TextService")

-- Nothing has been fed: no keys, no buttons, the mouse at the origin, no focus.
T.eq(input:IsKeyDown(Enum.KeyCode.A), false, "IsKeyDown")
T.eq(input:IsKeyDown("A"), false, "no EnumItem gives false")
T.eq(input:IsMouseButtonPressed(Enum.UserInputType.MouseButton1), false, "IsMouseButtonPressed")
T.eq(input:GetMouseLocation(), Vector2.new(0, 0), "GetMouseLocation")
T.eq(input:GetFocusedTextBox(), nil, "no focus")

-- Focus moves between text boxes, with their events.
local screen = Instance.new("ScreenGui", game:GetService("Players"))
local one = Instance.new("TextBox", screen)
one.Name = "one"
local two = Instance.new("TextBox", screen)
two.Name = "two"
local log = {}
one.Focused:Connect(function()
	table.insert(log, "one focused")
end)
one.FocusLost:Connect(function(enter)
	table.insert(log, "one lost " .. tostring(enter))
end)
input.TextBoxFocused:Connect(function(box)
	table.insert(log, "service " .. box.Name)
end)
one:CaptureFocus()
T.eq(one:IsFocused(), true, "CaptureFocus")
T.eq(input:GetFocusedTextBox(), one, "GetFocusedTextBox")
two:CaptureFocus()
T.eq(one:IsFocused(), false, "focus moved")
one:ReleaseFocus()
T.eq(two:IsFocused(), true, "ReleaseFocus of another box does nothing")
two:ReleaseFocus()
T.eq(input:GetFocusedTextBox(), nil, "released")
T.eq(table.concat(log, ","), "one focused,service one,one lost false,service two", "focus events")

-- The default measurer: half the size per code point, one size high.
local size = textService:GetTextSize("abcd", 10, Enum.Font.Gotham, Vector2.new(0, 0))
T.eq(size, Vector2.new(20, 10), "no wrap when the frame has no width")
T.eq(textService:GetTextSize("abcd", 10, Enum.Font.Gotham, Vector2.new(7, 1)), Vector2.new(7, 30), "wrapped")
T.eq(textService:GetTextSize("ab", 10, nil, nil), Vector2.new(10, 10), "any font, no frame")
T.fails("bad argument #3 (number expected, got string)", function()
	textService:GetTextSize("ab", "big")
end)

print("ok")
