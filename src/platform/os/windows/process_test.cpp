// Processes, folders and UTF-8 paths on Windows, through real children: this test program,
// started again with TARVIK_OS_CHILD naming what it does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/windows/wide.h"

namespace tarvik::os {
namespace {

using namespace std::chrono_literals;

// Writes in pieces of at most 64 KiB and goes on from what was taken. It gives up quietly on an
// error, such as a reader that has gone.
void writeAll(HANDLE to, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(to, bytes.data(), DWORD(std::min<size_t>(bytes.size(), 1 << 16)), &put, nullptr)) return;
    bytes.remove_prefix(put);
  }
}

// Once the writers have closed a pipe, ReadFile fails, which ends the loop like an end of file.
std::string readAll(HANDLE from) {
  std::string got;
  char chunk[1 << 16];
  DWORD size = 0;
  while (ReadFile(from, chunk, sizeof chunk, &size, nullptr) && size > 0) got.append(chunk, size);
  return got;
}

// What a child does; it never returns to the tests.
[[noreturn]] void child(const std::string& mode) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (mode == "echo") {
    // Its input back on the output while 2 MiB go to the error stream, then exit 3.
    std::thread noise([err] { writeAll(err, std::string(2 << 20, 'e')); });
    // All input is read before any is written back, while the other thread fills the error stream.
    // A starter that served its pipes one after the other would get stuck here.
    writeAll(out, readAll(GetStdHandle(STD_INPUT_HANDLE)));
    noise.join();
    ExitProcess(3);
  }
  if (mode == "sleep") {
    Sleep(30000);
    ExitProcess(0);
  }
  if (mode == "where") {
    // Its folder, its arguments and one variable, one a line, in UTF-8.
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::string said = Narrow(folder) + "\n";
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < count; ++i) said += Narrow(args[i]) + "\n";
    said += Getenv("TARVIK_OS_VALUE").value_or("(unset)") + "\n";
    writeAll(out, said);
    ExitProcess(0);
  }
  if (mode == "parent") {
    // Starts a sleeping grandchild (tied to this process when asked), prints its id; then
    // sleeps, or ends at once when the grandchild is tied to it.
    const auto self = ExecutablePath();
    Command command{*self, {}, WithVariable(Environment(), "TARVIK_OS_CHILD", "sleep")};
    const bool tied = Getenv("TARVIK_OS_TIED").has_value();
    command.diesWithStarter = tied;
    auto started = Child::Start(std::move(command));
    // 90 here and 98 for an unknown mode differ from the codes the tests expect, so a child that
    // went wrong shows up.
    if (!started) ExitProcess(90);
    // Printed before the sleep, so the id gets out even when this process is killed.
    writeAll(out, std::to_string(started->Pid()) + "\n");
    if (!tied) Sleep(30000);
    ExitProcess(0);
  }
  ExitProcess(98);
}

// Initialized before main, so a process started with the variable set does its work and exits
// without reaching the test runner. The value itself does not matter.
const bool kChild = [] {
  if (const char* mode = std::getenv("TARVIK_OS_CHILD")) child(mode);
  return false;
}();

// A command that starts this same program in the given mode, with our whole environment plus the
// variable that selects it.
Command self(const std::string& mode, std::vector<std::string> args = {}) {
  return Command{ExecutablePath().value(), std::move(args),
                 WithVariable(Environment(), "TARVIK_OS_CHILD", mode)};
}

