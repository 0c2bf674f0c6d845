-- La pantalla del jugador de un juego propio hecho desde cero.
--
-- Corre en la máquina de cada jugador como script local, con solo lo que abren sus permisos
-- ("ui" y "channel" en base.toml). La referencia de los scripts del cliente está en
-- sdk/client-api.md. Lo que muestra lo manda el servidor (scripts/juego.lua) por el canal
-- "puntos"; el botón le avisa al servidor, que es quien cuenta.
local React = require("@pkg/@jsdotlua/react")
local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")

local starter = game:GetService("StarterGui")
for _, part in { "Panel", "Backpack", "Spells", "Chat", "Minimap" } do
	starter:SetCoreGuiEnabled(Enum.CoreGuiType[part], false)
end

local storage = game:GetService("ReplicatedStorage")
local canal = Instance.new("RemoteEvent")
canal.Name = "puntos"
canal.Parent = storage

local e = React.createElement

local function Panel(props)
	local estado = props.estado
	local hijos = {
		Titulo = e("TextLabel", {
			LayoutOrder = 0,
			Size = UDim2.fromOffset(220, 24),
			BackgroundTransparency = 1,
			TextColor3 = Color3.fromRGB(239, 220, 174),
			TextSize = 18,
			Text = "Puntos: " .. tostring(estado.mios),
		}),
	}
	for i, fila in estado.tabla do
		hijos["Fila" .. i] = e("TextLabel", {
			LayoutOrder = i,
			Size = UDim2.fromOffset(220, 20),
			BackgroundTransparency = 1,
			TextColor3 = Color3.fromRGB(220, 210, 190),
			TextSize = 14,
			Text = tostring(fila.nombre) .. ": " .. tostring(fila.puntos),
		})
	end
	hijos.Boton = e("TextButton", {
		LayoutOrder = #estado.tabla + 1,
		Size = UDim2.fromOffset(120, 28),
		BackgroundColor3 = Color3.fromRGB(120, 86, 40),
		TextColor3 = Color3.fromRGB(255, 244, 214),
		TextSize = 16,
		Text = "¡Punto!",
		[React.Event.Activated] = function()
			canal:FireServer({ click = true })
		end,
	})
	hijos.Lista = e("UIListLayout", { SortOrder = Enum.SortOrder.LayoutOrder, Padding = UDim.new(0, 4) })
	return e("Frame", {
		Position = UDim2.fromOffset(12, 12),
		Size = UDim2.fromOffset(240, 60 + 24 * #estado.tabla),
		BackgroundColor3 = Color3.fromRGB(40, 31, 24),
		BackgroundTransparency = 0.25,
	}, hijos)
end

local pantalla = Instance.new("ScreenGui")
pantalla.Name = "Puntos"
pantalla.ResetOnSpawn = false
pantalla.Parent = game:GetService("Players").LocalPlayer:WaitForChild("PlayerGui")

local raiz = ReactRoblox.createRoot(pantalla)
local function dibujar(estado)
	raiz:render(e(Panel, { estado = estado }))
end

dibujar({ mios = 0, tabla = {} })

-- Cada tabla que llega del servidor reemplaza lo que se ve.
canal.OnClientEvent:Connect(function(valor)
	if type(valor) ~= "table" then
		return
	end
	dibujar({
		mios = tonumber(valor.mios) or 0,
		tabla = type(valor.tabla) == "table" and valor.tabla or {},
	})
end)
