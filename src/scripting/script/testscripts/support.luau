-- Checks shared by the test scripts. Each script ends by printing "ok"; the driver fails any
-- script that ends without it or reports an error.
local T = {}

local function show(v)
	if type(v) == "string" then
		return string.format("%q", v)
	end
	return tostring(v)
end

function T.eq(got, want, what)
	if got ~= want then
		error(string.format("%s: got %s, want %s", what or "value", show(got), show(want)), 2)
	end
end

-- fn(...) must fail with an error whose text contains want.
function T.fails(want, fn, ...)
	local ok, err = pcall(fn, ...)
	if ok then
		error(string.format("no error, want one containing %s", show(want)), 2)
	end
	if not string.find(tostring(err), want, 1, true) then
		error(string.format("error %s, want one containing %s", show(tostring(err)), show(want)), 2)
	end
end

-- The items of a list joined by commas, instances by name.
function T.names(list)
	local out = {}
	for i, v in list do
		out[i] = tostring(v)
	end
	return table.concat(out, ",")
end

return T
