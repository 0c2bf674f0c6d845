local T = require("@t/support")

local box = Instance.new("Folder", workspace)
local early = Instance.new("Folder", box)
early.Name = "early"
T.eq(box:WaitForChild("early"), early, "an existing child returns at once")

-- A waiting thread wakes during the parenting that adds the child, before it returns.
local order = {}
task.spawn(function()
	local got = box:WaitForChild("late", 5)
	table.insert(order, "woke:" .. got.Name)
end)
local other = Instance.new("Folder")
other.Name = "other"
other.Parent = box
table.insert(order, "other added")
local late = Instance.new("Folder")
late.Name = "late"
late.Parent = box
table.insert(order, "late added")
T.eq(table.concat(order, ","), "other added,woke:late,late added", "WaitForChild order")

-- A rename does not wake a waiter; the module body cannot yield at all.
local woke = false
task.spawn(function()
	box:WaitForChild("renamed")
	woke = true
end)
early.Name = "renamed"
T.eq(woke, false, "renaming a child does not wake the waiter")
T.fails("WaitForChild may only be called from a thread that can yield", function()
	require("@t/waits_module")
end)

-- A handler that destroys the instance being waited on: the waiter stays suspended, nothing breaks.
local doomed = Instance.new("Folder", workspace)
local after = "waiting"
task.spawn(function()
	doomed:WaitForChild("never")
	after = "woke"
end)
doomed.ChildAdded:Connect(function(child)
	child.Parent = workspace
	doomed:Destroy()
end)
local first = Instance.new("Folder")
first.Name = "first"
first.Parent = doomed
T.eq(after, "waiting", "the waiter was not woken")
T.eq(doomed.Parent, nil, "destroyed by its own handler")
T.eq(workspace:FindFirstChild("first") ~= nil, true, "the child moved away")

-- Signals fired by BindableEvent reach waiting threads with their values.
local event = Instance.new("BindableEvent")
local got
task.spawn(function()
	got = table.pack(event.Event:Wait())
end)
local payload = {}
event:Fire(1, "two", payload, Vector2.new(3, 4))
T.eq(got.n, 4, "all values arrive")
T.eq(got[3], payload, "tables pass as the same table")
T.eq(got[4], Vector2.new(3, 4), "data types arrive as values")

task.wait(0.2)
print("ok")
