-- Un juego propio, desde cero.
--
-- El servidor es la verdad del juego: lo que pasa acá vale para todos, y lo que cada jugador ve
-- en su pantalla (client/main.lua) solo muestra lo que el servidor le cuenta. La referencia de
-- los scripts del servidor está en sdk/server-api.md.
--
-- Este archivo apaga todos los sistemas de juego de la base (combate, experiencia, oficios,
-- comercio...): queda el mundo 2D, sus jugadores y sus criaturas, y las primitivas del motor.
-- Para dejar prendido alguno, poné su nombre en KEEP; por ejemplo, para que las criaturas sigan
-- pensando:
--
--   local KEEP = { think = true }
local KEEP = {}

for name, system in pairs(systems) do
	if type(system) == "function" and not KEEP[name] then
		systems[name] = function() end
	end
end

-- Un juego de ejemplo: cada clic en "¡Punto!" suma un punto, y todos ven la tabla.
local puntos = {} -- por id de jugador
local jugadores = {} -- por id de jugador

local function tabla()
	local filas = {}
	for id, player in pairs(jugadores) do
		table.insert(filas, { nombre = player.name, puntos = puntos[id] or 0 })
	end
	table.sort(filas, function(a, b)
		if a.puntos ~= b.puntos then
			return a.puntos > b.puntos
		end
		return a.nombre < b.nombre
	end)
	return filas
end

local function contar()
	local filas = tabla()
	for id, player in pairs(jugadores) do
		-- Protegido: un jugador que se está yendo no frena el juego de los demás.
		pcall(player.send, player, "puntos", { mios = puntos[id] or 0, tabla = filas })
	end
end

hook("on_login", function(player)
	jugadores[player.id] = player
	puntos[player.id] = 0
	contar()
end)

hook("on_logout", function(player)
	jugadores[player.id] = nil
	puntos[player.id] = nil
	contar()
end)

hook("client_message", function(player, channel, value)
	if channel ~= "puntos" or type(value) ~= "table" or value.click ~= true then
		return
	end
	if puntos[player.id] == nil then
		return
	end
	puntos[player.id] += 1
	contar()
end)
