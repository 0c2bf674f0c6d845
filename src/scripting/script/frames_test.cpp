// Long runs: a GUI that scripts animate and the player clicks, frame after frame, must hold on
// to nothing that the frames before made.
#include <gtest/gtest.h>

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "scripting/dmgui/gui.h"
#include "scripting/script/fixture_test.h"
#include "scripting/script/method_sets.h"

namespace tarvik::script {
namespace {

struct Counts {
  int64_t luauBytes = 0;  // the engine's heap after a full collection
  size_t live = 0;        // instances in the data model's index
  size_t waiting = 0;     // scheduled threads and functions
  int64_t heapBytes = 0;  // the host's heap in use, where the C library tells
};

class Frames : public RuntimeTest {
 protected:
  Counts Measure() {
    Counts c{runtime->Vm().Memory(true), model.LiveCount(), runtime->Waiting(), 0};
#ifdef __GLIBC__
    c.heapBytes = static_cast<int64_t>(mallinfo2().uordblks);
#endif
    return c;
  }

  // One frame as the client runs it: input, the scheduler and tweens, then layout when due.
  void Frame(int n) {
    dmgui::Gui& gui = runtime->Gui().Gui();
    const dm::Vector2 pointer{static_cast<double>(20 + n % 40), 20};
    runtime->Within([&] {
      gui.Feed({.Kind = 1, .Pos = pointer});
      if (n % 4 == 0) gui.Feed({.Kind = 2, .Pos = pointer});
      if (n % 4 == 1) gui.Feed({.Kind = 3, .Pos = pointer});
      if (n % 8 == 2) gui.Feed({.Kind = 5, .Key = "Space"});
      if (n % 8 == 3) gui.Feed({.Kind = 6, .Key = "Space"});
    });
    runtime->Step(1.0 / 60);
    if (gui.LayoutDue(model.Changes().first, screen_)) {
      runtime->Within([&] { gui.Layout(playerGui_, screen_, &runtime->WorkBudget()); });
      gui.Rehover();
    }
  }

  dm::InstanceRef playerGui_ = model.LocalPlayer("me")->FindFirstChild("PlayerGui");
  dm::Vector2 screen_{320, 200};
};

TEST_F(Frames, HundredThousandFramesOfInputAndTweensKeepMemoryFlat) {
  ASSERT_EQ(Run(R"(
    local gui = game:GetService('Players').LocalPlayer.PlayerGui
    local screen = Instance.new('ScreenGui', gui)
    local button = Instance.new('TextButton', screen)
    button.Size = UDim2.fromOffset(100, 60)
    local tweens = game:GetService('TweenService')
    local clicks, keys = 0, 0
    button.MouseButton1Click:Connect(function()
      clicks += 1
      button.Text = 'clicked ' .. clicks
      tweens:Create(button, TweenInfo.new(0.05), {BackgroundTransparency = clicks % 2}):Play()
    end)
    button.MouseEnter:Connect(function() button.BackgroundColor3 = Color3.new(1, 0, 0) end)
    game:GetService('UserInputService').InputBegan:Connect(function(input) keys += 1 end)
    game:GetService('ContextActionService'):BindAction('jump', function() return Enum.ContextActionResult.Pass end,
      false, Enum.KeyCode.Space)
    game:GetService('RunService').RenderStepped:Connect(function()
      local t = {clicks, keys}
      task.defer(function() button.Name = 'B' .. #t end)
    end)
  )"),
            "");
  for (int n = 0; n < 5000; ++n) Frame(n);
  const Counts before = Measure();
  for (int n = 5000; n < 105000; ++n) Frame(n);
  const Counts after = Measure();
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(runtime->Overruns, 0);
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(after.waiting, before.waiting);
  // Small drifts are the allocators' own; a leak of even a few bytes a frame would show as
  // hundreds of kilobytes here.
  EXPECT_LT(after.luauBytes - before.luauBytes, 64 << 10) << before.luauBytes << " -> " << after.luauBytes;
  EXPECT_LT(after.heapBytes - before.heapBytes, 256 << 10) << before.heapBytes << " -> " << after.heapBytes;
  // The clicks did arrive: one every four frames but the first, which came before any layout.
  ASSERT_EQ(Run("print(game:GetService('Players').LocalPlayer.PlayerGui.ScreenGui:FindFirstChildOfClass('"
                "TextButton').Text)"),
            "");
  EXPECT_EQ(Printed(), "clicked 26249");
}

}  // namespace
}  // namespace tarvik::script
