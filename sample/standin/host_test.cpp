// The launcher's local game host running this stand-in as the outside server program, over real
// processes and sockets.
#include "creator/localgame/host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "creator/localgame/bases.h"
#include "creator/localgame/git.h"
#include "creator/localgame/library.h"
#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "foundation/files/test_folder.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/words.h"
#include "model/base/listing.h"
#include "platform/net/tls.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/expect_testing.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/protocol/session.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {
namespace {

using namespace std::chrono_literals;
using localgame::Host;

// The server binary is looked for beside the running test executable: the test's own path loses
// its file name and gains "standin", so both must be built into the same folder.
std::string standinProgram() {
  return files::ToUtf8(files::FromUtf8(os::ExecutablePath().value()).parent_path() / "standin");
}

// Sets STANDIN_FAULT for the servers started meanwhile.
class Fault {
 public:
  // A server reads the variable from the environment it is started with, so a Fault has to exist
  // before Host::Start and stay alive while restarts are still expected. The final 1 makes setenv
  // replace a value that is already set.
  explicit Fault(const char* mode) { ::setenv("STANDIN_FAULT", mode, 1); }
  ~Fault() { ::unsetenv("STANDIN_FAULT"); }
};

// Whether the process is gone (or only a zombie) within the limit.
bool endsWithin(int pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(limit);
  for (;;) {
    // The file is opened afresh on each round because an open stream would keep showing the state
    // it first read. Once the process has been reaped the file is gone and the open fails.
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    // The line reads "pid (name) state ...", so ") Z " marks a zombie: a process that has finished
    // and only waits for its parent to collect it. That counts as ended, since the parent may
    // collect it late or not at all.
    if (!stat || !std::getline(stat, line) || line.find(") Z ") != std::string::npos) return true;
    // The deadline is looked at after the process, so even a very short limit gives one real
    // check.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// How many server processes the log says were started.
size_t started(const localgame::Game& game) {
  // The counted words are the first thing ServeLocal prints once its arguments are accepted, and
  // it flushes them at once, so servers that exit or fall straight afterwards are counted too. A
  // missing log counts as zero.
  size_t count = 0;
  const std::string log = files::Read(game.DataDir() / "server.log").value_or("");
  for (size_t at = log.find("standin: own game"); at != std::string::npos;
       at = log.find("standin: own game", at + 1)) {
    ++count;
  }
  return count;
}

// Gives each test its own temporary folder, with a host whose games live under "juegos" and whose
// log is kept in memory. Tests read that text back, both for messages and, through servers(), for
// process numbers. A test makes a game with make() and then drives host_ directly.
class HostTest : public files::TestFolder {
 protected:
  void SetUp() override {
    host_.Program = standinProgram();
    host_.Library = localgame::Library{.Dir = root() / "juegos"};
    host_.Log = &logger_;
  }
  // The process numbers of the servers the host said it started, in order.
  std::vector<int> servers() const {
    std::vector<int> pids;
    const std::string& said = console_.Text();
    for (size_t at = said.find(": server "); at != std::string::npos; at = said.find(": server ", at + 1)) {
      // ": server " is nine characters long, so at + 9 is the first digit of the number, and atoi
      // stops at whatever follows it. For ": server 4321" the result is 4321.
      pids.push_back(std::atoi(said.c_str() + at + 9));
    }
    return pids;
  }
  // Creates a game from the sample base. The game's ID is drawn from its name, which tests rely
  // on: "Mi juego" is served as "local-mi-juego".
  localgame::Game make(std::string name) {
    const std::vector<localgame::Source> sources{
        {.ID = "ferrow", .Version = "1.0.0", .Dir = SampleBaseFolder(), .Ready = true}};
    localgame::Spec spec{.Name = std::move(name), .From = "ferrow"};
    // Seven is there to be recognised again: the command line test expects it after "--bots".
    spec.Options.Bots = 7;
    auto game = host_.Library.Create({}, spec, sources, nullptr);
    EXPECT_TRUE(game) << game.error().Text();
    return *game;
  }

  // The capitals are deliberate: the servers are still expected to be given "ana" as the owner's
  // name.
  const localgame::Account ana_ = localgame::AccountOf("Ana@Example.com");
  clock::SystemWall wall_;
  files::StringWriter console_;
  // The logger refers to wall_ and console_, and the host is given the logger's address in SetUp.
  // Members are destroyed in reverse order, so this order lets the host go first and the things it
  // logs through last.
  log::Logger logger_{wall_, &console_};
  Host host_;
};

TEST(AccountOf, TrimmedLowerCaseAddress) {
  // Only spaces and capitals differ from the plain address below, and both must give the same
  // account, since the ID decides who owns a game. The name is what stands before the "@".
  const localgame::Account account = localgame::AccountOf("  Ana.Perez@Example.COM ");
  EXPECT_EQ(account, localgame::AccountOf("ana.perez@example.com"));
  EXPECT_EQ(account.Name, "ana.perez");
  EXPECT_TRUE(account.ID.starts_with("local-"));
  // Six characters for "local-" and sixteen after it.
  EXPECT_EQ(account.ID.size(), 6u + 16u);
  EXPECT_EQ(localgame::AccountOf("").Name, "dueño");
}

TEST(Reserved, TheFourteenPortsOfTheFamilysServers) {
  int count = 0;
  // Counting over the whole port range catches a port added or dropped that the samples below do
  // not name. The samples then show that the set has gaps: 7666 and 7712 are in it, 7669 and 7681
  // between them are not.
  for (int port = 1; port < 65536; ++port) count += localgame::Reserved(port) ? 1 : 0;
  EXPECT_EQ(count, 14);
  EXPECT_TRUE(localgame::Reserved(7666) && localgame::Reserved(7675) && localgame::Reserved(7712));
  EXPECT_FALSE(localgame::Reserved(7669) || localgame::Reserved(7681));
}

// Follows one start from end to end: the host reports an address and key, a client connects there
// and compares the key, and a ticket issued by the host is accepted. The process's real arguments
// are then compared, and closing the host must end the process.
TEST_F(HostTest, TheStartedServerTakesTheHostsTicket) {
  const localgame::Game game = make("Mi juego");
  auto running = host_.Start({}, game.ID, ana_);
  ASSERT_TRUE(running) << running.error().Text();
  EXPECT_TRUE(running->Address.starts_with("127.0.0.1:"));
  // The server shares this file, so it must be read after the start has succeeded. What is loaded
  // is then the key in use, which the host's answer has to match.
  const auto key = identity::LoadOrCreateKey(game.DataDir() / "identity.key");
  ASSERT_TRUE(key);
  EXPECT_EQ(running->Key, text::Hex(std::span<const std::byte>(key->Public.Bytes)));
  EXPECT_EQ(host_.Running(), game.ID);

  // Starting it again is the same server.
  auto again = host_.Start({}, game.ID, ana_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Address, running->Address);
  // An equal address alone would not rule out a second process on the same port, so the log is
  // counted as well.
  EXPECT_EQ(started(game), 1u);

  // This check accepts whatever certificate is shown. The server's identity is compared one layer
  // up, where the ServerKey in Welcome must equal the key the host reported.
  net::TlsClientOptions tls{.check = [](auto) { return Result<void>{}; }};
  auto dialled = net::DialTls(running->Address, tls, net::After(5s));
  ASSERT_TRUE(dialled) << dialled.error().Text();
  auto conn = transport::NewConn(std::move(*dialled));
  // With a deadline, a server that stops answering fails the test instead of hanging it.
  ASSERT_TRUE(conn->SetReadDeadline(net::After(10s)));
  // ServeLocal calls the same function on the same folder, so the base and hash sent in Hello
  // agree with those the server holds.
  auto content = ServedContent(game.BaseDir());
  ASSERT_TRUE(content) << content.error().Text();
  ASSERT_TRUE(conn->Send({protocol::Hello{
      .Version = protocol::kProtocolVersion, .Base = content->Base, .Hash = content->Hash}}));
  const protocol::Welcome welcome = ExpectNext<protocol::Welcome>(*conn);
  EXPECT_EQ(welcome.ServerID, "local-mi-juego");
  EXPECT_EQ(text::Hex(std::as_bytes(std::span<const uint8_t>(welcome.ServerKey))), running->Key);
  // The server was started with the public half of launcher.key as its "--local-issuer". An
  // Account in reply therefore shows that the host's ticket and the key it passed on belong
  // together.
  auto ticket = host_.Ticket(game.ID, ana_);
  ASSERT_TRUE(ticket) << ticket.error().Text();
  ASSERT_TRUE(conn->Send({protocol::Authenticate{.Token = protocol::Bytes(ticket->begin(), ticket->end())}}));
  ExpectNext<protocol::Account>(*conn);

  // The command line, in its order.
  ASSERT_EQ(servers().size(), 1u);
  std::ifstream cmdline(fmt::format("/proc/{}/cmdline", servers()[0]));
  std::vector<std::string> args;
  // The kernel separates the arguments with zero bytes, so splitting there keeps values with
  // spaces whole: "Mi juego" stays one argument.
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  const auto launcherKey = identity::LoadOrCreateKey(game.Dir / "launcher.key");
  ASSERT_TRUE(launcherKey);
  // The whole list is compared, so an extra, missing or moved argument fails too. ServeLocal
  // depends on part of this: LocalCommandLine recognises the command line only when "--base" comes
  // first.
  EXPECT_EQ(args, (std::vector<std::string>{standinProgram(),
                                            "--base",
                                            files::ToUtf8(game.BaseDir()),
                                            "--data",
                                            files::ToUtf8(game.DataDir()),
                                            "--listen",
                                            running->Address,
                                            "--local-issuer",
                                            text::Hex(std::span<const std::byte>(launcherKey->Public.Bytes)),
                                            "--local-owner",
                                            ana_.ID,
                                            "--local-owner-name",
                                            "ana",
                                            "--server-id",
                                            "local-mi-juego",
                                            "--name",
                                            "Mi juego",
                                            "--studio",
                                            "--console=false",
                                            "--bots",
                                            "7",
                                            "--bot-arena",
                                            "0"}));
  host_.Close();
  EXPECT_EQ(host_.Running(), std::nullopt);
  // Still one server in the log: closing the host must not be taken for a fall and answered with a
  // restart.
  ASSERT_EQ(servers().size(), 1u);
  EXPECT_TRUE(endsWithin(servers()[0], 1s));
}

// Covers two refusals: starting without a server program, and uploading by hand while the game is
// open.
TEST_F(HostTest, NoProgramFailsAtOnceAndAnOpenCloneIsNotUploadedByHand) {
  const localgame::Game game = make("Clon");
  host_.Program = "";
  // The game does not exist either, yet the error is kNoServer: the missing program is reported
  // before the game is looked up. StartGame, which is handed the game itself, must answer alike.
  auto none = host_.Start({}, "no-such-game", ana_);
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(localgame::kNoServer));
  EXPECT_EQ(
      none.error().Text(),
      "falta el programa del servidor (skarnserver) junto al launcher: sin él no se pueden jugar los juegos "
      "propios");
  EXPECT_TRUE(host_.StartGame({}, game, ana_).error().Is(localgame::kNoServer));

  host_.Program = standinProgram();
  // Gives the game's base an "origin", which makes it a clone with somewhere to upload to.
  ASSERT_TRUE(localgame::Git{.Dir = game.BaseDir()}.Run(
      {}, {"remote", "add", "origin", "https://example.com/clon.git"}));
  EXPECT_TRUE(host_.Uploadable({}, game.ID));  // not open
  ASSERT_TRUE(host_.Start({}, game.ID, ana_));
  auto refused = host_.Uploadable({}, game.ID);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(),
            "el juego está abierto y cada Publicar del Studio ya sube solo: cerralo para subir a mano");
  // No game called "otro" was made, and the answer is still yes: the refusal concerns the running
  // game's ID and not what the library holds.
  EXPECT_TRUE(host_.Uploadable({}, "otro"));
}

TEST_F(HostTest, AnotherGameStopsTheFirstAndStopLeavesNoProcess) {
  const localgame::Game first = make("Uno");
  const localgame::Game second = make("Dos");
  auto one = host_.Start({}, first.ID, ana_);
  ASSERT_TRUE(one) << one.error().Text();
  // Set between the two starts, so that it shows up on the second server's command line.
  host_.AskPull = "https://id.example";
  auto two = host_.Start({}, second.ID, ana_);
  ASSERT_TRUE(two) << two.error().Text();
  EXPECT_EQ(host_.Running(), second.ID);
  ASSERT_EQ(servers().size(), 2u);
  std::ifstream cmdline(fmt::format("/proc/{}/cmdline", servers()[1]));
  const std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // The explicit length is needed because the text contains zero bytes, at which a plain literal
  // would end: 12 + 2 + 11 + 19 = 44. The literal is split after the first "\0" because the digit
  // "0" following it would otherwise be read as part of the same octal escape. Matching the end
  // also shows that "--ask-pull" comes last.
  EXPECT_TRUE(
      args.ends_with(std::string("--bot-arena\0"
                                 "0\0--ask-pull\0https://id.example\0",
                                 44)))
      << args;
  // No one asked for the first server to stop; starting the second game did that.
  EXPECT_TRUE(endsWithin(servers()[0], 1s));
  host_.Stop(first.ID);  // not the one running: nothing happens
  EXPECT_EQ(host_.Running(), second.ID);
  // A real connection is tried besides asking Running(), so the test sees the server itself
  // listening. The same attempt must fail once the game is stopped.
  EXPECT_TRUE(net::DialTcp(two->Address, net::After(1s)));
  host_.Stop(second.ID);
  EXPECT_EQ(host_.Running(), std::nullopt);
  EXPECT_TRUE(endsWithin(servers()[1], 1s));
  EXPECT_FALSE(net::DialTcp(two->Address, net::After(1s)));
  ASSERT_TRUE(host_.Delete(first.ID));
  EXPECT_FALSE(files::Exists(first.Dir));
}

TEST_F(HostTest, AServerThatExitsAtOnceSaysItsLastLines) {
  const localgame::Game game = make("Cae");
  Fault fault("exit");
  auto running = host_.Start({}, game.ID, ana_);
  ASSERT_FALSE(running);
  // The error joins the lines the server logged with " / ". These are the three that ServeLocal
  // prints in "exit" mode, which is why it flushes them before returning.
  EXPECT_EQ(running.error().Text(),
            "el servidor no arrancó: standin: own game local-cae (Cae) / standin: loading " +
                files::ToUtf8(game.BaseDir()) + " / standin: told to exit at once");
  EXPECT_EQ(host_.Running(), std::nullopt);
  // Longer than the one second the host waits before a restart, so a wrong restart would already
  // be in the log when it is counted.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(started(game), 1u);  // never restarted
}

TEST_F(HostTest, OneThatNeverListensRunsOutOfTimeAndACancelStopsIt) {
  const localgame::Game game = make("Mudo");
  Fault fault("silent");
  // Shortened so that the timeout comes quickly; the error message repeats the value as "500ms".
  host_.Wait = 500ms;
  auto running = host_.Start({}, game.ID, ana_);
  ASSERT_FALSE(running);
  EXPECT_EQ(running.error().Text(),
            "el servidor no arrancó en 500ms: standin: own game local-mudo (Mudo) / standin: "
            "told never to listen");
  // Zero stands for no time limit here: the start is still waiting when the cancel arrives 300 ms
  // later, and the error is kCancelled rather than a timeout.
  host_.Wait = 0s;
  tasks::StopSource stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(300ms);
    stop.Stop();
  });
  auto cancelled = host_.Start(stop.Token(), game.ID, ana_);
  // Joined before the assertions, because a failed ASSERT returns from the test and destroying a
  // thread that is still joinable ends the whole program.
  canceller.join();
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_EQ(host_.Running(), std::nullopt);
}

