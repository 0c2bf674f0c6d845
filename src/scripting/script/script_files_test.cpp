// Runs each Luau test script carried with the tests on a fresh runtime. A script checks its own
// results and prints "ok" as its last line; it may wait, so the driver steps a few frames.
// support.luau and files named *_module.luau are required by the others, not run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/files/embedded.h"
#include "scripting/script/fixture_test.h"

TARVIK_EMBEDDED(ScriptTests)

namespace tarvik::script {
namespace {

constexpr std::string_view kSupport = "support.luau";

std::vector<std::string> scriptNames() {
  std::vector<std::string> names;
  for (const auto& file : embedded::ScriptTests().Files()) {
    if (file.path.ends_with(".luau") && file.path != kSupport && !file.path.ends_with("_module.luau"))
      names.emplace_back(file.path);
  }
  return names;
}

class ScriptFile : public RuntimeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ScriptFile, Passes) {
  runtime->Mount("t", std::make_shared<files::EmbeddedTree>(embedded::ScriptTests()));
  auto started = runtime->Start("@t/" + GetParam());
  ASSERT_TRUE(started) << started.error().Text();
  for (int frame = 0; frame < 30 && (lines.empty() || lines.back() != "ok"); ++frame) runtime->Step(0.1);
  const std::string printed = Printed();
  EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr("error: "))) << printed;
  EXPECT_TRUE(printed == "ok" || printed.ends_with("\nok")) << printed;
}

INSTANTIATE_TEST_SUITE_P(Luau, ScriptFile, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tarvik::script
