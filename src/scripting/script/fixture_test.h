// A runtime over a fresh data model with a hand-driven clock, collecting what scripts print.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/files/memory_tree.h"
#include "scripting/dm/data_model.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {

class TestClock final : public clock::Monotonic {
 public:
  clock::Nanos Now() const override { return now; }
  clock::Nanos now = 100 * clock::kSecond;
};

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { make(); }

  void make(RuntimeOptions options = {}) {
    runtime.reset();
    options.Clock = &clock;
    options.Statistics = false;
    runtime = std::make_unique<Runtime>(model, options);
    runtime->Print = [this](std::string_view kind, std::string_view line) {
      lines.push_back(kind == "print" ? std::string(line) : std::string(kind) + ": " + std::string(line));
    };
  }

  // Runs a script named "main"; its error text, or "".
  std::string Run(std::string_view source) {
    auto done = runtime->Run(source, "main");
    return done ? "" : done.error().Text();
  }

  // The lines printed so far joined by "\n", then cleared.
  std::string Printed() {
    std::string out;
    for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
    lines.clear();
    return out;
  }

  void Mount(std::string alias, const std::vector<std::pair<std::string, std::string>>& files) {
    auto tree = std::make_shared<files::MemoryTree>();
    for (const auto& [name, content] : files) ASSERT_TRUE(tree->Add(name, content).has_value()) << name;
    runtime->Mount(std::move(alias), tree);
  }

  TestClock clock;
  dm::DataModel model;
  std::unique_ptr<Runtime> runtime;
  std::vector<std::string> lines;
};

}  // namespace tarvik::script
