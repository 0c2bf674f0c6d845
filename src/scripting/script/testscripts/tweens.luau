local T = require("@t/support")
local tweens = game:GetService("TweenService")

local frame = Instance.new("Frame")
local tween =
	tweens:Create(frame, TweenInfo.new(0.5, Enum.EasingStyle.Linear), { BackgroundTransparency = 1 })
T.eq(tween.ClassName, "Tween", "Create makes a Tween")
T.eq(frame.BackgroundTransparency, 0, "nothing moves before Play")
local done
tween.Completed:Connect(function(state)
	done = state
end)
tween:Play()
task.wait(0.25)
T.eq(frame.BackgroundTransparency > 0 and frame.BackgroundTransparency < 1, true, "half way")
tween:Pause()
local paused = frame.BackgroundTransparency
task.wait(0.3)
T.eq(frame.BackgroundTransparency, paused, "a paused tween stays")
tween:Play()
task.wait(0.6)
T.eq(frame.BackgroundTransparency, 1, "finished")
T.eq(done, Enum.PlaybackState.Completed, "Completed fired")

local other = tweens:Create(frame, TweenInfo.new(1), { Size = UDim2.fromOffset(10, 10) })
other:Play()
other:Cancel()
T.eq(other.PlaybackState, Enum.PlaybackState.Cancelled, "Cancel")

T.fails("TweenService:Create: Bogus is not a property of Frame", function()
	tweens:Create(frame, TweenInfo.new(), { Bogus = 1 })
end)
T.fails("TweenService:Create: AutomaticSize can't be tweened", function()
	tweens:Create(frame, TweenInfo.new(), { AutomaticSize = Enum.AutomaticSize.X })
end)
T.fails("bad argument #3 (TweenInfo expected", function()
	tweens:Create(frame, {}, {})
end)
T.fails("bad argument #2 (Instance expected)", function()
	tweens:Create(nil, TweenInfo.new(), {})
end)

print("ok")
