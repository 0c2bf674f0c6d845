-- Las opciones con las que se creó este juego en CREAR SERVIDOR del launcher.
--
-- Viven en rules/custom.toml, tabla "opciones": el game master las cambia como cualquier otra
-- regla. Actúan encima de lo que ya hace la base: una base con sus propias tasas las conserva, y
-- estas las multiplican.
local opciones = (world.rules("custom") or {}).opciones or {}

local experiencia = tonumber(opciones.experiencia) or 1
local oro = tonumber(opciones.oro) or 1

-- Un manejador recibe lo que ya dieron los manejadores anteriores, o el valor de la base.
if experiencia ~= 1 then
	hook("creature_exp", function(event, value)
		return math.floor((event.result or value) * experiencia)
	end)
end

if oro ~= 1 then
	hook("creature_gold", function(event, value)
		return math.floor((event.result or value) * oro)
	end)
end

if opciones.pvp == false then
	hook("can_attack", function()
		return false, "safe_map"
	end)
end
