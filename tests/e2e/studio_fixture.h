// The fixture of the studio's end-to-end tests: the requests of the editor that the stand-in
// received, chat lines, clicks at layout points, and opening studio mode with "/studio".
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "sample/library.h"
#include "sample/standin/received_testing.h"
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {

class StudioInGame : public PlayFromHandoff {
 protected:
  void TearDown() override {
    PlayFromHandoff::TearDown();
    if (library_) unsetenv("VEXAL_BIBLIOTECA");
  }
  // The sample asset library beside the base, where the game process started next finds it.
  void useLibrary() {
    auto library = sample::MakeLibrary(sample::MakeWorld(), root() / "base");
    ASSERT_TRUE(library) << library.error().Text();
    ASSERT_TRUE(library->Write(root() / "biblioteca"));
    setenv("VEXAL_BIBLIOTECA", files::ToUtf8(root() / "biblioteca").c_str(), 1);
    library_ = true;
  }
  // The editor requests the stand-in received, in order; one that does not read has the op "?".
  std::vector<studio::Request> requests() const { return standin::StudioRequests(*server_); }
  // The same as their ops.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const studio::Request& r : requests()) out.push_back(r.Op);
    return out;
  }
  size_t count(std::string_view op) const {
    const auto seen = ops();
    return size_t(std::count(seen.begin(), seen.end(), op));
  }
  bool waitFor(std::string_view op, size_t n, std::chrono::seconds limit = 15s) const {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
    while (std::chrono::steady_clock::now() < until) {
      if (count(op) >= n) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void chat(std::string_view line) {
    display_->Tap("Return");
    // The chat line opens on the game's next tick: what is typed before it is lost.
    clock::Settle(200ms);
    display_->Type(line);
    display_->Tap("Return");
  }
  // A point of the screen in layout units, at the window's scale.
  void clickAt(double x, double y, double scale) {
    display_->MoveTo(int(x * scale), int(y * scale));
    clock::Settle(100ms);
    display_->Click(1);
    clock::Settle(300ms);
  }

  // Starts the game for Ana in a window of 800x600 layout units at `scale` and opens studio mode;
  // the studio's greeting and entering are done when it returns.
  void openStudio(double scale) {
    serve({"ana"}, true);
    entry::Entrega r = request("Ana");
    r.Window = {.X = 0, .Y = 0, .Width = int64_t(800 * scale), .Height = int64_t(600 * scale)};
    start(r);
    ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
    clock::Settle(1500ms);
    display_->MoveTo(int(400 * scale), int(300 * scale));
    chat("/studio");
    ASSERT_TRUE(waitFor("say", 1)) << said();
    clock::Settle(1500ms);
  }

 private:
  bool library_ = false;
};

}  // namespace tarvik::e2e
