// A studio switched on over a fake editor: the tests of the tabs answer each request with a
// function of their own, hold the setter's changes at a gate, and settle the frame loop until
// what they wait for happened.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/json/json.h"
#include "ui/studio/panel.h"
#include "ui/studio/settle_testing.h"
#include "ui/studio/studio.h"

namespace tarvik::studiomode::testing {

class TabTest : public ::testing::Test {
 protected:
  TabTest() {
    session_->Call = [this](const tasks::StopToken&, std::string_view text) -> Result<std::string> {
      auto r = json::Decode<studio::Request>(text);
      std::unique_lock hold(mutex_);
      if (r->Op.ends_with("_set") || r->Op == "option_reset") {
        ++held_;
        gate_.wait(hold, [&] { return open_; });
      }
      requests_.push_back(*r);
      hold.unlock();  // an answer may wait for the test
      if (r->Op == "hello") return std::string(R"({"ok":true,"draft":true})");
      if (answer) return answer(*r);
      return std::string(R"({"ok":true})");
    };
    studio_.Bind(game_, reinterpret_cast<clientcore::Link*>(this));
    studio_.Toggle();
    EXPECT_TRUE(until([&] { return studio_.On(); }));
    clear();
  }
  ~TabTest() override {
    hold(false);
    studio_.Close();
  }

  void hold(bool closed) {
    {
      std::scoped_lock lock(mutex_);
      open_ = !closed;
    }
    gate_.notify_all();
  }
  // How many changes reached the editor, the one at a closed gate included.
  int held() {
    std::scoped_lock lock(mutex_);
    return held_;
  }
  bool until(const std::function<bool()>& done) { return SettleUntil(studio_, done); }
  // Settles until no step is running, then gives the requests of the given op.
  std::vector<studio::Request> sent(std::string_view op = {}) {
    settle();
    std::scoped_lock lock(mutex_);
    std::vector<studio::Request> out;
    for (const auto& r : requests_)
      if (op.empty() || r.Op == op) out.push_back(r);
    return out;
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      studio_.Settle();
    }
  }
  void clear() {
    settle();
    std::scoped_lock lock(mutex_);
    requests_.clear();
  }

  // The reply text to a request; "ok" alone when unset.
  std::function<std::string(const studio::Request&)> answer;

  std::shared_ptr<StudioSession> session_ = std::make_shared<StudioSession>();
  Studio studio_{studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                                       -> Result<std::shared_ptr<StudioSession>> { return session_; }}};
  Panel panel_{studio_};
  clientcore::Game game_{clientcore::GameContent{}};
  std::mutex mutex_;
  std::condition_variable gate_;
  bool open_ = true;
  int held_ = 0;
  std::vector<studio::Request> requests_;
};

}  // namespace tarvik::studiomode::testing