TEST_F(HostTest, AFallAfterListeningRestartsUntilTheSixthStart) {
  const localgame::Game game = make("Frágil");
  Fault fault("fall");
  const auto begun = std::chrono::steady_clock::now();
  auto running = host_.Start({}, game.ID, ana_);
  ASSERT_TRUE(running) << running.error().Text();
  // Waits at most 200 × 100 ms = 20 s. Each server lives about 300 ms after listening, so six
  // lives and five one-second waits take roughly 7 s. Running() has to keep naming the game
  // between restarts, or this loop would leave early and the count below would fall short.
  for (int i = 0; i < 200 && host_.Running(); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(host_.Running(), std::nullopt);
  EXPECT_EQ(started(game), 6u);
  // Five waits of a second between the six.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 5s);
}

// A launcher killed outright takes its server along. The launcher is this test program started
// afresh in its launcher's mode (tests_main.cpp): a fork of this many-threaded process could not
// safely start the host's threads without an exec.
TEST_F(HostTest, AKilledLauncherLeavesNoServer) {
  const localgame::Game game = make("Huérfano");
  const files::Path pidFile = root() / "server.pid";
  // The first argument selects the launcher's mode. The others are the server program, the library
  // folder, the game, the owner's address and the file that signals readiness.
  auto launcher = os::Child::Start({.program = os::ExecutablePath().value(),
                                    .args = {"--host-one", standinProgram(), files::ToUtf8(root() / "juegos"),
                                             game.ID, "Ana@Example.com", files::ToUtf8(pidFile)},
                                    .error = os::Redirect::Inherit()});
  ASSERT_TRUE(launcher) << launcher.error().Text();
  // Up to 600 × 50 ms = 30 s. Only the file's appearance matters here; its content is not read.
  for (int i = 0; i < 600 && !files::Exists(pidFile); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(files::Exists(pidFile));
  // The server is whoever listens on the game's folder: find its process by its command line.
  int server = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    // Both conditions are needed to single out the server. The launcher's own arguments name the
    // library folder, but neither the game's data folder nor "--listen". Entries of /proc that are
    // not processes have no cmdline and read as empty.
    if (args.find(files::ToUtf8(game.DataDir())) != std::string::npos &&
        args.find("--listen") != std::string::npos) {
      server = std::atoi(entry.path().filename().c_str());
    }
  }
  ASSERT_GT(server, 0);
  // Its parent is the launcher, not this program.
  std::ifstream stat(fmt::format("/proc/{}/stat", server));
  std::string line;
  ASSERT_TRUE(std::getline(stat, line));
  int parent = 0;
  // The program's name stands in parentheses and may itself contain spaces or parentheses, so
  // fields are counted from the last ")". After it comes, for example, " S 1234": the state is
  // skipped and 1234 is the parent. Skipped fields do not count, hence the expected result of 1.
  ASSERT_EQ(std::sscanf(line.c_str() + line.rfind(')') + 1, " %*c %d", &parent), 1);
  EXPECT_EQ(parent, launcher->Pid());
  launcher->Kill();
  // SIGKILL cannot be handled, so the launcher ran no cleanup of its own. The server's end must
  // come from something arranged beforehand.
  EXPECT_EQ(launcher->Wait().signal, SIGKILL);
  EXPECT_TRUE(endsWithin(server, 5s));
}

TEST_F(HostTest, AFreshStartTakesWhatOthersPushedUnlessDraftsWait) {
  const localgame::Game game = make("Compartido");
  const files::Path bare = root() / "origen.git";
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The output is
  // trimmed so that two commit names can be compared directly.
  auto git = [](const files::Path& folder, const std::vector<std::string>& args) {
    auto ran = localgame::Git{.Dir = folder}.Run({}, args);
    EXPECT_TRUE(ran) << ran.error().Text();
    return ran ? std::string(text::TrimSpace(*ran)) : std::string();
  };
  ASSERT_TRUE(files::MakeFolders(bare));
  git(bare, {"init", "-q", "--bare"});
  // Points the bare repository's HEAD at main, so that a clone checks out main whatever default
  // branch git is configured with.
  git(bare, {"symbolic-ref", "HEAD", "refs/heads/main"});
  const std::string address = "file://" + files::ToUtf8(bare);
  git(game.BaseDir(), {"remote", "add", "origin", address});
  git(game.BaseDir(), {"push", "-q", "origin", "main"});
  // Someone else's version: a document of the base changed, and its listing with it.
  const files::Path other = root() / "otra";
  auto othersPush = [&](std::string_view words) {
    // The first call clones; later calls reuse the folder and pull first, so that their push
    // builds on the latest version.
    if (!files::Exists(other)) git(root(), {"clone", "-q", address, files::ToUtf8(other)});
    git(other, {"pull", "-q", "origin", "main"});
    ASSERT_TRUE(files::WriteInPlace(other / "LEEME.md", words));
    // The listing describes the base's files, so it is rebuilt from a fresh scan after the change.
    // Otherwise the pushed version would carry a listing that disagrees with its own document.
    auto listing = base::ReadFiles(other / "assets.manifest");
    auto scanned = base::Scan(other);
    ASSERT_TRUE(listing && scanned);
    auto bytes = base::Encode(base::Relist(*listing, *scanned));
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(files::WriteReplace(other / "assets.manifest", *bytes));
    git(other, {"add", "-A"});
    git(other, {"commit", "-q", "-m", "de otra persona"});
    git(other, {"push", "-q", "origin", "main"});
  };
  othersPush("Hola.\n");
  ASSERT_TRUE(host_.Start({}, game.ID, ana_));
  // Equal commits show that the start brought in the pushed version itself and did not merely
  // change the file.
  EXPECT_EQ(git(game.BaseDir(), {"rev-parse", "HEAD"}), git(bare, {"rev-parse", "main"}));
  EXPECT_EQ(files::Read(game.BaseDir() / "LEEME.md").value(), "Hola.\n");

  // The editor's drafts wait to be published: others' work is not mixed in.
  host_.Stop(game.ID);
  othersPush("Chau.\n");
  // The list inside is empty; the file's presence alone is enough to make the start leave others'
  // work where it is.
  ASSERT_TRUE(files::WriteInPlace(game.DataDir() / "studio" / "pending-deleted.json", "[]"));
  ASSERT_TRUE(host_.Start({}, game.ID, ana_));
  EXPECT_EQ(files::Read(game.BaseDir() / "LEEME.md").value(), "Hola.\n");

  // Changes not yet kept as a version: the start goes on and says why nothing came.
  host_.Stop(game.ID);
  // The draft has to go first, so that the edited document is the only reason left for not
  // bringing anything.
  ASSERT_TRUE(files::RemoveAll(game.DataDir() / "studio" / "pending-deleted.json"));
  // Written but not committed, so git sees a local change that bringing in others' version could
  // overwrite.
  ASSERT_TRUE(files::WriteInPlace(game.BaseDir() / "LEEME.md", "Mío.\n"));
  ASSERT_TRUE(host_.Start({}, game.ID, ana_));
  EXPECT_NE(
      console_.Text().find("local game compartido: what others pushed was not brought: tiene cambios sin "
                           "guardar como versión: no se trajo lo que otros subieron"),
      std::string::npos)
      << console_.Text();
  host_.Close();
}

}  // namespace
}  // namespace tarvik::standin
