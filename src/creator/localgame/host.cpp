#include "creator/localgame/host.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "creator/localgame/git.h"
#include "creator/localgame/origin.h"
#include "creator/localgame/publish.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "foundation/text/times.h"
#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "platform/net/dial.h"
#include "platform/os/process.h"
#include "wire/identity/identity.h"

namespace tarvik::localgame {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kDefaultWait = 180s;
constexpr auto kRestartAfter = 1s;
constexpr auto kStartWindow = 600s;
constexpr size_t kRestartsInWindow = 5;  // so six starts at most
constexpr auto kKillWait = 30s;
constexpr auto kKeepWait = 2s;
constexpr int kPortTries = 20;

// Fires once; waiters see it from then on.
class Signal {
 public:
  void Fire() {
    std::lock_guard lock(mutex_);
    fired_ = true;
    changed_.notify_all();
  }
  bool Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  bool WaitFor(Clock::duration limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return fired_; });
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fired_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool fired_ = false;
};

// The log's last lines; only its tail is read, however long the server has run.
std::string lastLines(const files::Path& path, size_t n) {
  constexpr int64_t kTail = 64 * 1024;
  auto text = [&]() -> Result<std::string> {
    TRY(files::File file, files::File::Open(path));
    TRY(const files::FileInfo info, file.Info());
    if (info.Size > kTail) TRY_VOID(file.Seek(info.Size - kTail));
    return files::ReadWhole(file, 4 * kTail);  // room for what a running server adds meanwhile
  }();
  if (!text) return "sin registro";
  const std::string_view all = text::TrimSpace(*text);
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  std::string out;
  for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) {
    if (!out.empty()) out += " / ";
    out += lines[i];
  }
  return out;
}

Result<int> freePort() {
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    TRY(auto listener, net::ListenTcp("127.0.0.1:0"));
    const int port = listener->Port();
    listener->Close();
    if (!Reserved(port)) return port;
  }
  return Fail("no hay un puerto libre");
}

std::string hexKey(const crypto::PublicKey& key) { return text::Hex(std::span<const std::byte>(key.Bytes)); }

}  // namespace

// Starts children from one thread of its own, which lives as long as the starter: a child tied
// to its starting thread then lives no longer than the host.
class Host::Starter {
 public:
  Starter() : thread_([this] { serve(); }) {}
  ~Starter() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  Result<os::Child> Start(os::Command command) {
    command.diesWithStarter = true;
    std::promise<Result<os::Child>> answer;
    std::future<Result<os::Child>> future = answer.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(Job{std::move(command), std::move(answer)});
    }
    wake_.notify_one();
    return future.get();
  }

 private:
  struct Job {
    os::Command command;
    std::promise<Result<os::Child>> answer;
  };
  void serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job.answer.set_value(os::Child::Start(std::move(job.command)));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool closing_ = false;
  std::thread thread_;
};

// One started server of one game: its processes one after another, the keep task that restarts
// them, and a waiter task per process. The tasks share the record, so it outlives Start.
struct Host::Server {
  Game game;
  std::string address;
  std::vector<std::string> args;
  files::Path log;
  std::string program;
  std::shared_ptr<Starter> starter;
  log::Logger* logger = nullptr;

  std::mutex mutex;  // guards what follows
  std::shared_ptr<os::Child> child;
  std::shared_ptr<Signal> exited;
  bool stopping = false;
  bool listened = false;
  std::vector<Clock::time_point> starts;
  Signal done;  // the keep task ended

  void say(std::string_view line) const {
    if (logger) logger->Print(line);
  }

  Result<void> start() {
    TRY_VOID(files::MakeFolders(log.parent_path(), files::kPrivateFolderMode));
    os::Command command{.program = program, .args = args};
    command.output = os::Redirect::AppendTo(files::ToUtf8(log));
    command.error = os::Redirect::AppendTo(files::ToUtf8(log));
    command.group = true;
    auto started = starter->Start(std::move(command));
    if (!started) {
      return Fail(Error::Caused(fmt::format("no se pudo iniciar el servidor: {}", started.error().Text()),
                                {started.error()}));
    }
    auto process = std::make_shared<os::Child>(std::move(*started));
    auto ended = std::make_shared<Signal>();
    std::thread([process, ended] {
      process->Wait();
      ended->Fire();
    }).detach();
    {
      std::lock_guard lock(mutex);
      child = process;
      exited = ended;
      starts.push_back(Clock::now());
    }
    say(fmt::format("local game {}: server {} on {}", game.ID, process->Pid(), address));
    return {};
  }

