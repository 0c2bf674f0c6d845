// The shared table of script cases through the real script host (the client program in host
// mode, named by TARVIK_SCRIPT_HOST), each output equal to the same case's in this process
// with the same faces measuring text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "foundation/json/json.h"
#include "platform/os/process.h"
#include "scripting/clientscript/game.h"
#include "scripting/clientscript/script_cases_test.h"
#include "scripting/hostproc/host.h"
#include "scripting/hostproc/measurer.h"

namespace tarvik::hostproc {
namespace {

// Passes every frame through and keeps a copy of each output, its time left out.
class Recorder final : public exchange::Engine {
 public:
  Recorder(std::unique_ptr<exchange::Engine> engine, std::vector<exchange::Output>& outs)
      : engine_(std::move(engine)), outs_(outs) {}
  exchange::Output Frame(const exchange::Input& in) override {
    exchange::Output out = engine_->Frame(in);
    outs_.push_back(out);
    outs_.back().Spent = {};
    return out;
  }
  void Close() override { engine_->Close(); }
  bool Off() const override { return engine_->Off(); }
  void SwitchOff() override { engine_->SwitchOff(); }

 private:
  std::unique_ptr<exchange::Engine> engine_;
  std::vector<exchange::Output>& outs_;
};

exchange::Starter recording(const exchange::Starter& start, std::vector<exchange::Output>& outs) {
  return [start, &outs](const std::vector<exchange::Package>& packages, const exchange::Store& store,
                        const std::optional<exchange::UI>& ui) -> Result<std::unique_ptr<exchange::Engine>> {
    TRY(auto engine, start(packages, store, ui));
    return std::unique_ptr<exchange::Engine>(std::make_unique<Recorder>(std::move(engine), outs));
  };
}

exchange::Starter realHost(const std::string& path) {
  return [path](const std::vector<exchange::Package>& packages, const exchange::Store& store,
                const std::optional<exchange::UI>& ui) -> Result<std::unique_ptr<exchange::Engine>> {
    TRY(auto host,
        Host::StartWith(path, packages, store, ui, [](std::string_view line) { ADD_FAILURE() << line; }));
    EXPECT_TRUE(host->Isolated());
    return std::unique_ptr<exchange::Engine>(std::move(host));
  };
}

TEST(RealHost, TheScriptCasesAnswerAsInProcess) {
  const auto program = os::Getenv("TARVIK_SCRIPT_HOST");
  if (!program) GTEST_SKIP() << "TARVIK_SCRIPT_HOST names no script host program";
  auto faces = FaceMeasurer::Load();
  ASSERT_TRUE(faces) << faces.error().Text();
  std::vector<exchange::Output> inProcess, hosted;
  clientscript::testing::RunScriptCases(recording(clientscript::InProcessMeasuring(**faces), inProcess));
  clientscript::testing::RunScriptCases(recording(realHost(*program), hosted));
  ASSERT_EQ(hosted.size(), inProcess.size());
  ASSERT_GT(hosted.size(), 0u);
  for (size_t i = 0; i < hosted.size(); ++i) {
    if (hosted[i] == inProcess[i]) continue;
    ADD_FAILURE() << "frame " << i << "\nthrough the host: " << json::Encode(hosted[i]).value_or("?")
                  << "\nin process: " << json::Encode(inProcess[i]).value_or("?");
  }
}

// Text laid out and measured in the host comes out as the client's own faces measure it: the
// label's automatic width, its bounds and the draw list match the in-process engine with those
// faces, and differ from the rough measure without them.
TEST(RealHost, TextIsMeasuredWithTheClientsFaces) {
  const auto program = os::Getenv("TARVIK_SCRIPT_HOST");
  if (!program) GTEST_SKIP() << "TARVIK_SCRIPT_HOST names no script host program";
  auto faces = FaceMeasurer::Load();
  ASSERT_TRUE(faces) << faces.error().Text();
  const auto package = clientscript::testing::Pkg("base", {{"main.lua", R"(
    local gui = Instance.new("ScreenGui")
    local label = Instance.new("TextLabel", gui)
    label.Text = "Hola, mundo: Wiii"
    label.TextSize = 23
    label.Font = Enum.Font.GothamBold
    label.Size = UDim2.new(0, 10, 0, 40)
    label.AutomaticSize = Enum.AutomaticSize.X
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
    task.spawn(function()
      task.wait()
      print(label.TextBounds, label.AbsoluteSize)
    end)
  )"}},
                                                  {"ui"});
  auto run = [&](const exchange::Starter& start) {
    std::vector<exchange::Output> outs;
    auto engine = start({package}, {}, std::nullopt);
    EXPECT_TRUE(engine) << engine.error().Text();
    if (!engine) return outs;
    for (int64_t tick = 1; tick <= 3; ++tick) {
      outs.push_back((*engine)->Frame(clientscript::testing::At(tick)));
      outs.back().Spent = {};
    }
    return outs;
  };
  const auto hosted = run(realHost(*program));
  const auto inProcess = run(clientscript::InProcessMeasuring(**faces));
  const auto rough = run(clientscript::InProcess);
  ASSERT_EQ(hosted.size(), 3u);
  EXPECT_FALSE(hosted[0].GUI.empty());
  EXPECT_EQ(json::Encode(hosted).value_or("?"), json::Encode(inProcess).value_or("?"));
  EXPECT_NE(json::Encode(hosted).value_or("?"), json::Encode(rough).value_or("?"));
  std::string printed;
  for (const auto& out : hosted)
    for (const auto& line : out.Log) printed += line + "\n";
  EXPECT_THAT(printed, testing::HasSubstr("print: "));
}

// Instances hold their memory outside the script heap; a script that piles them up meets the
// host's limits, and the client only sees the scripts end.
TEST(RealHost, ScriptsThatFillTheHostsMemoryEndThere) {
  const auto program = os::Getenv("TARVIK_SCRIPT_HOST");
  if (!program) GTEST_SKIP() << "TARVIK_SCRIPT_HOST names no script host program";
  const auto package = clientscript::testing::Pkg("base", {{"main.lua", R"(
    local name = string.rep("n", 60000)
    game:GetService("RunService").RenderStepped:Connect(function()
      for i = 1, 4000 do
        local f = Instance.new("Folder")
        f.Name = name
        f:SetAttribute("a", name)
        f.Parent = workspace
      end
    end)
  )"}});
  auto host = realHost(*program)({package}, {}, std::nullopt);
  ASSERT_TRUE(host) << host.error().Text();
  std::vector<std::string> reports;
  for (int64_t tick = 1; tick <= 200 && reports.empty(); ++tick) {
    const exchange::Output out = (*host)->Frame(clientscript::testing::At(tick));
    reports = out.Reports;
  }
  ASSERT_FALSE(reports.empty()) << "200 frames of instances ran out of nothing";
  EXPECT_THAT(reports.front(), testing::AnyOf(testing::HasSubstr("memory"), testing::HasSubstr("error"),
                                              testing::Eq("the scripts' process ended; they are off")))
      << reports.front();
}

// The host program brings only what scripts and their text need: a dependency that pulls in the
// client's window, pictures, sound, archives, HTTP or TLS would cost every game its libraries'
// pages a second time, and nothing else would show it.
TEST(RealHost, TheHostProgramMapsNoneOfTheClientsOtherLibraries) {
#if !defined(__linux__)
  GTEST_SKIP() << "reads the host's mappings from /proc";
#else
  const auto program = os::Getenv("TARVIK_SCRIPT_HOST");
  if (!program || !program->ends_with(kHostProgram))
    GTEST_SKIP() << "TARVIK_SCRIPT_HOST names no host program";
  const auto package = clientscript::testing::Pkg("base", {{"main.lua", R"(
    local gui = Instance.new("ScreenGui")
    local label = Instance.new("TextLabel", gui)
    label.Text = "Hola"
    label.AutomaticSize = Enum.AutomaticSize.X
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
  )"}},
                                                  {"ui"});
  auto host = Host::StartWith(*program, {package}, {}, std::nullopt, [](std::string_view) {});
  ASSERT_TRUE(host) << host.error().Text();
  EXPECT_FALSE((*host)->Frame(clientscript::testing::At(1)).GUI.empty());
  // The file names of the host's mappings, its program among them.
  std::ifstream maps("/proc/" + std::to_string((*host)->Pid()) + "/maps");
  std::set<std::string> mapped;
  for (std::string line; std::getline(maps, line);)
    if (const size_t slash = line.rfind('/'); slash != std::string::npos)
      mapped.insert(line.substr(slash + 1));
  ASSERT_TRUE(mapped.contains(std::string(kHostProgram)));
  for (const std::string_view library :
       {"libSDL2", "libcrypto.", "libssl.", "libcurl", "libarchive.", "libvorbis", "libsecret",
        "libcpp-httplib", "libtomlplusplus", "libasound", "libX11"})
    for (const std::string& name : mapped) EXPECT_FALSE(name.starts_with(library)) << name;
#endif
}

TEST(RealHost, TheSampleClientPackageRuns) {
  const auto program = os::Getenv("TARVIK_SCRIPT_HOST");
  if (!program) GTEST_SKIP() << "TARVIK_SCRIPT_HOST names no script host program";
  clientscript::testing::RunSampleClient(realHost(*program));
}

}  // namespace
}  // namespace tarvik::hostproc
