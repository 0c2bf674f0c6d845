// Processes against real programs of the system (sh, cat, head, sleep, env, pwd, ls).
#include "platform/os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/net/errors.h"
#include "platform/os/folders.h"

namespace tarvik::os {
namespace {

using namespace std::chrono_literals;

Command shell(std::string script) { return Command{"sh", {"-c", std::move(script)}}; }

// The pid in the name keeps test runs going on at the same time out of each other's files.
std::string tempPath(std::string_view name) {
  return fmt::format("{}/tarvik-os-{}-{}", TempFolder(), OwnPid(), name);
}

TEST(Run, LargeOutputOnBothStreamsWhileInputIsFedDoesNotDeadlock) {
  // 4 MiB of input echoed on stdout while 2 MiB go to stderr: every pipe is fuller than its
  // buffer, so this only ends when all three are served at once.
  std::string input(4 << 20, 'i');
  // `wait` keeps the shell alive until the background head has written all of its 2097152 bytes,
  // the 2 MiB checked on stderr.
  Command command = shell("head -c 2097152 /dev/zero >&2 & cat; wait");
  command.input = Redirect::Feed(input);
  auto output = os::Run(std::move(command), RunLimits{20s});
  ASSERT_TRUE(output) << output.error().Text();
  EXPECT_TRUE(output->exit.Success());
  EXPECT_EQ(output->out.size(), input.size());
  EXPECT_EQ(output->err.size(), 2u << 20);
}

TEST(Run, ExitCodesAndTheirText) {
  // A non-zero exit is no failure of Run itself, which still returns the output; Check() is what
  // turns the status into an error.
  auto output = os::Run(shell("echo said >&2; exit 3"));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->exit.code, 3);
  EXPECT_EQ(output->err, "said\n");
  auto check = output->Check();
  ASSERT_FALSE(check);
  EXPECT_EQ(check.error().Text(), "exit status 3");
  EXPECT_EQ(check.error().CodeOf(kExitStatus), 3);
}

TEST(Run, TheTimeLimitKillsTheChild) {
  const auto start = std::chrono::steady_clock::now();
  auto output = os::Run(Command{"sleep", {"30"}}, RunLimits{200ms});
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().Is(kTimeout)) << output.error().Text();
  EXPECT_EQ(output.error().Text(), "sleep: did not end within 200ms and was killed");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Run, AStopRequestKillsTheChild) {
  tasks::StopSource stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stop.Stop();
  });
  // With 0ms as the limit it is the stop request that has to end the run, so the error is
  // kCancelled and not kTimeout.
  auto output = os::Run(Command{"sleep", {"30"}}, RunLimits{0ms, stop.Token()});
  stopper.join();
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().Is(kCancelled));
}

TEST(Run, AGrandchildHoldingThePipeIsCutOffAfterTheGrace) {
  // The shell ends right after the echo, but the sleep in the background inherited its stdout.
  // Without the grace, the end of that pipe would come only after 30 seconds.
  Command command = shell("sleep 30 & echo started");
  command.pipeGrace = 200ms;
  const auto start = std::chrono::steady_clock::now();
  auto output = os::Run(std::move(command));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->out, "started\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Start, EnvironmentFolderAndNoInheritedDescriptors) {
  const std::string folder = TempFolder();
  // A descriptor opened without close-on-exec, as a library might: the child must not get it.
  const int opened = ::open("/dev/null", O_RDONLY);
  // dup2 gives the copy no close-on-exec flag. If the child inherited it, ls would list 20 and the
  // check for numbers below 4 would fail.
  const int leaky = ::dup2(opened, 20);
  ::close(opened);
  ASSERT_EQ(leaky, 20);
  Command command{"sh", {"-c", "env; pwd; ls /proc/self/fd"}};
  // The list replaces the environment and does not add to it. The sh is still found, as LookPath
  // searches this process's PATH and not the child's.
  command.environment = std::vector<std::string>{"ONLY=1"};
  command.folder = folder;
  auto output = os::Run(std::move(command));
  ::close(leaky);
  ASSERT_TRUE(output) << output.error().Text();
  std::vector<std::string> lines;
  for (size_t at = 0; at < output->out.size();) {
    const size_t end = output->out.find('\n', at);
    lines.push_back(output->out.substr(at, end - at));
    at = end + 1;
  }
  // sh adds PWD (and may add others of its own); nothing of ours is passed on.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ONLY=1"), lines.end());
  EXPECT_EQ(std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("HOME="); }),
            lines.end());
  // The child receives no PWD, so pwd prints the folder with its links resolved; the temporary
  // folder may be reached through one, hence the canonical path.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::filesystem::canonical(folder).string()), lines.end());
  // ls sees 0, 1, 2 and its own descriptor for the folder: never 4 or more of ours.
  for (const std::string& line : lines) {
    // Lines made of digits alone are the descriptor names that ls printed.
    if (!line.empty() && std::all_of(line.begin(), line.end(), ::isdigit)) {
      EXPECT_LT(std::stoi(line), 4) << line;
    }
  }
}

