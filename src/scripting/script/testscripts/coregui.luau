local T = require("@t/support")
local starter = game:GetService("StarterGui")
local Core = Enum.CoreGuiType

local fired = {}
starter.CoreGuiChanged:Connect(function(item, enabled)
	table.insert(fired, item.Name .. "=" .. tostring(enabled))
end)
local function take()
	local out = table.concat(fired, ",")
	table.clear(fired)
	return out
end

starter:SetCoreGuiEnabled(Core.Chat, false)
starter:SetCoreGuiEnabled(Core.Chat, false)
T.eq(take(), "Chat=false", "switching off twice fires once")
T.eq(starter:GetCoreGuiEnabled(Core.Chat), false, "Chat is off")
T.eq(starter:GetCoreGuiEnabled(Core.All), false, "All is off once one part is")
starter:SetCoreGuiEnabled(Core.Chat, true)
T.eq(take(), "Chat=true", "on again")
T.eq(starter:GetCoreGuiEnabled(Core.All), true, "everything on")

starter:SetCoreGuiEnabled(Core.Backpack, false)
take()
starter:SetCoreGuiEnabled(Core.All, false)
T.eq(
	take(),
	"PlayerList=false,Health=false,Chat=false,EmotesMenu=false,SelfView=false,Captures=false,Panel=false,Spells=false,Minimap=false",
	"All fires for each part that changed, never for All"
)
starter:SetCoreGuiEnabled(Core.Health, 0)
T.eq(take(), "Health=true", "only nil and false switch off")
starter:SetCoreGuiEnabled(Core.Health)
T.eq(take(), "Health=false", "an absent value switches off")

T.fails("bad argument #2 (Enum.CoreGuiType expected)", function()
	starter:SetCoreGuiEnabled("Chat", true)
end)
T.fails("bad argument #2 (Enum.CoreGuiType expected)", function()
	starter:GetCoreGuiEnabled(Enum.KeyCode.A)
end)

print("ok")
