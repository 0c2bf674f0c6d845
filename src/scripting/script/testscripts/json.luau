local T = require("@t/support")
local http = game:GetService("HttpService")
local enc = function(v)
	return http:JSONEncode(v)
end

local cases = {
	{ {}, "{}" },
	{ { 10, 20, x = 1 }, "[10,20]" },
	{ { [true] = 1 }, '{"":1}' },
	{ { b = 1, a = { c = "<&>" } }, '{"a":{"c":"\\u003c\\u0026\\u003e"},"b":1}' },
	{ { [1e15] = 1 }, '{"1e+15":1}' },
	{ { [1234567] = true, [0.5] = 1, [-3] = 2 }, '{"-3":2,"0.5":1,"1234567":true}' },
	{ { 1e21, 1e-7, 0.5, -0, 2 ^ 53 }, "[1e+21,1e-7,0.5,-0,9007199254740992]" },
	{ "\255a\u{2028}", '"\\ufffda\\u2028"' },
	{ Vector2.new(1, 2), "null" },
	{ { workspace, print }, "[null,null]" },
	{ nil, "null" },
	{ true, "true" },
}
for i, case in cases do
	T.eq(enc(case[1]), case[2], "JSONEncode case " .. i)
end
T.fails("json: unsupported value: NaN", enc, { 0 / 0 })
T.fails("json: unsupported value: +Inf", enc, { a = math.huge })

-- A table holding itself gives 65 levels and then nulls, without an error.
local self = {}
self[1] = self
local text = enc(self)
T.eq(select(2, string.gsub(text, "%[", "")), 65, "65 nested levels")
T.eq(string.find(text, "null", 1, true) ~= nil, true, "then null")

-- Holding itself twice would double at every level: stopped by the value count.
local twice = {}
twice[1] = twice
twice[2] = twice
T.fails("value too large to encode", enc, twice)

-- Decoding.
local list = http:JSONDecode("[1, null, 3]")
T.eq(list[1], 1, "first")
T.eq(list[2], nil, "a null leaves a hole")
T.eq(list[3], 3, "third")
local obj = http:JSONDecode(' {"a": {"b": [true]}, "n": null, "a2": "\\u003c", "a": 5} ')
T.eq(obj.a, 5, "a repeated member keeps the last value")
T.eq(obj.n, nil, "a null member is absent")
T.eq(obj.a2, "<", "escapes")
T.eq(http:JSONDecode("null"), nil, "top-level null")
local mixed = http:JSONDecode('\t{ "e": [ ], "o": {}, "s": "\\ud83d\\ude00\\ud800-\255", "n": -1.5e2 }\n')
T.eq(#mixed.e, 0, "an empty array")
T.eq(next(mixed.o), nil, "an empty object")
T.eq(mixed.s, "\u{1F600}\u{FFFD}-\u{FFFD}", "a pair, a lone surrogate and a broken byte")
T.eq(mixed.n, -150, "a number with a fraction and an exponent")
for _, bad in { "1 2", "{", "", "1e999", "[1,]", "nul", '{"a":1,}', '{"a" 1}', "[01]", '"\\x"', "{1:2}" } do
	T.fails("Can't parse JSON", function()
		http:JSONDecode(bad)
	end)
end

-- Deep text: a reasonable depth decodes, an absurd one is refused without harm.
local function nested(n)
	return string.rep('[{"a":', n) .. "1" .. string.rep("}]", n)
end
local deep = http:JSONDecode(nested(100))
for _ = 1, 100 do
	deep = deep[1].a
end
T.eq(deep, 1, "200 levels decode")
T.eq(#enc(http:JSONDecode(nested(100))) > 0, true, "and encode, cut at 65 levels")
for _, text in { nested(200), string.rep("[", 200000) } do
	T.fails("Can't parse JSON", function()
		http:JSONDecode(text)
	end)
end

-- Identifiers count from 1 in each runtime.
T.eq(http:GenerateGUID(), "{00000001-0000-4000-8000-000000001EEF}", "first identifier")
T.eq(http:GenerateGUID(false), "00000002-0000-4000-8000-000000003DDE", "second, without braces")

print("ok")