TEST(Start, PipesBothWaysAsStreams) {
  Command command{"cat"};
  command.input = Redirect::Pipe();
  command.output = Redirect::Pipe();
  auto child = Child::Start(std::move(command));
  ASSERT_TRUE(child) << child.error().Text();
  auto input = child->TakeInput();
  auto output = child->TakeOutput();
  ASSERT_TRUE(input && output);
  ASSERT_TRUE(input->Write(std::string_view("hello\n")));
  uint8_t buffer[6];
  ASSERT_TRUE(net::ReadFull(*output, buffer));
  EXPECT_EQ(std::string_view(reinterpret_cast<char*>(buffer), 6), "hello\n");
  input->Close();  // cat sees the end of its input and ends
  EXPECT_TRUE(child->Wait().Success());
  // The end of the stream arrives as an error, not as a successful read of nothing.
  auto end = output->Read(buffer);
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().Is(kEndOfStream));
}

TEST(Start, KillEndsTheChildAndWritingToItDoesNotRaiseSigpipe) {
  Command command{"sleep", {"30"}};
  command.input = Redirect::Pipe();
  auto child = Child::Start(std::move(command));
  ASSERT_TRUE(child);
  EXPECT_TRUE(ProcessAlive(child->Pid()));
  auto input = child->TakeInput();
  child->Kill();
  const Exit exit = child->Wait();
  EXPECT_EQ(exit.signal, 9);
  EXPECT_EQ(exit.Text(), "signal: killed");
  // Holds only because Wait has reaped the child: a zombie would still answer ProcessAlive.
  EXPECT_FALSE(ProcessAlive(child->Pid()));
  child->Kill();  // harmless once ended
  // The pipe has no reader left. If the write raised SIGPIPE under its default action, the whole
  // test program would end here instead of getting an error.
  auto wrote = input->Write(std::string_view("nobody reads this"));
  ASSERT_FALSE(wrote);
  EXPECT_TRUE(wrote.error().Is(net::kReset)) << wrote.error().Text();
}

TEST(Start, OutputAppendedToAFileAcrossStarts) {
  const std::string log = tempPath("append.log");
  std::filesystem::remove(log);
  for (const char* word : {"one", "two"}) {
    Command command = shell(fmt::format("echo {}; echo {}-err >&2", word, word));
    command.output = Redirect::AppendTo(log);
    command.error = Redirect::AppendTo(log);
    auto child = Child::Start(std::move(command));
    ASSERT_TRUE(child);
    // Waiting before the next start fixes the order of the lines, and the second child then has to
    // append to a file that already exists.
    EXPECT_TRUE(child->Wait().Success());
  }
  std::ifstream file(log);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "one\none-err\ntwo\ntwo-err\n");
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(log);
}

TEST(Start, AMissingProgramIsNotFound) {
  auto child = Child::Start(Command{"tarvik-no-such-program"});
  ASSERT_FALSE(child);
  EXPECT_TRUE(child.error().Is(kNotFound));
  EXPECT_EQ(child.error().Text(), "exec: \"tarvik-no-such-program\": executable file not found in $PATH");
  // sh itself is found here, so the failure has to come from entering the folder, not from the
  // search.
  auto inMissingFolder = Child::Start(Command{"sh", {}, std::nullopt, "/tarvik/no/such/folder"});
  ASSERT_FALSE(inMissingFolder);
}

