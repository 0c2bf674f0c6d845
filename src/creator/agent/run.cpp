// One run of the assistant program over the mirror, and its output turned into events.
#include <mutex>
#include <optional>

#include "creator/agent/agent.h"
#include "creator/bridge/host.h"
#include "creator/bridge/lines.h"
#include "foundation/json/json.h"
#include "foundation/text/times.h"
#include "foundation/text/words.h"
#include "platform/net/errors.h"
#include "platform/net/stream.h"
#include "platform/os/process.h"

namespace tarvik::agent {
namespace {

constexpr size_t kMaxOutputLine = size_t{32} << 20;
constexpr size_t kErrorTail = 8192;
constexpr auto kPipeGrace = std::chrono::seconds(5);

struct Block {
  std::string Type, Text, Name;
  json::Raw Input;
  static constexpr auto Fields(auto& f) {
    return f("type", &Block::Type), f("text", &Block::Text), f("name", &Block::Name),
           f("input", &Block::Input);
  }
};

struct Message {
  std::vector<Block> Content;
  static constexpr auto Fields(auto& f) { return f("content", &Message::Content); }
};

// One shape for the different kinds of line; `Type` tells which members are read. The trailing
// underscores keep `Message_` and `Result_` from hiding the types of those names.
struct StreamLine {
  std::string Type, Subtype, SessionID;
  Message Message_;
  std::string Result_;
  bool IsError = false;
  double TotalCostUSD = 0;
  int64_t NumTurns = 0;
  int64_t DurationMS = 0;
  static constexpr auto Fields(auto& f) {
    using S = StreamLine;
    return f("type", &S::Type), f("subtype", &S::Subtype), f("session_id", &S::SessionID),
           f("message", &S::Message_), f("result", &S::Result_), f("is_error", &S::IsError),
           f("total_cost_usd", &S::TotalCostUSD), f("num_turns", &S::NumTurns),
           f("duration_ms", &S::DurationMS);
  }
};

struct ToolInput {
  std::string FilePath, Path, Pattern;
  static constexpr auto Fields(auto& f) {
    return f("file_path", &ToolInput::FilePath), f("path", &ToolInput::Path),
           f("pattern", &ToolInput::Pattern);
  }
};

// The last bytes written, at most `max` of them; written from the child's own thread.
class Tail {
 public:
  explicit Tail(size_t max) : max_(max) {}
  // Cuts after each write, so the text outgrows the limit by at most the bytes just given. With a
  // limit of 8, `abcdef` followed by `ghij` makes 10 bytes, the first 2 go and `cdefghij` stays.
  void Write(std::string_view bytes) {
    std::scoped_lock hold(mutex_);
    text_.append(bytes);
    if (text_.size() > max_) text_.erase(0, text_.size() - max_);
  }
  std::string Text() const {
    std::scoped_lock hold(mutex_);
    return text_;
  }

