// A VM with a hand-driven clock for the engine bridge's tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "scripting/luau/vm.h"

namespace tarvik::luau {

class FakeClock final : public clock::Monotonic {
 public:
  clock::Nanos Now() const override {
    now += step;
    return now;
  }
  mutable clock::Nanos now = 100 * clock::kSecond;
  clock::Nanos step = 0;  // added at every reading
};

// Runs a chunk named "main" on a VM; the failure text, or "" on success.
inline std::string RunOn(VM& vm, std::string_view source) {
  auto fn = vm.Load(source, "main");
  if (!fn) return fn.error().Text();
  auto results = vm.PCall(*fn, 0);
  return results ? "" : results.error().Text();
}

class VmTest : public ::testing::Test {
 protected:
  explicit VmTest(VmOptions options = {}) {
    options.Clock = &clock;
    options.Statistics = false;
    vm = std::make_unique<VM>(std::move(options));
  }

  // Runs a chunk named "main"; the failure text, or "" on success.
  std::string Run(std::string_view source) { return RunOn(*vm, source); }

  // The first result of a chunk named "main" (nil on failure, reported to the test).
  Value Eval(std::string_view source) {
    auto fn = vm->Load(source, "main");
    EXPECT_TRUE(fn.has_value()) << fn.error().Text();
    if (!fn) return {};
    auto results = vm->PCall(*fn, 1);
    EXPECT_TRUE(results.has_value()) << results.error().Text();
    return results && !results->empty() ? results->front() : Value();
  }

  void SetGlobal(std::string_view name, HostFunction fn) {
    vm->Globals().RawSetString(name, vm->NewNamedFunction(std::string(name), std::move(fn)));
  }

  FakeClock clock;
  std::unique_ptr<VM> vm;
};

}  // namespace tarvik::luau
