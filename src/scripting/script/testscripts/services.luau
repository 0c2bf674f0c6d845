local T = require("@t/support")

-- Service lookups.
T.eq(game:FindService("HttpService"), nil, "FindService does not make a service")
local http = game:GetService("HttpService")
T.eq(http.Parent, game, "GetService makes it under the root")
T.eq(game:FindService("HttpService"), http, "FindService finds it once made")
T.eq(game:GetService("HttpService"), http, "one service per class")
T.eq(game:FindService("Nothing Here"), nil, "FindService never fails")
T.fails('"Folder" is not a valid Service name', function()
	game:GetService("Folder")
end)
T.fails('"a\\nb" is not a valid Service name', function()
	game:GetService("a\nb")
end)
T.eq(game:IsLoaded(), true, "IsLoaded")

-- Players and RunService.
local players = game:GetService("Players")
T.eq(#players:GetPlayers(), 0, "no players before the local one")
local run = game:GetService("RunService")
T.eq(run:IsClient(), true, "IsClient")
T.eq(run:IsServer() or run:IsStudio(), false, "not server, not studio")
T.eq(run:IsRunning(), true, "IsRunning")

-- BindableEvent: handlers get the values converted back; Fire on another class panics.
local event = Instance.new("BindableEvent")
local args
event.Event:Connect(function(...)
	args = table.pack(...)
end)
local t = {}
event:Fire(t, nil, 3)
T.eq(args.n, 3, "nil keeps its place")
T.eq(args[1], t, "the same table")
T.eq(args[3], 3, "numbers")
T.fails("panic in BindableEvent:Fire: no Event signal", function()
	event.Fire(Instance.new("Folder"), 1)
end)

-- Sound.
local sound = Instance.new("Sound")
sound:Play()
T.eq(sound.Playing, true, "Play")
sound:Stop()
T.eq(sound.Playing, false, "Stop")

print("ok")
