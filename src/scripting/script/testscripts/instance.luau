local T = require("@t/support")

-- A small tree: root > a (Folder) > b (Frame) > c (TextLabel); root > d (Folder).
local root = Instance.new("Folder")
root.Name = "root"
local a = Instance.new("Folder", root)
a.Name = "a"
local b = Instance.new("Frame", a)
b.Name = "b"
local c = Instance.new("TextLabel", b)
c.Name = "c"
local d = Instance.new("Folder", root)
d.Name = "d"

T.eq(T.names(root:GetChildren()), "a,d", "GetChildren")
T.eq(T.names(root:GetDescendants()), "a,b,c,d", "GetDescendants is depth first")
T.eq(#Instance.new("Folder"):GetChildren(), 0, "no children")

-- Searches.
T.eq(root:FindFirstChild("c"), nil, "FindFirstChild is not recursive by default")
T.eq(root:FindFirstChild("c", true), c, "recursive FindFirstChild")
T.eq(root:FindFirstChild(12), nil, "a number name is its text")
T.eq(a:FindFirstChildOfClass("GuiObject"), nil, "OfClass wants the exact class")
T.eq(a:FindFirstChildOfClass("Frame"), b, "OfClass")
T.eq(a:FindFirstChildWhichIsA("GuiObject"), b, "WhichIsA takes subclasses")
T.eq(root:FindFirstChildWhichIsA("TextLabel", true), nil, "WhichIsA looks at direct children only")
T.eq(c:FindFirstAncestor("a"), a, "FindFirstAncestor")
T.eq(c:FindFirstAncestor("c"), nil, "never the instance itself")
T.eq(c:FindFirstAncestorOfClass("Folder"), a, "nearest ancestor of the class")
T.eq(c:FindFirstAncestorOfClass("GuiObject"), nil, "OfClass is exact")
T.eq(c:FindFirstAncestorWhichIsA("GuiObject"), b, "WhichIsA")
T.eq(c:IsA("Instance") and c:IsA("GuiObject") and not c:IsA("Frame"), true, "IsA")
T.eq(c:IsDescendantOf(root), true, "IsDescendantOf")
T.eq(c:IsDescendantOf(c), false, "not its own descendant")
T.eq(root:IsAncestorOf(c), true, "IsAncestorOf")
T.eq(c:IsAncestorOf(c), false, "not its own ancestor")
T.fails("bad argument #2 (Instance expected)", function()
	c:IsDescendantOf("root")
end)
T.eq(c:GetFullName(), "root.a.b.c", "GetFullName outside the tree")
T.eq(workspace:GetFullName(), "Workspace", "GetFullName under the root")

-- Methods taken from one instance work on another; a dot call has no instance.
local find = root.FindFirstChild
T.eq(find(a, "b"), b, "a method value runs on the instance given")
T.fails("bad argument #1 (Instance expected)", function()
	root.FindFirstChild("a")
end)
T.fails("bad argument #2 (string expected, got no value)", function()
	root:FindFirstChild()
end)

-- Attributes: the value is checked first, nil removes.
c:SetAttribute("speed", 3)
c:SetAttribute("size", UDim2.new(1, 2, 3, 4))
c:SetAttribute("key", Enum.KeyCode.A)
T.eq(c:GetAttribute("speed"), 3, "number attribute")
T.eq(c:GetAttribute("size"), UDim2.new(1, 2, 3, 4), "data type attribute")
T.eq(c:GetAttribute("key"), Enum.KeyCode.A, "enum item attribute")
T.fails("bad argument #3 (an attribute holds a string, number, boolean or data type)", function()
	c:SetAttribute(nil, {})
end)
T.fails("bad argument #3", function()
	c:SetAttribute("x", b)
end)
T.fails("bad argument #3", function()
	c:SetAttribute("x", TweenInfo.new())
end)
local seen = 0
c:GetAttributeChangedSignal("speed"):Connect(function()
	seen += 1
end)
c:SetAttribute("speed", nil)
T.eq(c:GetAttribute("speed"), nil, "nil removes")
T.eq(seen, 1, "the attribute's signal fired")
local attrs = c:GetAttributes()
T.eq(attrs.size, UDim2.new(1, 2, 3, 4), "GetAttributes")
T.eq(attrs.speed, nil, "removed attributes are gone")

-- Property signals.
local changes = {}
c:GetPropertyChangedSignal("Text"):Connect(function()
	table.insert(changes, c.Text)
end)
c:GetPropertyChangedSignal("Name"):Connect(function()
	table.insert(changes, c.Name)
end)
c.Text = "hi"
c.Name = "label"
T.eq(table.concat(changes, ","), "hi,label", "property signals")
T.fails("Bogus is not a valid property name", function()
	c:GetPropertyChangedSignal("Bogus")
end)

-- Names read numbers as the engine writes them, text properties in the short form.
local label = Instance.new("TextLabel")
label.Name = 1e15
label.Text = 1e15
T.eq(label.Name, "1000000000000000", "a number name")
T.eq(label.Text, "1e+15", "a number text")
T.eq(label:FindFirstAncestor(1e15), nil, "search names too")

-- Clone copies the subtree with its attributes; Remove and Destroy.
local copy = a:Clone()
T.eq(copy.Parent, nil, "a clone has no parent")
T.eq(T.names(copy:GetDescendants()), "b,label", "the subtree is copied")
T.eq(copy.b.label:GetAttribute("key"), Enum.KeyCode.A, "attributes are copied")
d:Remove()
T.eq(d.Parent, nil, "Remove")
d.Parent = root
workspace:Remove()
T.eq(workspace.Parent, game, "Remove on a locked service does nothing")
a:ClearAllChildren()
T.eq(#a:GetChildren(), 0, "ClearAllChildren")
T.eq(b.Parent, nil, "destroyed children are detached")
root:Destroy()
T.fails("the instance was destroyed", function()
	root.Name = "again"
end)
T.eq(root:GetFullName(), "root", "a destroyed instance stays readable")

print("ok")