  static void keep(const std::shared_ptr<Server>& self) {
    for (;;) {
      std::shared_ptr<Signal> ended;
      {
        std::lock_guard lock(self->mutex);
        ended = self->exited;
      }
      ended->Wait();
      size_t recent = 0;
      {
        std::lock_guard lock(self->mutex);
        if (self->stopping || !self->listened) break;
        const auto now = Clock::now();
        for (const auto& at : self->starts) recent += now - at < kStartWindow ? 1 : 0;
      }
      if (recent > kRestartsInWindow) {
        self->say(fmt::format("local game {}: its server fell {} times; it stays down ({})", self->game.ID,
                              recent, files::ToUtf8(self->log)));
        break;
      }
      std::this_thread::sleep_for(kRestartAfter);
      {
        std::lock_guard lock(self->mutex);
        if (self->stopping) break;
      }
      if (auto again = self->start(); !again) {
        self->say(fmt::format("local game {}: {}", self->game.ID, again.error().Text()));
        break;
      }
    }
    self->done.Fire();
  }

  Result<void> listening(const tasks::StopToken& stop, std::chrono::nanoseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (auto dialled = net::DialTcp(address, net::After(1s))) {
        (*dialled)->Close();
        std::lock_guard lock(mutex);
        listened = true;
        return {};
      }
      std::shared_ptr<Signal> ended;
      {
        std::lock_guard lock(mutex);
        ended = exited;
      }
      const bool fell = ended->WaitFor(100ms);
      TRY_VOID(stop.Check());
      if (fell) return Fail("el servidor no arrancó: {}", lastLines(log, 3));
      if (Clock::now() >= deadline) {
        return Fail("el servidor no arrancó en {}: {}", text::FormatDuration(limit), lastLines(log, 3));
      }
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    for (;;) {
      std::shared_ptr<os::Child> process;
      std::shared_ptr<Signal> ended;
      {
        std::lock_guard lock(mutex);
        process = child;
        ended = exited;
      }
      if (!process) return;
      process->Kill();
      if (!ended->WaitFor(kKillWait)) {
        process->Kill();
        ended->Wait();
      }
      // The keep task may have started another process just before it saw the stop.
      if (done.WaitFor(kKeepWait)) return;
    }
  }
};

bool Reserved(int port) {
  return port == 7666 || (port >= 7670 && port <= 7680) || port == 7711 || port == 7712;
}

bool Alive(int pid) { return os::ProcessAlive(pid); }

Account AccountOf(std::string_view email) {
  const std::string address = text::ToLower(text::TrimSpace(email));
  const crypto::Sha256Digest digest = crypto::Sha256Of(address);
  std::string name = address.substr(0, address.find('@'));
  if (name.empty()) name = "dueño";
  return Account{"local-" + text::Hex(std::span<const std::byte>(digest.data(), 8)), std::move(name)};
}

Result<std::string> TicketFor(std::string_view accountID, std::string_view accountName, const Game& game) {
  TRY(const crypto::KeyPair launcher, identity::LoadOrCreateKey(game.Dir / "launcher.key"));
  TRY(const crypto::KeyPair server, identity::LoadOrCreateKey(game.DataDir() / "identity.key"));
  return identity::Issue(launcher.Private, accountID, accountName, game.ServerID(),
                         identity::Fingerprint(std::span<const std::byte>(server.Public.Bytes)),
                         std::chrono::system_clock::now());
}

Host::Host() : starter_(std::make_shared<Starter>()) {}

Host::~Host() { Close(); }

void Host::say(std::string_view line) const {
  if (Log) Log->Print(line);
}

bool Host::runs(std::string_view id) const {
  std::lock_guard lock(mutex_);
  return current_ && current_->game.ID == id && !current_->done.Fired();
}

std::optional<std::string> Host::Running() const {
  std::lock_guard lock(mutex_);
  if (current_ && !current_->done.Fired()) return current_->game.ID;
  return std::nullopt;
}

static Error noServer() {
  return Error(
      kNoServer,
      "falta el programa del servidor (skarnserver) junto al launcher: sin él no se pueden jugar los "
      "juegos propios");
}

