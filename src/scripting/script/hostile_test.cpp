#include <gtest/gtest.h>

#include "scripting/script/fixture_test.h"

namespace tarvik::script {
namespace {

// Scripts that try to break the host end in script errors, and the host goes on.
class HostileScripts : public RuntimeTest {
 protected:
  HostileScripts() {
    RuntimeOptions options;
    options.Setup.push_back([](Runtime& r) {
      r.Def("Instance", {{"Destroy",
                          [](luau::State&, const dm::InstanceRef& self) {
                            self->Destroy();
                            return 0;
                          }},
                         {"Clone", [&r](luau::State& s, const dm::InstanceRef& self) {
                            auto copy = self->Clone(&r.WorkBudget());
                            if (!copy) s.RaiseError("{}", copy.error().Text());
                            return s.Return(r.Handle(*copy));
                          }}});
    });
    make(std::move(options));
    runtime->Steps = 1'000'000;
  }
};

TEST_F(HostileScripts, SelfSpawningEndsInAStackOverflow) {
  EXPECT_EQ(Run("local function f() task.spawn(f) end f()"), "");
  const std::string printed = Printed();
  EXPECT_NE(printed.find("C stack overflow"), std::string::npos) << printed;
}

TEST_F(HostileScripts, HandlersThatDestroyTheirOwnInstance) {
  EXPECT_EQ(Run(R"(
    local f = Instance.new('Folder', workspace)
    f.Destroying:Connect(function() f:Destroy() f.Parent = workspace end)
    f.ChildAdded:Connect(function(c) c.Parent = nil f:Destroy() end)
    Instance.new('Folder', f)
    print(f.Parent)
  )"),
            "");
  EXPECT_EQ(Printed(), "nil");
}

TEST_F(HostileScripts, DoublingClonesAreChargedToTheBudget) {
  // Thirty doublings would make 2^30 instances in a few hundred script steps.
  runtime->Steps = 100'000;
  const std::string error = Run("local f = Instance.new('Folder') for i = 1, 30 do f:Clone().Parent = f end");
  EXPECT_EQ(error, "main:1: Clone: the script's budget ended");
  EXPECT_EQ(runtime->Overruns, 1);
}

TEST_F(HostileScripts, EndlessLoopsInsidePcallStillEnd) {
  EXPECT_EQ(Run("while true do pcall(function() while true do end end) end"), "main:1: ran out of steps");
  EXPECT_EQ(Run("print('next script runs')"), "");
  EXPECT_EQ(Printed(), "next script runs");
  EXPECT_EQ(runtime->Overruns, 1);
}

TEST_F(HostileScripts, HugeAndNaNNumbersEverywhere) {
  EXPECT_EQ(Run(R"(
    local v = Vector2.new(0/0, 1e308) * 1e308
    print(v.X ~= v.X, v.Magnitude, UDim2.fromScale(math.huge, -math.huge))
    local i = Instance.new('IntValue') i.Value = -1e309
    local l = Instance.new('TextLabel') l.TextXAlignment = 1e300
  )"),
            "main:5: invalid value for TextXAlignment (Enum.TextXAlignment expected, got number)");
  EXPECT_EQ(Printed(), "true inf {+Inf, 0}, {-Inf, 0}");
}

}  // namespace
}  // namespace tarvik::script
