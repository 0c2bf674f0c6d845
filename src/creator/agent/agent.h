// The assistant driver: the studio's link to the outside assistant program. A request from the
// studio screen or the web page starts one turn on a task of its own: the mirror comes down,
// the brief and the engine's skills are written into it, the program runs once over it, what it
// changed goes back up, and when the server refuses files the program runs again (three runs at
// most). Every step lands in an event log that both screens read.
//
//   auto agent = agent::Agent::Make({.Studio = carrier, .Mirror = ..., .Config = ..., ...});
//   agent->SetTools(tools);
//   (void)agent->Ask("poné una fuente acá", situation);
//   ...agent->Events(stop, after, 20s)...
//   agent->Close();  // stops the turn and waits for it
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "creator/agent/mirror.h"
#include "creator/studio/agent.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"

namespace tarvik::agent {

// What the vendor's long-lived tokens begin with.
inline constexpr std::string_view kTokenPrefix = "sk-ant-";
inline constexpr size_t kMaxEvents = 2000;
inline constexpr clock::Nanos kStatusCache = 60 * clock::kSecond;

inline constexpr std::string_view kNoMessage = "escribí qué querés que haga";
inline constexpr std::string_view kNoProgram =
    "no encuentro Claude Code en esta computadora: instalalo con npm install -g @anthropic-ai/claude-code";
inline constexpr std::string_view kBusy = "Claude todavía está trabajando en el pedido anterior";

struct Setup {
  std::shared_ptr<studio::assist::Caller> Studio;           // the editor carrier
  files::Path Mirror;                                       // this game's mirror folder
  files::Path Config;                                       // holds the token file and its key
  files::Path Claude;                                       // the program; empty: look for it
  std::function<Result<void>(const files::Path&)> Prepare;  // writes the skills into a folder
  std::string Game;                                         // the game's name, for the brief
  std::vector<std::string> Bridge;                          // the command that starts the tool relay
  std::function<void(std::string_view)> Log;
  files::Path Temp;                 // where tool bridges make their folders; empty: the system's
  bool SecretService = true;        // false: the token's key in a key file only
  std::optional<files::Path> Home;  // where the program's usual places are; none: the user's
};

class Agent final : public studio::StudioAgent, public std::enable_shared_from_this<Agent> {
 public:
  static std::shared_ptr<Agent> Make(Setup setup);
  ~Agent() override;

  Result<void> Ask(std::string_view text, std::string_view situation) override;
  // A turn with no situation block (the web page's).
  Result<void> Send(std::string_view text);
  Result<studio::Events> Events(const tasks::StopToken& context, int64_t after, clock::Nanos wait) override;
  Result<void> Reset() override;
  Result<void> SetToken(std::string_view token) override;
  void SetTools(std::vector<studio::Tool> tools) override;
  Result<studio::Status> Status(const tasks::StopToken& context) override;
  void Stop() override;
  // Stops the running turn and waits for it to end, at most a little over one mirror request.
  void Close();

  // The saved token, or empty.
  std::string Token() const;
  files::Path TokenFile() const;
  // The program, when found.
  std::optional<files::Path> Program() const;

  // The command line of one run, given the tool bridge's configuration (empty: none).
  std::vector<std::string> Arguments(const std::string& mcpConfig) const;
  // One output line of the program; whether it was a result line.
  bool Line(std::string_view line, clock::Nanos started);
  studio::Event ToolEvent(std::string_view name, std::string_view input) const;

 private:
  explicit Agent(Setup setup) : setup_(std::move(setup)) {}
  Result<void> send(std::string_view message, std::string_view situation);
  void turn(const tasks::StopToken& context, const files::Path& program, std::string prompt);
  Result<void> claude(const tasks::StopToken& context, const files::Path& program, const std::string& prompt);
  std::vector<std::string> upload(const tasks::StopToken& context, Mirror& mirror);
  Result<void> prepare();
  void emit(studio::Event event);
  void append(studio::Event event);  // with mu_ held
  void forgetAuth();
  std::vector<std::string> environment() const;
  void log(std::string_view line) const;

  Setup setup_;
  clock::SystemMonotonic clock_;
  mutable std::mutex mu_;
  std::condition_variable_any changed_;
  uint64_t generation_ = 0;  // counts the events appended, for the waiters
  std::vector<studio::Tool> tools_;
  std::vector<studio::Event> events_;
  int64_t seq_ = 0;
  bool running_ = false;
  std::shared_ptr<tasks::StopSource> cancel_;
  std::string session_;
  std::optional<clock::Nanos> authAt_;
  std::string auth_ = "none";
  std::string version_;
  std::thread task_;  // the last turn's
};

// The text appended to the program's system prompt.
std::string_view SystemPrompt();
// The brief written as CLAUDE.md at the top of the mirror.
std::string Brief(std::string_view game);

}  // namespace tarvik::agent