Result<localgame::Running> Host::Start(const tasks::StopToken& stop, std::string_view id,
                                       const Account& account) {
  if (Program.empty()) return Fail(noServer());
  TRY(const Game game, Library.Get(id));
  return StartGame(stop, game, account);
}

Result<localgame::Running> Host::StartGame(const tasks::StopToken& stop, const Game& game,
                                           const Account& account) {
  if (Program.empty()) return Fail(noServer());
  TRY(const crypto::KeyPair key, identity::LoadOrCreateKey(game.DataDir() / "identity.key"));
  const std::string serverKey = hexKey(key.Public);
  if (!runs(game.ID)) refresh(stop, game);
  std::shared_ptr<Server> server;
  {
    std::lock_guard lock(mutex_);
    if (current_ && current_->game.ID == game.ID && !current_->done.Fired()) {
      return localgame::Running{game, current_->address, serverKey};
    }
    if (current_) {
      current_->stop();
      current_.reset();
    }
    TRY(server, launch(account, game));
    current_ = server;
  }
  const auto limit = Wait.count() > 0 ? Wait : std::chrono::nanoseconds(kDefaultWait);
  if (auto up = server->listening(stop, limit); !up) {
    Stop(game.ID);
    server->stop();
    return Fail(up.error());
  }
  return localgame::Running{game, server->address, serverKey};
}

void Host::refresh(const tasks::StopToken& stop, const Game& game) const {
  if (auto recovered = Recover(stop, game.BaseDir()); !recovered) {
    say(fmt::format("local game {}: an upload left halfway was not undone: {}", game.ID,
                    recovered.error().Text()));
  }
  // The editor's drafts are not mixed with others' work.
  const files::Path studio = game.DataDir() / "studio";
  if (files::Exists(studio / "pending") || files::Exists(studio / "pending-deleted.json")) return;
  if (auto brought = Refresh(stop, game.BaseDir()); !brought) {
    say(fmt::format("local game {}: what others pushed was not brought: {}", game.ID,
                    brought.error().Text()));
  }
}

Result<std::shared_ptr<Host::Server>> Host::launch(const Account& account, const Game& game) {
  TRY(const crypto::KeyPair launcher, identity::LoadOrCreateKey(game.Dir / "launcher.key"));
  TRY(const int port, freePort());
  auto server = std::make_shared<Server>();
  server->game = game;
  server->address = fmt::format("127.0.0.1:{}", port);
  server->log = game.DataDir() / "server.log";
  server->program = Program;
  server->starter = starter_;
  server->logger = Log;
  server->args = {"--base",
                  files::ToUtf8(game.BaseDir()),
                  "--data",
                  files::ToUtf8(game.DataDir()),
                  "--listen",
                  server->address,
                  "--local-issuer",
                  hexKey(launcher.Public),
                  "--local-owner",
                  account.ID,
                  "--local-owner-name",
                  account.Name,
                  "--server-id",
                  game.ServerID(),
                  "--name",
                  game.Name,
                  "--studio",
                  "--console=false",
                  "--bots",
                  fmt::format("{}", game.Options.Bots),
                  "--bot-arena",
                  "0"};
  if (!AskPull.empty()) {
    server->args.push_back("--ask-pull");
    server->args.push_back(AskPull);
  }
  TRY_VOID(server->start());
  std::thread([server] { Server::keep(server); }).detach();
  return server;
}

Result<std::string> Host::Ticket(std::string_view id, const Account& account) const {
  TRY(const Game game, Library.Get(id));
  return TicketFor(account.ID, account.Name, game);
}

void Host::Stop(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (!current_ || current_->game.ID != id) return;
  current_->stop();
  current_.reset();
}

void Host::Close() {
  std::lock_guard lock(mutex_);
  if (!current_) return;
  current_->stop();
  current_.reset();
}

Result<void> Host::Uploadable(const tasks::StopToken& stop, std::string_view id) const {
  if (Running() != std::optional<std::string>(id)) return {};
  auto game = Library.Get(id);
  if (!game) return {};
  if (OriginOf(stop, game->BaseDir()).value_or("").empty()) return {};
  return Fail("el juego está abierto y cada Publicar del Studio ya sube solo: cerralo para subir a mano");
}

Result<void> Host::Delete(std::string_view id) {
  Stop(id);
  return Library.Delete(id);
}

}  // namespace tarvik::localgame
