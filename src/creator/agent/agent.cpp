/*
 * Runs a coding assistant over a local mirror of the game's files, one turn at a time, each on its
 * own thread. send claims the agent and starts turn, which downloads the files, prepares the
 * folder, runs the program, uploads the changes and hands refusals back to it for correction.
 * Progress goes out as numbered events that readers wait for in Events. mu_ guards the turn's
 * state, the event log and the cached status. A turn holds a shared pointer to the agent, so it
 * can outlive the other owners.
 */
#include "creator/agent/agent.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/words.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/secret.h"

namespace tarvik::agent {
namespace {

constexpr std::string_view kTokenName = "claude.json";
constexpr std::string_view kKeyName = "claude.key";
// The limit of each run that Status makes, not of both together.
constexpr clock::Nanos kCheckLimit = 30 * clock::kSecond;
// How long Close waits for a stopped turn: its upload's request, and a little more.
constexpr clock::Nanos kCloseLimit = kRequestLimit + 15 * clock::kSecond;

struct TokenRecord {
  // Text sealed by the secret box, or a plain token in an older file.
  std::string Token;
  static constexpr auto Fields(auto& f) { return f("token", &TokenRecord::Token); }
};

struct LoginStatus {
  bool LoggedIn = false;
  static constexpr auto Fields(auto& f) { return f("loggedIn", &LoginStatus::LoggedIn); }
};

// Besides checking input, this tells a plain stored token from a sealed one, so accepting more
// here could make sealed text pass for a token.
bool TokenForm(std::string_view text) {
  if (!text.starts_with(kTokenPrefix)) return false;
  const std::string_view rest = text.substr(kTokenPrefix.size());
  return rest.size() >= 20 && std::ranges::all_of(rest, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
         });
}

studio::Event Note(std::string text) { return {.Kind = "status", .Text = std::move(text)}; }
studio::Event Failure(std::string text) { return {.Kind = "error", .Text = std::move(text)}; }

}  // namespace

std::shared_ptr<Agent> Agent::Make(Setup setup) {
  // Shared from the start: send calls shared_from_this, which needs a shared_ptr that already owns
  // the agent.
  return std::shared_ptr<Agent>(new Agent(std::move(setup)));
}

Agent::~Agent() {
  if (!task_.joinable()) return;
  // The turn's task holds the agent: its end may be the last hold.
  if (task_.get_id() == std::this_thread::get_id()) {
    // Here the destructor runs on the turn's own thread. A thread cannot join itself, and
    // destroying one that is still joinable ends the process, so it is let go.
    task_.detach();
  } else {
    task_.join();
  }
}

void Agent::log(std::string_view line) const {
  if (setup_.Log) setup_.Log(line);
}

// ---- the token ------------------------------------------------------------------------------

files::Path Agent::TokenFile() const { return setup_.Config / kTokenName; }

namespace {

Result<os::SecretBox> Box(const Setup& setup) {
  return os::SecretBox::Open(
      {.keyFile = files::ToUtf8(setup.Config / kKeyName), .useSecretService = setup.SecretService});
}

}  // namespace

// Read from disk at each call. A missing file, unreadable JSON or text the box cannot open gives
// an empty string, which callers take as no token.
std::string Agent::Token() const {
  Result<std::string> text = files::Read(TokenFile());
  if (!text) return "";
  Result<TokenRecord> record = json::Decode<TokenRecord>(*text);
  if (!record || record->Token.empty()) return "";
  if (TokenForm(record->Token)) return record->Token;  // an older file's plain token
  Result<os::SecretBox> box = Box(setup_);
  if (!box) return "";
  Result<std::string> plain = box->Unprotect(record->Token);
  return plain ? *plain : "";
}

Result<void> Agent::SetToken(std::string_view given) {
  const std::string_view token = text::TrimSpace(given);
  // Blank input clears the token; finding no file to remove counts as success.
  if (token.empty()) {
    Result<void> removed = files::Remove(TokenFile());
    forgetAuth();
    if (!removed && !removed.error().Is(kNotFound)) return removed;
    return {};
  }
  if (!TokenForm(token)) {
    return Fail("eso no parece un token de Claude: claude setup-token da uno que empieza con {}",
                kTokenPrefix);
  }
  // The key file and the token file both live here, so the folder must exist before the box is
  // opened.
  TRY_VOID(files::MakeFolders(setup_.Config, files::kPrivateFolderMode));
  TRY(const os::SecretBox box, Box(setup_));
  TRY(std::string sealed, box.Protect(token));
  TRY(const std::string text, json::Encode(TokenRecord{.Token = std::move(sealed)}));
  // The sealed token goes to a second file that is moved over the real one last, so a failed write
  // leaves the earlier token file as it was.
  files::Path temporary = TokenFile();
  temporary += ".tmp";
  TRY_VOID(files::WriteReplace(temporary, text, files::kPrivateFileMode));
  forgetAuth();
  return files::Rename(temporary, TokenFile());
}

