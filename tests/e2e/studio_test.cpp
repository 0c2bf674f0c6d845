// Studio mode in the game process: a game master of a stand-in with its editor on opens the
// studio with "/studio", the window widens for the side panel, the changes tab lists a change of
// the draft, a discard takes two presses, and "/studio" leaves again; the requests the stand-in
// saw are checked in order.
#include <fmt/format.h>

#include "foundation/clock/test_time.h"
#include "platform/http/client.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

class StudioSession : public StudioInGame {
 protected:
  void run(double scale) {
    const std::string tag = fmt::format("x{}", scale);
    serve({"ana"}, true);
    entry::Entrega r = request("Ana");
    r.Window = {.X = 0, .Y = 0, .Width = int64_t(800 * scale), .Height = int64_t(600 * scale)};
    start(r);
    ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
    clock::Settle(1500ms);
    display_->MoveTo(int(400 * scale), int(300 * scale));

    chat("/studio");
    ASSERT_TRUE(waitFor("say", 1)) << said();
    const std::vector<std::string> entering = ops();
    EXPECT_EQ(std::vector<std::string>(entering.begin(), entering.begin() + 5),
              (std::vector<std::string>{"hello", "hello", "enter", "companion", "say"}));
    clock::Settle(1500ms);
    const image::Picture opened = display_->Screen();
    keepScreen("studio-open-" + tag);
    // The panel's 380 units came beside the game view: its dark back fills the strip.
    const uint8_t* px = opened.Row(int(300 * scale)).data() + 4 * size_t((800 + 300) * scale);
    EXPECT_LT(px[0] + px[1] + px[2], 3 * 48) << "the panel at the right of the game";

    // A change in the draft, as another game master's edit leaves it.
    ASSERT_TRUE(files::MakeFolders(root() / "state" / "pending" / "text"));
    ASSERT_TRUE(files::WriteInPlace(root() / "state" / "pending" / "text" / "nota.txt", "hola\n"));
    const size_t drafts = count("draft");
    ASSERT_TRUE(heard([&] { clickAt(1150, 73, scale); },  // the tab "Cambios"
                      [&] { return waitFor("draft", drafts + 1, 3s); }))
        << said();
    clock::Settle(1000ms);
    keepScreen("studio-changes-" + tag);

    clickAt(1080, kDiscardY, scale);
    EXPECT_EQ(count("discard"), 0u) << "the first press only arms it";
    keepScreen("studio-discard-armed-" + tag);
    // The second press discards. The armed press lasts a few seconds of ticks, less than the wait
    // for the server: a press that a late frame missed is made again as two, arming and discarding.
    bool discarded = false;
    for (int i = 0; i < 3 && !discarded; ++i) {
      if (i > 0) clickAt(1080, kDiscardY, scale);
      clickAt(1080, kDiscardY, scale);
      discarded = waitFor("discard", 1, 3s);
    }
    ASSERT_TRUE(discarded) << said();
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(10s);
    while (files::LinkInfo(root() / "state" / "pending" / "text" / "nota.txt") &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(files::LinkInfo(root() / "state" / "pending" / "text" / "nota.txt")) << "the draft is gone";
    clock::Settle(1000ms);
    keepScreen("studio-discarded-" + tag);

    display_->MoveTo(int(400 * scale), int(300 * scale));
    chat("/studio");
    ASSERT_TRUE(waitFor("exit", 1)) << said();
    const std::vector<std::string> left = ops();
    EXPECT_EQ(left[left.size() - 2], "companion");
    clock::Settle(1000ms);
    keepScreen("studio-left-" + tag);

    display_->Tap("Escape");
    const auto [code, result] = ending();
    EXPECT_EQ(code, 0) << said();
    ASSERT_TRUE(result) << result.error().Text();
    EXPECT_EQ(result->Kind, "volver");
  }

  // The discard button's middle in layout units, below the entry notice, the section title and
  // the one change.
  static constexpr double kDiscardY = 219;
};

TEST_F(StudioSession, OpensListsAChangeDiscardsWithTwoPressesAndLeaves) { run(1); }

// A hand-off with the studio switch on opens studio mode once the map and the character are
// there, with no chat command.
TEST_F(StudioSession, OpensAtStartWhenTheHandOffAsks) {
  serve({"ana"}, true);
  entry::Entrega r = request("Ana");
  r.Window = {.X = 0, .Y = 0, .Width = 800, .Height = 600};
  r.Studio = true;
  start(r);
  ASSERT_TRUE(waitFor("say", 1, 30s)) << said();
  const std::vector<std::string> entering = ops();
  EXPECT_EQ(std::vector<std::string>(entering.begin(), entering.begin() + 5),
            (std::vector<std::string>{"hello", "hello", "enter", "companion", "say"}));
  clock::Settle(1500ms);
  keepScreen("studio-at-start");
  EXPECT_EQ(count("hello"), 2u) << "opened once";
  display_->MoveTo(400, 300);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// "/studio web" opens the page through the system's opener, which is handed a forwarding
// file and never the key; the page answers at the address inside it, and the file goes with
// the session.
TEST_F(StudioSession, WebOpensThePageThroughAForwardingFile) {
  const files::Path bin = root() / "bin";
  const files::Path opened = root() / "opened";
  ASSERT_TRUE(files::MakeFolders(bin));
  const std::string opener = "#!/bin/sh\nprintf '%s' \"$1\" > '" + files::ToUtf8(opened) + ".tmp' && mv '" +
                             files::ToUtf8(opened) + ".tmp' '" + files::ToUtf8(opened) + "'\n";
  ASSERT_TRUE(files::WriteReplace(bin / "xdg-open", opener, files::Mode{0755}));
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (files::ToUtf8(bin) + ":" + path).c_str(), 1);
  openStudio(1);
  setenv("PATH", path.c_str(), 1);
  chat("/studio web");
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(15s);
  while (!files::Exists(opened) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  auto handed = files::Read(opened);
  ASSERT_TRUE(handed) << said();
  EXPECT_EQ(handed->find("#k="), std::string::npos) << *handed;
  auto forward = files::Read(files::FromUtf8(*handed));
  ASSERT_TRUE(forward) << forward.error().Text();
  const size_t at = forward->find("url=http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << *forward;
  const std::string address = forward->substr(at + 4, forward->find('"', at) - at - 4);
  EXPECT_NE(address.find("/#k="), std::string::npos) << address;
  http::Client client;
  auto page = client.Fetch({.url = address.substr(0, address.find('#'))});
  ASSERT_TRUE(page) << page.error().Text();
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<title>Tarvik Studio</title>"), std::string::npos);
  clock::Settle(800ms);
  keepScreen("studio-web");

  display_->MoveTo(400, 300);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  EXPECT_FALSE(files::Exists(files::FromUtf8(*handed))) << "the forwarding file outlived the session";
}

// Larger windows, when the display holds them.
class StudioScaled : public StudioSession, public ::testing::WithParamInterface<double> {};

TEST_P(StudioScaled, TheSameAtALargerScale) {
  const double scale = GetParam();
  if (display_->Screen().Width() < 1180 * scale || display_->Screen().Height() < 600 * scale)
    GTEST_SKIP() << "the display is too small for a window of that scale";
  run(scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, StudioScaled, ::testing::Values(1.5, 2.0));

}  // namespace
}  // namespace tarvik::e2e
