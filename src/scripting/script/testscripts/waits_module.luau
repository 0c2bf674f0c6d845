-- Required by waits.luau: a module body has no thread that can yield.
return workspace:WaitForChild("never there")
