local T = require("@t/support")
local tags = game:GetService("CollectionService")

local a = Instance.new("Folder", workspace)
a.Name = "a"
local b = Instance.new("Folder", a)
b.Name = "b"
local loose = Instance.new("Folder")

T.eq(#a:GetTags(), 0, "no tags: an empty table")
a:AddTag("zeta")
a:AddTag("alpha")
a:AddTag("mid")
T.eq(table.concat(a:GetTags(), ","), "alpha,mid,zeta", "tags come back sorted")
T.eq(table.concat(tags:GetTags(a), ","), "alpha,mid,zeta", "the service's GetTags takes the instance")

local added, removed = {}, {}
tags:GetInstanceAddedSignal("hot"):Connect(function(i)
	table.insert(added, i.Name)
end)
tags:GetInstanceRemovedSignal("hot"):Connect(function(i)
	table.insert(removed, i.Name)
end)
tags:AddTag(b, "hot")
tags:AddTag(b, "hot")
a:AddTag("hot")
loose:AddTag("hot")
T.eq(table.concat(added, ","), "b,a,Folder", "added fires once per new tag")
T.eq(tags:HasTag(b, "hot") and b:HasTag("hot"), true, "HasTag both ways")
T.eq(T.names(tags:GetTagged("hot")), "a,b", "GetTagged walks the tree in order, loose ones left out")

b:RemoveTag("hot")
tags:RemoveTag(b, "hot")
tags:RemoveTag(a, "never")
T.eq(table.concat(removed, ","), "b", "removed fires once, only for a tag it had")
local copy = a:Clone()
T.eq(copy:HasTag("hot"), true, "a clone keeps its tags")
T.eq(table.concat(added, ","), "b,a,Folder", "cloning fires nothing")

T.fails("bad argument #2 (Instance expected)", function()
	tags:AddTag("b", "hot")
end)
T.eq(tags:GetInstanceAddedSignal("hot"), tags:GetInstanceAddedSignal("hot"), "one signal per tag")

print("ok")