// Polls every 20 ms, because a killed process may take a moment to be gone. True when it ended
// within `limit`.
bool endsWithin(int pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (ProcessAlive(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(WindowsRun, FedInputAndBothOutputsOfSeveralMebibytesWithTheExitCode) {
  // 4 MiB each way and 2 MiB of errors are far more than the 64 KiB asked for as pipe buffers, so
  // Run has to feed and drain all three streams together.
  std::string input(4 << 20, 'i');
  Command command = self("echo");
  command.input = Redirect::Feed(input);
  auto output = os::Run(std::move(command), RunLimits{60s});
  ASSERT_TRUE(output) << output.error().Text();
  EXPECT_EQ(output->exit.code, 3);
  EXPECT_EQ(output->exit.Text(), "exit status 3");
  EXPECT_EQ(output->out.size(), input.size());
  EXPECT_EQ(output->err.size(), 2u << 20);
}

TEST(WindowsRun, TheTimeLimitKillsTheChild) {
  const auto start = std::chrono::steady_clock::now();
  auto output = os::Run(self("sleep"), RunLimits{300ms});
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().Is(kTimeout)) << output.error().Text();
  // The child would sleep 30 s, so ending within 10 s shows that it was killed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(WindowsRun, AGroupTimeLimitEndsWhatTheChildStarted) {
  Command command = self("parent");
  command.group = true;
  std::string said;
  // A Run that times out returns an error and no output, so the grandchild's id is collected
  // through a sink as it arrives.
  command.output = Redirect::Sink([&](std::string_view bytes) { said += bytes; });
  auto output = os::Run(std::move(command), RunLimits{2s});
  ASSERT_FALSE(output);
  EXPECT_TRUE(output.error().Is(kTimeout)) << output.error().Text();
  const int grandchild = std::atoi(said.c_str());
  ASSERT_GT(grandchild, 0) << said;
  // Nothing ties the grandchild to its parent in this mode, and it would sleep 30 s, so only the
  // group's job can have ended it by now.
  EXPECT_TRUE(endsWithin(grandchild, 5s));
}

TEST(WindowsStart, AChildTiedToItsStarterEndsWithIt) {
  Command command = self("parent");
  // The child then starts its grandchild with diesWithStarter and exits at once. The system closes
  // the child's job handle, the last one, and that kills the grandchild; no group is set here that
  // could do it instead.
  command.environment = WithVariable(*command.environment, "TARVIK_OS_TIED", "1");
  auto output = os::Run(std::move(command), RunLimits{30s});
  ASSERT_TRUE(output) << output.error().Text();
  ASSERT_TRUE(output->exit.Success()) << output->exit.Text();
  const int grandchild = std::atoi(output->out.c_str());
  ASSERT_GT(grandchild, 0) << output->out;
  EXPECT_TRUE(endsWithin(grandchild, 5s));
}

TEST(WindowsStart, UTF8FolderArgumentsAndEnvironmentRoundTrip) {
  const std::filesystem::path folder =
      std::filesystem::path(Wide(TempFolder())) / Wide(fmt::format("tarvik-ñandú-日本-{}", OwnPid()));
  std::filesystem::create_directories(folder);
  // Each argument takes another path through the quoting: a space, inner quotes, a backslash right
  // before the closing quote, an empty argument, and letters outside ASCII.
  const std::vector<std::string> args{"dos palabras", "comillas \"dentro\"", "barra al final\\", "",
                                      "ñ ü 日本"};
  Command command = self("where", args);
  command.folder = Narrow(folder.native());
  command.environment = WithVariable(*command.environment, "TARVIK_OS_VALUE", "valor ñ");
  auto output = os::Run(std::move(command), RunLimits{30s});
  // Removed before the checks, so that a failed one leaves no folder behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(output) << output.error().Text();
  std::string expected = Narrow(folder.native()) + "\n";
  for (const auto& arg : args) expected += arg + "\n";
  expected += "valor ñ\n";
  EXPECT_EQ(output->out, expected);
}

TEST(WindowsStart, AMissingProgramIsNotFound) {
  // The name is in no PATH folder, so LookPath fails before any stream or process is made.
  auto started = Child::Start(Command{"tarvik-no-such-program-ñ"});
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().Is(kNotFound)) << started.error().Text();
}

TEST(WindowsFolders, KnownFoldersExistAndTheProgramIsFound) {
  for (const auto& folder : {ConfigFolder(), CacheFolder(), HomeFolder()}) {
    ASSERT_TRUE(folder) << folder.error().Text();
    EXPECT_TRUE(std::filesystem::is_directory(Wide(*folder))) << *folder;
  }
  EXPECT_TRUE(std::filesystem::is_directory(Wide(TempFolder()))) << TempFolder();
  const auto path = ExecutablePath();
  ASSERT_TRUE(path) << path.error().Text();
  EXPECT_TRUE(std::filesystem::is_regular_file(Wide(*path))) << *path;
  // A full path with its extension comes back unchanged, without a search.
  EXPECT_EQ(LookPath(*path).value(), *path);
  EXPECT_EQ(NullDevice(), "NUL");
}

// A running program cannot be deleted, but it can be renamed: how a program replaces itself.
TEST(WindowsFiles, ARunningProgramCannotBeDeletedButCanBeRenamed) {
  const std::filesystem::path folder =
      std::filesystem::path(Wide(TempFolder())) / Wide(fmt::format("tarvik-running-ñ-{}", OwnPid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path own = Wide(ExecutablePath().value());
  // The copy looks for its libraries in its own folder first, so those beside this program are
  // copied along.
  for (const auto& entry : std::filesystem::directory_iterator(own.parent_path())) {
    if (entry.path().extension() == L".dll")
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  }
  const auto program = folder / L"copia.exe";
  std::filesystem::copy_file(own, program);
  Command command = self("sleep");
  // Only the program changes; the environment from self still makes the copy sleep.
  command.program = Narrow(program.native());
  auto child = Child::Start(std::move(command));
  ASSERT_TRUE(child) << child.error().Text();
  // The system keeps the file of a running program in use, which bars deletion but not a new name.
  EXPECT_FALSE(DeleteFileW(program.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  const auto aside = folder / L"copia.old.exe";
  EXPECT_TRUE(MoveFileExW(program.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
  EXPECT_TRUE(std::filesystem::exists(aside));
  std::filesystem::copy_file(own, program);  // the new program takes the old name
  EXPECT_TRUE(std::filesystem::exists(program));
  child->Kill();
  // Waits for the end, since the renamed file cannot be removed while the child runs. The error
  // code overload keeps a leftover file from throwing.
  child->Wait();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tarvik::os