 private:
  size_t max_;
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace

// An empty configuration path means a run without the game tools: both the option that names it
// and the permission for those tools are left out, so the two cannot disagree.
std::vector<std::string> Agent::Arguments(const std::string& mcpConfig) const {
  const bool tools = !mcpConfig.empty();
  std::vector<std::string> args{
      "-p",      "--output-format",    "stream-json", "--verbose", "--permission-mode",
      "dontAsk", "--strict-mcp-config"};
  if (tools) args.insert(args.end(), {"--mcp-config", mcpConfig});
  args.insert(args.end(),
              {"--allowedTools", std::string("Read(./**),Edit(./**),Glob(./**),Grep(./**),TodoWrite") +
                                     (tools ? ",mcp__estudio__*" : "")});
  args.insert(args.end(),
              {"--disallowedTools",
               "Bash,WebFetch,WebSearch,NotebookEdit,Task,KillShell,BashOutput,Edit(./.claude/**),"
               "Edit(./CLAUDE.md)"});
  args.insert(args.end(),
              {"--setting-sources", "project", "--append-system-prompt", std::string(SystemPrompt())});
  std::scoped_lock hold(mu_);
  if (!session_.empty()) args.insert(args.end(), {"--resume", session_});
  return args;
}

// Prefers `file_path` over `path`. With the mirror at `/m`, `/m/rules/a.toml` becomes
// `rules/a.toml`; `/etc/x` comes out as `../etc/x`, so the event keeps the absolute path, as it
// does for the mirror folder itself. A path given as relative stays as written.
studio::Event Agent::ToolEvent(std::string_view name, std::string_view input) const {
  ToolInput in;
  // A failed decoding may have filled some members, so they are cleared.
  if (!json::DecodeInto(input, in)) in = {};
  studio::Event event{.Kind = "tool", .Text = in.Pattern, .Tool = std::string(name)};
  const std::string& given = in.FilePath.empty() ? in.Path : in.FilePath;
  if (given.empty()) return event;
  event.Path = given;
  std::error_code failed;
  const files::Path relative = files::FromUtf8(given).lexically_relative(setup_.Mirror);
  if (!relative.empty() && files::FromUtf8(given).is_absolute()) {
    const std::string slashed = files::SlashText(relative);
    if (!slashed.starts_with("..") && slashed != ".") event.Path = slashed;
  }
  return event;
}

// True just for the line that closes a run, which the caller needs to judge how it ended. Text
// that does not decode is passed over.
bool Agent::Line(std::string_view text, clock::Nanos started) {
  StreamLine line;
  if (!json::DecodeInto(text, line)) return false;
  if (!line.SessionID.empty()) {
    std::scoped_lock hold(mu_);
    session_ = line.SessionID;
  }
  if (line.Type == "result") {
    clock::Nanos took =
        line.DurationMS > 0 ? clock::Nanos(line.DurationMS) * clock::kMillisecond : clock_.Now() - started;
    // Rounds to the nearest second: 2499 ms gives 2, 2500 ms gives 3.
    const int64_t seconds = (took + clock::kSecond / 2) / clock::kSecond;
    std::string summary =
        fmt::format("{} turnos · {}", line.NumTurns, text::FormatDuration(std::chrono::seconds(seconds)));
    if (line.TotalCostUSD > 0) summary += fmt::format(" · US${:.2f}", line.TotalCostUSD);
    if (line.IsError) {
      emit({.Kind = "error", .Text = std::string(text::TrimSpace(line.Subtype + " " + line.Result_))});
    }
    emit({.Kind = "result", .Text = std::move(summary)});
    return true;
  }
  if (line.Type == "assistant") {
    for (const Block& block : line.Message_.Content) {
      if (block.Type == "text" && !text::TrimSpace(block.Text).empty()) {
        emit({.Kind = "assistant", .Text = block.Text});
      } else if (block.Type == "tool_use") {
        emit(ToolEvent(block.Name, block.Input.Text));
      }
    }
  }
  return false;
}

// Opens the bridge, starts the program with the prompt on its standard input, and reads its output
// line by line on this thread while another waits for the exit. The outcome is judged after both
// are done.
Result<void> Agent::claude(const tasks::StopToken& context, const files::Path& program,
                           const std::string& prompt) {
  // The game tools, through a bridge that lives exactly as long as the run.
  std::unique_ptr<bridge::Host> host;
  std::string config;
  std::vector<studio::Tool> tools;
  {
    std::scoped_lock hold(mu_);
    tools = tools_;
  }
  if (!tools.empty() && !setup_.Bridge.empty()) {
    Result<files::Path> written = Fail("");
    Result<std::unique_ptr<bridge::Host>> opened =
        bridge::Host::Open(std::move(tools), {.Log = setup_.Log, .Temp = setup_.Temp});
    if (opened) {
      written = (*opened)->WriteConfig(setup_.Bridge);
      // The bridge is kept only once its configuration is written; otherwise `host` and `config`
      // both stay empty and the run goes on without the game tools.
      if (written) {
        host = std::move(*opened);
        config = files::ToUtf8(*written);
      } else {
        (void)(*opened)->Close();
      }
    }
    if (!host) {
      const Error error = opened ? written.error() : opened.error();
      log("studio agent: " + error.Text());
      emit({.Kind = "status", .Text = "Sin las herramientas del juego en este pedido: " + error.Text()});
    }
  }
  // Closes the bridge on each way out. Declared before the child and its stream, so those are
  // destroyed first.
  struct Closing {
    std::unique_ptr<bridge::Host>& host;
    ~Closing() {
      if (host) (void)host->Close();
    }
  } closing{host};

  auto tail = std::make_shared<Tail>(kErrorTail);
  os::Command command{.program = files::ToUtf8(program),
                      .args = Arguments(config),
                      .environment = environment(),
                      .folder = files::ToUtf8(setup_.Mirror),
                      .input = os::Redirect::Feed(prompt),
                      .output = os::Redirect::Pipe(),
                      .error = os::Redirect::Sink([tail](std::string_view bytes) { tail->Write(bytes); }),
                      .pipeGrace = kPipeGrace,
                      // The program starts the relay and more: stopping ends them all.
                      .group = true};
  Result<os::Child> started = os::Child::Start(std::move(command));
  if (!started) return Fail(started.error().Wrap("no se pudo correr Claude Code"));
  os::Child& child = *started;
  std::unique_ptr<net::Stream> out = child.TakeOutput();
  if (!out) {
    child.Kill();
    (void)child.Wait();
    return Fail("no se pudo leer la salida de Claude Code");
  }
  const clock::Nanos begun = clock_.Now();
  std::optional<std::stop_callback<std::function<void()>>> onStop;
  // If the stop was requested earlier, the callback runs at once and the child is killed here.
  onStop.emplace(context.Std(), std::function<void()>([&child] { child.Kill(); }));
  // The program's end bounds the reading: what it started may still hold the pipe.
  os::Exit exit;
  // Waits apart from the reading loop, which may be blocked on the pipe; `exit` must not be read
  // before the join.
  std::thread waiter([&] {
    exit = child.Wait();
    (void)out->SetReadDeadline(net::After(kPipeGrace));
  });
  bool sawResult = false;
  bridge::Lines lines(*out, kMaxOutputLine);
  for (;;) {
    Result<std::string> next = lines.Next();
    if (!next) {
      if (next.error().Is(net::kTooLarge)) {
        // Drained unread, so that the program never blocks on a full pipe.
        std::vector<uint8_t> sink(64 * 1024);
        // No later line is interpreted, so a result after the long one goes unseen and the exit
        // status decides.
        while (out->Read(sink)) {
        }
      }
      break;
    }
    if (Line(*next, begun)) sawResult = true;
  }
  // The waiter uses both the child and the stream, so it ends before either is let go.
  waiter.join();
  // Destroying the callback waits for one under way in another thread, so no kill can reach the
  // child after this.
  onStop.reset();
  out.reset();
  // Checked first, because a program killed by the stop would otherwise be reported as failed.
  if (context.StopRequested()) return Fail(kCancelled, "se cortó el turno");
  // A result line outweighs a bad exit status; if it carried an error, its event has already gone
  // out.
  if (exit.Success() || sawResult) return {};
  const std::string said(text::TrimSpace(tail->Text()));
  return Fail("Claude Code terminó con un error: {}", said.empty() ? exit.Text() : said);
}

}  // namespace tarvik::agent
