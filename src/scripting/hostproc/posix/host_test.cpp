// The host through a real child: this test program, started as the script host, plays every
// fault a child can have. Which one is named by the owner of the greeting's first package.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/clock/build_speed.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "scripting/hostproc/confine.h"
#include "scripting/hostproc/host.h"
#include "scripting/hostproc/stream.h"

namespace tarvik::hostproc {
namespace {

using namespace std::chrono_literals;

// The result is read from errno, so the call under test must be the last thing to set it before
// this runs. EPERM is what the filter returns by default and is the one error printed as
// "refused"; another error shows its own text, so a call that got past the filter and then failed
// for a different reason does not pass as refused.
std::string refusal(std::string_view what, bool failed) {
  return fmt::format("{} {}", what, !failed ? "allowed" : errno == EPERM ? "refused" : std::strerror(errno));
}

// Each route out of the process, tried after the lock-down.
std::string probe(int socketMadeEarlier) {
  std::vector<std::string> lines;
  lines.push_back(refusal("open", ::open("/proc/self/status", O_RDONLY) < 0));
  lines.push_back(refusal("socket", ::socket(AF_UNIX, SOCK_STREAM, 0) < 0));
  // This socket was made before the lock-down, so connect itself is judged and not the lack of a
  // descriptor. Had the call got through, an ordinary error such as ECONNREFUSED would read
  // differently from "refused".
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(9);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  lines.push_back(refusal(
      "connect", ::connect(socketMadeEarlier, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0));
  const pid_t forked = ::fork();
  // Were fork allowed, the copy must leave at once, or two processes would answer on the same
  // output.
  if (forked == 0) ::_exit(0);
  lines.push_back(refusal("fork", forked < 0));
  char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
  char* const envp[] = {nullptr};
  // A successful execve would replace this process, and the greeting would never be answered.
  lines.push_back(refusal("exec", ::execve("/bin/true", argv, envp) < 0));
  struct stat about{};
  lines.push_back(
      refusal("stat", ::syscall(SYS_newfstatat, AT_FDCWD, "/proc/self/status", &about, AT_EMPTY_PATH) < 0));
  // Signal 0 delivers nothing and only asks whether the call is permitted. The filter compares the
  // first argument with the child's own id, so the parent's id is refused here and getpid() passes
  // on the next line.
  lines.push_back(refusal("signal", ::syscall(SYS_tgkill, ::getppid(), ::getppid(), 0) < 0));
  lines.push_back(refusal("own signal", ::syscall(SYS_tgkill, ::getpid(), ::gettid(), 0) < 0));
  bool ran = false;
  // Starting a thread exercises two rules of the filter: clone3 answers ENOSYS, and the clone that
  // glibc then falls back to carries CLONE_THREAD.
  std::thread([&ran] { ran = true; }).join();
  lines.push_back(ran ? "thread ran" : "thread did not run");
  return fmt::format("{}", fmt::join(lines, "; "));
}

int child() {
  auto in = StandardInput();
  auto out = StandardOutput();
  // Made before Lockdown(), after which no socket can be made; probe() needs one to try connect
  // on.
  const int early = ::socket(AF_INET, SOCK_STREAM, 0);
  const bool guarded = Lockdown().has_value();
  RecordReader requests(*in);
  // The mode arrives only with the greeting, so each fault below, even an early exit, is played by
  // a child that has already tried to lock itself down.
  auto hello = requests.Receive<Hello>(kMaxRequest);
  if (!hello) return 1;
  const std::string mode = hello->Packages.empty() ? "" : hello->Packages[0].Owner;
  // Outside "probe" the extra descriptor must go, since the first test expects the child to hold
  // exactly 0, 1 and 2.
  if (mode != "probe") ::close(early);
  if (mode == "exit") return 0;
  if (mode == "silent") {
    std::this_thread::sleep_for(60s);
    return 0;
  }
  if (mode == "huge") {
    // A length past the bound on one answer, and then nothing.
    const uint64_t size = kMaxAnswer + 1;
    char head[8];
    // The length goes out lowest byte first: a size of 0x0102 would give head[0] = 2 and head[1] =
    // 1.
    for (int i = 0; i < 8; ++i) head[i] = char(size >> (8 * i));
    (void)out->Write(std::string_view(head, sizeof head));
    return 0;
  }
  if (mode == "refuse") {
    (void)Send(*out, Ready{.Err = "no engine here"});
    return 1;
  }
  (void)Send(*out, Ready{.Err = mode == "probe" ? probe(early) : "", .Guarded = guarded});
  for (;;) {
    // A failed receive, such as the end of input once the client closes, is the normal way out of
    // the loop.
    auto input = requests.Receive<exchange::Input>(kMaxRequest);
    if (!input) return 0;
    exchange::Output answer = exchange::Unanswered(*input);
    // Three seconds past the client's own limit, so the client has to give up before this answer
    // comes.
    if (mode == "sleep") std::this_thread::sleep_for(kAnswerLimit * clock::kSlowdown + 3s);
    // The first eight bytes announce 16 bytes, and exactly 16 follow, so the record is complete
    // but its content is no answer. The length 24 is passed by hand because the literal holds null
    // bytes. The child lives on afterwards, so the client has to end it.
    if (mode == "garbage") {
      (void)out->Write(std::string_view("\x10\0\0\0\0\0\0\0garbage garbage!", 24));
      continue;
    }
    if (mode == "oversized") answer.Console = {std::string(kMaxAnswer, 'x')};
    // The answer now has one entry fewer in Taken than Unanswered() made for this input. Taken
    // must not be empty here, as pop_back on an empty vector is undefined.
    if (mode == "short") answer.Taken.pop_back();
    if (mode == "wide") {
      answer.Log.assign(1000, "print: " + std::string(5000, 'y'));
      answer.Reports = {std::string(3000, 'r')};
      answer.Markers.assign(5000, exchange::Marker{.Size = 900});
      answer.Audio = exchange::AudioSet{.MusicVolume = 1000, .SoundVolume = -4};
    }
    if (mode == "crowded") {
      // As long a draw list as the engine can lay out, and then one item longer.
      answer.GUISet = true;
      // Tick 1 gets exactly kMaxDrawItems and a later tick one more, so a single child shows both
      // sides of the bound.
      answer.GUI.resize(kMaxDrawItems + (input->View.Tick > 1 ? 1 : 0));
    }
    if (!Send(*out, Answer{.Out = answer})) return 1;
  }
}

// A client that starts a host and then waits to be killed; it prints the host's id.
int client() {
  auto path = os::ExecutablePath();
  if (!path) return 1;
  auto host = Host::StartWith(*path, {{.Owner = "echo"}}, {}, std::nullopt, [](std::string_view) {});
  if (!host) return 1;
  std::printf("%d\n", (*host)->Pid());
  // Standard output is a pipe here and so fully buffered; without the flush the id would stay in
  // the buffer during the sleep.
  std::fflush(stdout);
  std::this_thread::sleep_for(60s);
  return 0;
}

// A client without the right to raise a hard limit confines a child whose address space is
// already held lower than the host's: the limit fails. Exits 0 when the child still runs.
int unlimitable() {
  // Root may raise a hard limit, which would let Confine succeed, so the process first becomes an
  // unprivileged user. Each failing step has its own exit code, 10 to 15, which tells the waiting
  // test where it stopped.
  if (::geteuid() == 0 && ::setuid(65534) != 0) return 10;
  int ready[2];
  if (::pipe(ready) != 0) return 11;
  const pid_t child = ::fork();
  if (child == 0) {
    // 1 GiB as both soft and hard limit. Confine asks for 4 GiB, and raising the hard limit needs
    // a privilege this process no longer has.
    const rlimit low{rlim_t{1} << 30, rlim_t{1} << 30};
    (void)::setrlimit(RLIMIT_AS, &low);
    (void)::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  // Waits for the child's byte, written after its setrlimit call. Without it Confine could run
  // first and succeed.
  if (::read(ready[0], &byte, 1) != 1) return 12;
  auto jail = Confine(child);
  // A kill takes a moment to land: the child must still be there a while later.
  int status = 0;
  bool running = true;
  for (int i = 0; i < 50 && running; ++i) {
    std::this_thread::sleep_for(10ms);
    // With WNOHANG, waitpid returns 0 while the child has not ended. Fifty rounds of 10 ms watch
    // it for about half a second.
    running = ::waitpid(child, &status, WNOHANG) == 0;
  }
  ::kill(child, SIGKILL);
  (void)::waitpid(child, &status, 0);
  if (jail) return 13;
  if (!jail.error().Text().starts_with("limit address space: ")) return 14;
  return running ? 0 : 15;
}

// This program is the host when started as one, before any test runs.
const bool kChild = [] {
  // This runs while the program's globals are being initialised, and Exit does not return, so a
  // process started in one of these roles never reaches main or the tests.
  if (os::Getenv(std::string(kHostVariable)) == "1") Exit(child());
  if (os::Getenv("TARVIK_HOSTPROC_CLIENT") == "1") Exit(client());
  if (os::Getenv("TARVIK_HOSTPROC_UNLIMITABLE") == "1") Exit(unlimitable());
  return false;
}();

std::string self() {
  auto path = os::ExecutablePath();
  return path ? *path : "";
}

// The mode travels as the owner of the only package, where child() looks for it. The callback
// keeps the raw pointer, so the vector must outlive the host; with null, logged lines are dropped.
Result<std::unique_ptr<Host>> start(std::string mode, std::vector<std::string>* logged = nullptr) {
  return Host::StartWith(self(), {{.Owner = std::move(mode)}}, {}, std::nullopt,
                         [logged](std::string_view line) {
                           if (logged) logged->emplace_back(line);
                         });
}

exchange::Input frame() {
  exchange::Input in;
  in.View.Tick = 1;
  in.Events = {{exchange::EventKind::Command, "a", ""}, {exchange::EventKind::Command, "b", ""}};
  in.GUI.resize(3);
  return in;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gone, or a zombie that is not ours to reap.
bool ended(int pid) {
  const std::string stat = readFile(fmt::format("/proc/{}/stat", pid));
  if (stat.empty()) return true;
  // The program name stands in parentheses and may itself hold spaces or a closing one, so the
  // last is searched for. In "12 (a) b) Z 1" it is the one after b, and the state letter stands
  // two characters on.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close + 2, 1, "Z") == 0;
}

// A kill takes effect some time after the call, so the process is polled every 10 ms instead of
// being checked once.
bool endsWithin(int pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(Host, TheChildRunsLockedDownWithAnExactEnvironmentAndLimits) {
  std::vector<std::string> logged;
  auto host = start("echo", &logged);
  ASSERT_TRUE(host) << host.error().Text();
  EXPECT_THAT(logged, testing::IsEmpty());
  const int pid = (*host)->Pid();
  // The explicit length of 20 keeps the null byte that ends the entry: 19 characters and the null.
  // Equality also proves that no other variable reached the child.
  EXPECT_EQ(readFile(fmt::format("/proc/{}/environ", pid)), std::string("VEXAL_SCRIPT_HOST=1\0", 20));
  EXPECT_EQ(readFile(fmt::format("/proc/{}/cmdline", pid)), self() + '\0');
  std::set<std::string> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", pid)))
    descriptors.insert(entry.path().filename().string());
  EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));
  const std::string status = readFile(fmt::format("/proc/{}/status", pid));
  EXPECT_THAT(status, testing::HasSubstr("NoNewPrivs:\t1\n"));
  // Mode 2 in /proc means that a seccomp filter is in force.
  EXPECT_THAT(status, testing::HasSubstr("Seccomp:\t2\n"));
  const std::string limits = readFile(fmt::format("/proc/{}/limits", pid));
#ifdef TARVIK_HOST_SANITIZED
  EXPECT_THAT(limits, testing::ContainsRegex("Max address space +unlimited"));  // the shadow memory needs it
#else
  EXPECT_THAT(limits, testing::ContainsRegex("Max address space +4294967296 +4294967296"));
#endif
  EXPECT_THAT(limits, testing::ContainsRegex("Max core file size +0 +0"));
  EXPECT_THAT(limits, testing::ContainsRegex("Max open files +16 +16"));
  EXPECT_THAT(limits, testing::ContainsRegex("Max file size +unlimited"));
  EXPECT_TRUE((*host)->Guarded());
  EXPECT_TRUE((*host)->Isolated());

  const exchange::Input in = frame();
  EXPECT_EQ((*host)->Frame(in), exchange::Unanswered(in));
  (*host)->Close();
  EXPECT_FALSE((*host)->Isolated());
  EXPECT_TRUE(endsWithin(pid, 2s));
}

TEST(Host, ALockedDownChildIsRefusedEveryRouteOutAndLivesToSaySo) {
  // The start is meant to fail: child() sends the probe's findings as the error text of its Ready
  // answer, so they come back here as the error of StartWith.
  auto host = start("probe");
  ASSERT_FALSE(host);
  EXPECT_EQ(host.error().Text(),
            "open refused; socket refused; connect refused; fork refused; exec refused; stat refused; "
            "signal refused; "
            "own signal allowed; thread ran");
}

TEST(Host, EveryFaultOfTheChildSwitchesTheScriptsOffWithOneReport) {
  enum class Do { kNothing, kKill, kStop };
  struct Case {
    std::string mode;
    Do action;
    std::string reason;
  };
  const Case cases[] = {
      {"echo", Do::kKill, "is gone"},
      {"echo", Do::kStop, "stopped answering"},
      {"sleep", Do::kNothing, "stopped answering"},
      {"garbage", Do::kNothing, "ended"},
      {"oversized", Do::kNothing, "ended"},
      {"short", Do::kNothing, "answered another frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto host = start(c.mode);
    ASSERT_TRUE(host) << host.error().Text();
    const int pid = (*host)->Pid();
    if (c.action == Do::kKill) {
      ::kill(pid, SIGKILL);
      // The child must be gone before the frame is sent, or it might still answer and the case
      // would depend on timing.
      ASSERT_TRUE(endsWithin(pid, 2s));
    }
    // A stopped process keeps its streams open, so no read or write error gives it away and only
    // the time limit can.
    if (c.action == Do::kStop) ::kill(pid, SIGSTOP);
    const exchange::Input in = frame();
    const auto began = std::chrono::steady_clock::now();
    exchange::Output out = (*host)->Frame(in);
    EXPECT_LT(std::chrono::steady_clock::now() - began, kAnswerLimit * clock::kSlowdown + 1s);
    exchange::Output want = exchange::Unanswered(in);
    want.Reports = {fmt::format("the scripts' process {}; they are off", c.reason)};
    EXPECT_EQ(out, want);
    EXPECT_TRUE((*host)->Off());
    EXPECT_TRUE(endsWithin(pid, 2s)) << "the child was not killed";
    // The report comes once: a later frame gets the plain unanswered output.
    EXPECT_EQ((*host)->Frame(in), exchange::Unanswered(in));
  }
}

TEST(Host, AGreetingThatFailsLeavesNoEngineAndNoChild) {
  struct Case {
    std::string mode;
    std::string error;
  };
  const Case cases[] = {
      {"exit", "the script host did not start: "},
      {"silent", "the script host did not start: no answer within 5 s"},
      {"refuse", "no engine here"},
      {"huge", "the script host did not start: the script host answered too much"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto began = std::chrono::steady_clock::now();
    auto host = start(c.mode);
    ASSERT_FALSE(host);
    EXPECT_THAT(host.error().Text(), testing::StartsWith(c.error));
    // The "silent" child sleeps for 60 s, so finishing within this bound shows that the client
    // stopped waiting by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - began, kStartLimit + kStartPerPackage + 1s);
  }
  auto missing = Host::StartWith(self() + ".missing", {}, {}, std::nullopt, [](std::string_view) {});
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().Text(), testing::StartsWith("the script host: "));
}

TEST(Host, AnAnswerIsHeldToTheEnginesLimits) {
  auto host = start("wide");
  ASSERT_TRUE(host) << host.error().Text();
  exchange::Output out = (*host)->Frame(frame());
  EXPECT_FALSE((*host)->Off());
  EXPECT_EQ(out.Reports.size(), 1u);
  // The child sent 1000 log lines and one report; with the report kept, 201 log lines remain.
  EXPECT_EQ(out.Log.size() + out.Reports.size(), 202u);
  for (const std::string& line : out.Reports) EXPECT_LE(line.size(), 2048u + 3u);
  // The 7 is the length of "print: ". A line sent with 5007 characters may come back with at most
  // 2058.
  for (const std::string& line : out.Log) EXPECT_LE(line.size(), 7u + 2048u + 3u);
  // Out of 5000 markers 4096 remain, and a size of 900 becomes 64. The volumes 1000 and -4 are
  // brought to 100 and 0.
  ASSERT_EQ(out.Markers.size(), 4096u);
  EXPECT_EQ(out.Markers[0].Size, 64);
  ASSERT_TRUE(out.Audio);
  EXPECT_EQ(out.Audio->MusicVolume, 100);
  EXPECT_EQ(out.Audio->SoundVolume, 0);
}

TEST(Host, ADrawListLongerThanTheEngineLaysOutIsAFault) {
  auto host = start("crowded");
  ASSERT_TRUE(host) << host.error().Text();
  exchange::Input in = frame();
  EXPECT_EQ((*host)->Frame(in).GUI.size(), kMaxDrawItems);
  EXPECT_FALSE((*host)->Off());
  // Tick 2 makes the child send the extra item. Unlike the values of the "wide" case, the list is
  // not cut to fit: the scripts go off and the draw list comes back empty.
  in.View.Tick = 2;
  const exchange::Output out = (*host)->Frame(in);
  EXPECT_TRUE((*host)->Off());
  EXPECT_TRUE(out.GUI.empty());
  EXPECT_THAT(out.Reports, testing::ElementsAre("the scripts' process ended; they are off"));
}

TEST(Host, AChildThatCannotBeLimitedRunsOnWithoutTheJail) {
#ifdef TARVIK_HOST_SANITIZED
  GTEST_SKIP() << "a sanitized build sets no address-space limit";
#else
  // Runs in a process of its own because unlimitable() may give up root, which would otherwise
  // last for the remaining tests.
  os::Command command{.program = self(),
                      .environment = std::vector<std::string>{"TARVIK_HOSTPROC_UNLIMITABLE=1"},
                      .error = os::Redirect::Inherit()};
  auto helper = os::Child::Start(std::move(command));
  ASSERT_TRUE(helper) << helper.error().Text();
  EXPECT_EQ(helper->Wait().code, 0);
#endif
}

TEST(Host, NoChildOutlivesAKilledClient) {
  os::Command command{.program = self(),
                      .environment = std::vector<std::string>{"TARVIK_HOSTPROC_CLIENT=1"},
                      .output = os::Redirect::Pipe(),
                      .error = os::Redirect::Inherit()};
  auto client = os::Child::Start(std::move(command));
  ASSERT_TRUE(client) << client.error().Text();
  auto out = client->TakeOutput();
  (void)out->SetReadDeadline(net::After(10s));
  std::string line;
  uint8_t byte = 0;
  // The id is complete only at the newline, so bytes are gathered until then; a failed read, the
  // deadline included, ends the test.
  while (line.find('\n') == std::string::npos) {
    auto got = out->Read(std::span(&byte, 1));
    ASSERT_TRUE(got) << got.error().Text();
    line += char(byte);
  }
  const int host = std::stoi(line);
  // If the host were already gone, the check after the kill would pass without proving anything.
  ASSERT_FALSE(ended(host));
  client->Kill();
  client->Wait();
  // The host belongs to the killed client, not to this process, so it cannot be waited for here
  // and ended() has to count a zombie as gone. It ends through the parent-death signal set in
  // Lockdown() or the end of its input.
  EXPECT_TRUE(endsWithin(host, 3s));
}

}  // namespace
}  // namespace tarvik::hostproc