// Drops only the time of the last check; without it Status finds nothing fresh and asks again.
void Agent::forgetAuth() {
  std::scoped_lock hold(mu_);
  authAt_.reset();
}

// ---- the program ----------------------------------------------------------------------------

std::optional<files::Path> Agent::Program() const {
  // A configured path is final: if nothing is there, neither the search path nor the home folder
  // is tried.
  if (!setup_.Claude.empty()) {
    if (files::Exists(setup_.Claude)) return setup_.Claude;
    return std::nullopt;
  }
  // Run by its full path: a relative entry of the search path must not depend on where we are.
  if (Result<std::string> found = os::LookPath("claude")) {
    std::error_code failed;
    files::Path full = std::filesystem::absolute(files::FromUtf8(*found), failed);
    if (!failed) return full;
  }
  std::optional<files::Path> home = setup_.Home;
  if (!home) {
    if (Result<std::string> folder = os::HomeFolder()) home = files::FromUtf8(*folder);
  }
  if (!home) return std::nullopt;
  // Tried in this order when the search path gave no usable answer; the first that exists wins.
  for (const char* place : {".local/bin/claude", ".claude/local/claude", ".npm-global/bin/claude"}) {
    files::Path candidate = (*home / files::FromUtf8(place)).make_preferred();
    if (files::Exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> Agent::environment() const {
  std::vector<std::string> env = os::Environment();
  // Inherited values are taken out first, so the child gets the stored token or none, never one
  // from the surrounding session.
  std::erase_if(env, [](const std::string& entry) {
    return os::Sets(entry, "CLAUDECODE") || os::Sets(entry, "CLAUDE_CODE_ENTRYPOINT") ||
           os::Sets(entry, "CLAUDE_CODE_OAUTH_TOKEN");
  });
  if (const std::string token = Token(); !token.empty()) env.push_back("CLAUDE_CODE_OAUTH_TOKEN=" + token);
  return env;
}

// Answers from the cache while it is younger than kStatusCache, and otherwise runs the program up
// to twice. State is copied under the lock, which is released before the runs: they may take 30
// seconds each and would hold up events and new turns.
Result<studio::Status> Agent::Status(const tasks::StopToken& context) {
  const std::optional<files::Path> program = Program();
  studio::Status status;
  bool check = false;
  {
    std::scoped_lock hold(mu_);
    status.Auth = "none";
    status.Claude = program.has_value();
    status.Running = running_;
    status.Conversation = session_;
    status.Mirror = files::ToUtf8(setup_.Mirror);
    status.Version = version_;
    const bool fresh = authAt_ && clock_.Now() - *authAt_ < kStatusCache;
    if (fresh) status.Auth = auth_;
    // Without a program there is nothing to ask, and Auth stays "none" unless a fresh answer is
    // cached.
    check = program && !fresh;
  }
  if (!check) return status;
  const auto run = [&](std::vector<std::string> args) {
    return os::Run(
        {.program = files::ToUtf8(*program),
         .args = std::move(args),
         .environment = environment(),
         .pipeGrace = std::chrono::milliseconds(5000),
         .group = true},
        {.time = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(kCheckLimit)),
         .stop = context});
  };
  std::string version;
  if (Result<os::Output> out = run({"--version"}); out && out->exit.Success()) {
    version = std::string(text::TrimSpace(out->out));
    constexpr std::string_view kName = "(Claude Code)";
    // "X (Claude Code)" becomes "X"; output without that ending is kept whole.
    if (version.size() > 12 && version.ends_with(kName)) {
      version =
          std::string(text::TrimSpace(std::string_view(version).substr(0, version.size() - kName.size())));
    }
  }
  std::string auth = "none";
  // A stored token settles the answer and spares the second run. Without one, the login is read
  // from the output, whatever the exit code was.
  if (!Token().empty()) {
    auth = "token";
  } else if (Result<os::Output> out = run({"auth", "status", "--json"}); out) {
    if (Result<LoginStatus> login = json::Decode<LoginStatus>(text::TrimSpace(out->out));
        login && login->LoggedIn) {
      auth = "login";
    }
  }
  std::scoped_lock hold(mu_);
  version_ = status.Version = version;
  auth_ = status.Auth = auth;
  authAt_ = clock_.Now();
  return status;
}

// ---- the event log --------------------------------------------------------------------------

void Agent::emit(studio::Event event) {
  std::scoped_lock hold(mu_);
  append(std::move(event));
}

// The caller must hold mu_; emit is for code that does not. Numbers go on growing across Reset, so
// a reader's `after` stays meaningful. Past kMaxEvents the oldest events go, and a reader that far
// behind misses them. The new generation is what wakes sleeping readers.
void Agent::append(studio::Event event) {
  event.Seq = ++seq_;
  events_.push_back(std::move(event));
  if (events_.size() > kMaxEvents) events_.erase(events_.begin(), events_.end() - kMaxEvents);
  ++generation_;
  changed_.notify_all();
}

Result<studio::Events> Agent::Events(const tasks::StopToken& context, int64_t after, clock::Nanos wait) {
  // Set once, before the loop, so waking without news does not lengthen the wait.
  const tasks::StopToken until = context.WithTimeout(clock_, std::max<clock::Nanos>(wait, 0));
  std::unique_lock hold(mu_);
  for (;;) {
    studio::Events found{.Running = running_};
    // With events 5 to 9 kept and `after` at 7, this collects 8 and 9.
    for (const studio::Event& event : events_) {
      if (event.Seq > after) found.List.push_back(event);
    }
    if (!found.List.empty() || wait <= 0) return found;
    // Read under the same hold as the search above, so an event added once the wait lets go of the
    // lock still counts as a change.
    const uint64_t seen = generation_;
    if (!until.Wait(changed_, hold, [&] { return generation_ != seen; }))
      return studio::Events{.Running = running_};
  }
}

Result<void> Agent::Reset() {
  std::scoped_lock hold(mu_);
  // A running turn is still adding events, so the log is not cleared under it.
  if (running_) return Fail("{}", kBusy);
  session_.clear();
  events_.clear();
  return {};
}

void Agent::SetTools(std::vector<studio::Tool> tools) {
  std::scoped_lock hold(mu_);
  tools_ = std::move(tools);
}

void Agent::Stop() {
  std::shared_ptr<tasks::StopSource> cancel;
  {
    std::scoped_lock hold(mu_);
    // The copy keeps the source alive if the turn ends and resets cancel_ in the meantime. With no
    // turn it is null and Stop does nothing.
    cancel = cancel_;
  }
  if (cancel) cancel->Stop();
}

void Agent::Close() {
  Stop();
  std::thread task;
  {
    std::unique_lock hold(mu_);
    const tasks::StopToken until = tasks::StopToken().WithTimeout(clock_, kCloseLimit);
    (void)until.Wait(changed_, hold, [&] { return !running_; });
    if (running_) return;  // still uploading past its limit: the task keeps the agent alive
    // Moved out under the lock, so the destructor finds no thread left to join.
    task = std::move(task_);
  }
  if (task.joinable()) task.join();
}

// ---- turns ----------------------------------------------------------------------------------

Result<void> Agent::Ask(std::string_view text, std::string_view situation) { return send(text, situation); }
Result<void> Agent::Send(std::string_view text) { return send(text, ""); }

Result<void> Agent::send(std::string_view given, std::string_view situation) {
  const std::string message(text::TrimSpace(given));
  if (message.empty()) return Fail("{}", kNoMessage);
  const std::optional<files::Path> program = Program();
  if (!program) return Fail("{}", kNoProgram);
  auto cancel = std::make_shared<tasks::StopSource>();
  std::thread previous;
  {
    std::scoped_lock hold(mu_);
    // Test and claim share one hold, so of two requests at the same moment one gets kBusy.
    if (running_) return Fail("{}", kBusy);
    running_ = true;
    cancel_ = cancel;
    // A finished turn leaves its thread joinable, and assigning a new one over it would end the
    // process.
    previous = std::move(task_);
  }
  if (previous.joinable()) previous.join();  // it had ended: "listo" was its last step
  // Logged before the thread starts, so the request stands ahead of the turn's own notes. It shows
  // the message alone; the situation goes only into the prompt.
  emit({.Kind = "user", .Text = message});
  const std::string_view where = text::TrimSpace(situation);
  std::string prompt = where.empty() ? message : fmt::format("<juego>\n{}\n</juego>\n\n{}", where, message);
  std::thread task([self = shared_from_this(), token = cancel->Token(), program = *program,
                    prompt = std::move(prompt)]() mutable { self->turn(token, program, std::move(prompt)); });
  std::scoped_lock hold(mu_);
  task_ = std::move(task);
  return {};
}

Result<void> Agent::prepare() {
  Result<void> first;
  // The step passed in has already run when this is called, so one failure does not hold back the
  // next steps; only the first error is kept.
  const auto keep = [&first](Result<void> step) {
    if (first && !step) first = std::move(step);
  };
  // Comes before the Prepare hook, which would otherwise lose whatever it puts in this folder.
  keep(files::RemoveAll(setup_.Mirror / ".claude"));
  keep(WriteFile(setup_.Mirror / "CLAUDE.md", Brief(setup_.Game)));
  if (setup_.Prepare) keep(setup_.Prepare(setup_.Mirror));
  return first;
}

// Returns what the program should correct; an empty list tells turn that nothing was refused.
std::vector<std::string> Agent::upload(const tasks::StopToken& context, Mirror& mirror) {
  std::vector<Sent> sent;
  // A failure as a whole leaves the record unsaved, so the next download sorts out what got
  // through; the program is asked again with the error alone.
  if (Result<void> up = mirror.Up(context, sent); !up) {
    emit(Failure("No se pudieron subir los cambios: " + up.error().Text()));
    return {up.error().Text()};
  }
  std::vector<std::string> rejected;
  for (const Sent& one : sent) {
    const bool failed = !one.Err.empty();
    emit({.Kind = "sync", .Text = failed ? one.Err : one.Text, .Path = one.Path, .Failed = failed});
    if (failed) rejected.push_back(fmt::format("- {}: {}", one.Path, one.Err));
  }
  return rejected;
}

void Agent::turn(const tasks::StopToken& context, const files::Path& program, std::string prompt) {
  emit(Note("Trayendo los archivos del juego…"));
  // The branches run through to the end instead of returning early: running_ is cleared there, and
  // if it stayed set each later request would get kBusy.
  if (!setup_.Studio) {
    emit(Failure("No se pudieron traer los archivos: no hay conexión con el servidor"));
  } else {
    Mirror mirror(setup_.Mirror, *setup_.Studio, &clock_);
    std::vector<std::string> notes;
    if (Result<void> down = mirror.Down(context, notes); !down) {
      emit(Failure("No se pudieron traer los archivos: " + down.error().Text()));
    } else {
      for (std::string& note : notes) emit(Note(std::move(note)));
      // A failure here is only noted, and the program still runs.
      if (Result<void> prepared = prepare(); !prepared) {
        emit(Note("No se pudieron poner las skills del motor: " + prepared.error().Text()));
      }
      std::vector<std::string> rejected;
      // At most three runs, one for the request and two for corrections: run 2 breaks out even if
      // files are still refused. A failed run does not leave the loop by itself, since it may have
      // changed files that should go up.
      for (int run = 0;; ++run) {
        if (Result<void> ran = claude(context, program, prompt); !ran) {
          if (context.StopRequested()) {
            emit(Note("Cortaste el turno; subo lo que haya cambiado hasta acá."));
          } else {
            emit(Failure(ran.error().Text()));
          }
        }
        // A stopped turn still uploads; each request keeps its own limit.
        rejected = upload(tasks::StopToken(), mirror);
        if (rejected.empty() || context.StopRequested() || run > 1) break;
        emit(Note("El servidor rechazó cambios: le pido a Claude que los corrija."));
        // Replaces the request, so a correction run is given just the refusals, one per line.
        prompt = "Studio intentó subir tus cambios al servidor y rechazó estos:\n\n";
        for (size_t i = 0; i < rejected.size(); ++i) prompt += (i ? "\n" : "") + rejected[i];
        prompt += "\n\nCorregilos (los archivos rechazados siguen como los dejaste) y contame qué cambiaste.";
      }
      if (!rejected.empty()) {
        emit(Failure(
            "Quedaron cambios que el servidor rechazó; siguen en el espejo y se vuelven a intentar en el "
            "próximo pedido."));
      }
    }
  }
  // One hold: a turn started right after must not log its request before this "listo".
  std::scoped_lock hold(mu_);
  running_ = false;
  cancel_.reset();
  // append and not emit, which would try to take mu_ a second time.
  append(Note("listo"));
}

}  // namespace tarvik::agent