TEST(Start, ADetachedChildRunsOn) {
  const std::string mark = tempPath("detached");
  std::filesystem::remove(mark);
  auto pid = Child::StartDetached(shell(fmt::format("sleep 0.1; echo > {}", mark)));
  ASSERT_TRUE(pid) << pid.error().Text();
  // Polls for up to 100 times 20 ms, two seconds in all, because a detached start returns a bare
  // pid and there is no Child to wait on.
  for (int i = 0; i < 100 && !std::filesystem::exists(mark); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(std::filesystem::exists(mark));
  std::filesystem::remove(mark);
}

// Polls until the process is gone (reaped by its parent, or a zombie of no one's).
bool endsWithin(int pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    // A reaped process has no stat file any more. A zombie's line reads like "123 (sleep) Z 1",
    // with the state right after the bracketed name.
    if (!stat || !std::getline(stat, line) || line.find(") Z ") != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(Run, AGroupTimeLimitEndsWhatTheChildStarted) {
  const std::string mark = tempPath("grandchild");
  std::filesystem::remove(mark);
  // `$!` is the pid of the background sleep, passed out through the file. `wait` keeps the shell
  // running, so that the time limit is what ends it.
  Command command = shell(fmt::format("sleep 30 & echo $! > {}; wait", mark));
  // Without a group the kill would reach the shell alone, and the sleep would run on for its 30
  // seconds.
  command.group = true;
  command.pipeGrace = 100ms;
  auto output = os::Run(std::move(command), RunLimits{300ms});
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().Is(kTimeout));
  std::ifstream in(mark);
  int grandchild = 0;
  in >> grandchild;
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(endsWithin(grandchild, 2s));
  std::filesystem::remove(mark);
}

TEST(Start, AChildTiedToItsStarterEndsWithTheStartingThread) {
  int pid = 0;
  std::optional<Child> kept;
  // The kernel ties the parent-death signal to the thread that forked, not to the whole process,
  // so the end of this thread is enough to kill the child.
  std::thread starter([&] {
    Command command{"sleep", {"30"}};
    command.diesWithStarter = true;
    auto child = Child::Start(std::move(command));
    ASSERT_TRUE(child) << child.error().Text();
    pid = child->Pid();
    // Moved out of the thread so that the Child outlives it and its exit can still be read
    // afterwards.
    kept.emplace(std::move(*child));
  });
  starter.join();
  ASSERT_GT(pid, 0);
  const Exit exit = kept->Wait();
  // Nothing here calls Kill, so the signal 9 is the one the kernel sent when the starter ended.
  EXPECT_EQ(exit.signal, 9);

  // The hand-forked start keeps what posix_spawn gives: folder, environment, streams, errors.
  Command command = shell("pwd; echo \"$TIED\"; echo err >&2");
  command.diesWithStarter = true;
  command.folder = "/";
  command.environment = std::vector<std::string>{"TIED=yes", "PATH=/usr/bin:/bin"};
  auto output = os::Run(std::move(command));
  ASSERT_TRUE(output) << output.error().Text();
  EXPECT_EQ(output->out, "/\nyes\n");
  EXPECT_EQ(output->err, "err\n");
  Command missing{"sh", {}, std::nullopt, "/tarvik/no/such/folder"};
  missing.diesWithStarter = true;
  auto failed = Child::Start(std::move(missing));
  ASSERT_FALSE(failed);
  // The chdir fails in the forked child, after the search for sh succeeded; its ENOENT comes back
  // through the report pipe and becomes kNotFound.
  EXPECT_TRUE(failed.error().Is(kNotFound)) << failed.error().Text();
}

TEST(Paths, LookPathAndOwnExecutable) {
  auto sh = LookPath("sh");
  ASSERT_TRUE(sh);
  EXPECT_TRUE(sh->ends_with("/sh"));
  // A name with a slash is checked as it stands, without the search, so a path already found has
  // to be accepted again.
  EXPECT_TRUE(LookPath(*sh));
  EXPECT_FALSE(LookPath("/tarvik/no/such/program"));
  auto self = ExecutablePath();
  ASSERT_TRUE(self);
  // Tied to the name of the test program: renaming that build target means changing this line.
  EXPECT_TRUE(self->ends_with("/platform_tests"));
  // Names are compared whole: "A=1" is dropped, "AB=2" stays, and the new value goes to the end.
  EXPECT_EQ(WithVariable({"A=1", "AB=2"}, "A", "3"), (std::vector<std::string>{"AB=2", "A=3"}));
  EXPECT_TRUE(Sets("PATH=/bin", "PATH"));
  // A longer name, an entry without "=" and a different case must each fail to match.
  EXPECT_FALSE(Sets("PATHS=/bin", "PATH") || Sets("PATH", "PATH") || Sets("Path=/bin", "PATH"));
  EXPECT_EQ(NullDevice(), "/dev/null");
}

}  // namespace
}  // namespace tarvik::os
