// The host's side over in-memory pipes: its answers to the greeting and its exit codes.
#include <gtest/gtest.h>

#include <future>

#include "foundation/files/test_folder.h"
#include "platform/net/pipe.h"
#include "scripting/clientscript/script_cases_test.h"
#include "scripting/hostproc/host.h"
#include "scripting/hostproc/stream.h"

namespace tarvik::hostproc {
namespace {

// The client's ends of two one-way pipes, plus the exit code that ServeOn returns on its own
// thread.
struct Served {
  std::unique_ptr<net::Stream> toHost, fromHost;
  std::future<int> code;
};

// Runs ServeOn on another thread, since it blocks on its input while the test writes and reads at
// the other ends. The lambda owns the host's ends, and its lockdown only reports `guarded`.
Served serve(bool guarded) {
  auto [clientIn, hostIn] = net::Pipe();
  auto [clientOut, hostOut] = net::Pipe();
  Served s{std::move(clientIn), std::move(clientOut), {}};
  s.code =
      std::async(std::launch::async, [in = std::move(hostIn), out = std::move(hostOut), guarded]() mutable {
        const int code = ServeOn(*in, *out, [guarded] { return guarded; }, nullptr);
        out->Close();
        return code;
      });
  return s;
}

TEST(Serve, AnswersTheGreetingThenEachFrameAndEndsWithItsInput) {
  Served s = serve(true);
  ASSERT_TRUE(
      Send(*s.toHost, Hello{{clientscript::testing::Pkg("base", {{"main.lua", "print('hola')"}})}, {}, {}}));
  RecordReader answers(*s.fromHost);
  auto ready = answers.Receive<Ready>(kMaxAnswer);
  ASSERT_TRUE(ready) << ready.error().Text();
  EXPECT_EQ(ready->Err, "");
  EXPECT_TRUE(ready->Guarded);
  EXPECT_EQ(ready->Build, ThisBuild());
  exchange::Input in = clientscript::testing::At(1);
  in.Events = {{exchange::EventKind::Command, "x", ""}};
  ASSERT_TRUE(Send(*s.toHost, in));
  auto out = answers.Receive<Answer>(kMaxAnswer);
  ASSERT_TRUE(out) << out.error().Text();
  // The host's last list starts empty, so Patch cannot send changes for the first frame and Out
  // can be checked without Apply.
  EXPECT_TRUE(exchange::Answers(out->Out, in));
  // Input that ends between frames is the normal way out: the next Receive fails and ServeOn
  // returns 0.
  s.toHost->Close();
  EXPECT_EQ(s.code.get(), 0);
}

TEST(Serve, ARefusedEngineIsTheReadyErrorAndAGarbageGreetingEndsIt) {
  Served refused = serve(true);
  ASSERT_TRUE(Send(*refused.toHost,
                   Hello{{clientscript::testing::Pkg("base", {{"main.lua", "error('no')"}})}, {}, {}}));
  auto ready = RecordReader(*refused.fromHost).Receive<Ready>(kMaxAnswer);
  ASSERT_TRUE(ready) << ready.error().Text();
  EXPECT_NE(ready->Err, "");
  // False although the lockdown returned true: ServeOn reports it only once the engine runs.
  EXPECT_FALSE(ready->Guarded);
  EXPECT_EQ(refused.code.get(), 1);

  Served garbage = serve(true);
  // SendBody gives the bytes a correct length, so it is decoding that fails: ff ff 20 reads as a
  // count of 540671 packages with 7 bytes left. ServeOn then returns 1 without sending a Ready.
  ASSERT_TRUE(SendBody(*garbage.toHost, "\xff\xff garbage"));
  EXPECT_EQ(garbage.code.get(), 1);
}

using HostProgramTest = files::TestFolder;

// The host program is taken only when it sits beside the client with the client's extension.
TEST_F(HostProgramTest, TheHostBesideTheClientElseTheClientItself) {
  const struct {
    std::string client;
    // Paths relative to the case's folder, so bin/skarnhost lies one level too deep to count.
    std::vector<std::string> beside;
    std::string started;
  } cases[] = {
      {"skarnclient", {"skarnhost"}, "skarnhost"},
      {"skarnclient", {}, "skarnclient"},
      {"skarnclient", {"bin/skarnhost", "skarnhost.exe"}, "skarnclient"},
      {"skarnclient.exe", {"skarnhost.exe"}, "skarnhost.exe"},
      {"skarnclient.exe", {"skarnhost"}, "skarnclient.exe"},
  };
  for (const auto& c : cases) {
    // The case's index, taken from its address, gives each case its own folder, so hosts put there
    // by earlier cases are not found.
    const std::string folder = fmt::format("case{}/", &c - cases);
    const std::string client = files::ToUtf8(put(folder + c.client));
    for (const std::string& name : c.beside) put(folder + name);
    // As paths: Windows joins the folder with either separator.
    EXPECT_EQ(files::FromUtf8(HostProgram(client)), root() / (folder + c.started)) << folder;
  }
}

}  // namespace
}  // namespace tarvik::hostproc
