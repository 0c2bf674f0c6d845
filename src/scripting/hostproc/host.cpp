#include "scripting/hostproc/host.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/clock/build_speed.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "platform/os/folders.h"
#include "scripting/clientscript/frame.h"
#include "scripting/hostproc/stream.h"

namespace tarvik::hostproc {
namespace {

constexpr size_t kMaxMarkers = 4096;

// The engine's own cut keeps 2048 bytes at most and adds the ellipsis.
constexpr size_t kCutLine = clientscript::kLineLimit + std::string_view("…").size();
// A log line is its kind ("print", "warn", ...), ": " and the cut text.
constexpr size_t kLongestKind = 16;

void cutLines(std::vector<std::string>& lines, size_t most, bool kinds) {
  if (lines.size() > most) lines.resize(most);
  for (std::string& line : lines) {
    const size_t colon = kinds ? line.find(": ") : std::string::npos;
    const size_t start = colon <= kLongestKind ? colon + 2 : 0;
    if (line.size() - start > kCutLine)
      line = line.substr(0, start) + clientscript::LogSink::Cut(line.substr(start));
  }
}

// The bound on one answer, in the client's words.
Error answerError(const Error& e) {
  return e.Is(kTooMuch) ? Error(kTooMuch, "the script host answered too much") : e;
}

void logToStandardError(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

}  // namespace

void Bound(exchange::Output& out) {
  // The engine lets through its log limit, one line that counts what it cut, and the report
  // that switches it off.
  cutLines(out.Reports, clientscript::kLogLimit + 2, false);
  cutLines(out.Log, clientscript::kLogLimit + 2 - out.Reports.size(), true);
  if (out.Markers.size() > kMaxMarkers) out.Markers.resize(kMaxMarkers);
  exchange::Clamp(out);
}

Result<std::unique_ptr<Host>> Host::StartWith(const std::string& path,
                                              const std::vector<exchange::Package>& packages,
                                              const exchange::Store& store,
                                              const std::optional<exchange::UI>& ui, const Log& log) {
  os::Command command{.program = path,
                      .environment = std::vector<std::string>{fmt::format("{}=1", kHostVariable)},
                      .input = os::Redirect::Pipe(),
                      .output = os::Redirect::Pipe(),
                      .error = os::Redirect::Inherit()};
  auto started = StartLasting(std::move(command));
  if (!started) return Fail(started.error().Wrap("the script host"));
  std::unique_ptr<Host> host(new Host);
  host->pid_ = started->Pid();
  host->stdin_ = started->TakeInput();
  host->stdout_ = started->TakeOutput();
  host->answers_ = std::make_unique<RecordReader>(*host->stdout_);
  host->child_.emplace(std::move(*started));

  bool confined = false;
  if (auto jail = Confine(host->pid_)) {
    host->jail_ = std::move(*jail);
    confined = true;
  } else {
    log(fmt::format("script host: {}; {}", jail.error().Text(), kWithoutJail));
  }

  // The greeting and its answer share one deadline, so that a child that stops reading (or a
  // pipe that fills while a large greeting goes out) cannot hold the client.
  const auto limit = kStartLimit + kStartPerPackage * int64_t(packages.size());
  const net::Deadline deadline = net::After(limit);
  (void)host->stdin_->SetWriteDeadline(deadline);
  (void)host->stdout_->SetReadDeadline(deadline);
  auto timeText = [&](const Error& e) {
    return e.Is(kTimeout) ? Error(kTimeout, fmt::format("no answer within {} s", limit.count() / 1000)) : e;
  };
  if (auto sent = Send(*host->stdin_, Hello{packages, store, ui}); !sent) {
    host->kill();
    if (sent.error().Is(kTimeout)) return Fail(timeText(sent.error()).Wrap("the script host did not start"));
    return Fail(sent.error().Wrap("the script host"));
  }
  auto ready = host->answers_->Receive<Ready>(kMaxAnswer);
  if (!ready) {
    host->kill();
    return Fail(answerError(timeText(ready.error())).Wrap("the script host did not start"));
  }
  if (!ready->Err.empty()) {
    host->kill();
    return Fail(Error(ready->Err));
  }
  (void)host->stdin_->SetWriteDeadline(net::kNoDeadline);
  (void)host->stdout_->SetReadDeadline(net::kNoDeadline);
  host->guarded_ = confined && ready->Guarded;
  host->build_ = std::move(ready->Build);
  return host;
}

Host::~Host() { kill(); }

void Host::kill() {
  if (off_) return;
  off_ = true;
  if (stdin_) stdin_->Close();
  if (jail_) jail_->Close();
  if (child_) child_->Kill();
  if (stdout_) stdout_->Close();
  // Dropping the child reaps it in the background.
  child_.reset();
}

exchange::Output Host::fault(const exchange::Input& in, std::string_view reason) {
  kill();
  exchange::Output out = exchange::Unanswered(in);
  out.Reports.push_back(fmt::format("the scripts' process {}; they are off", reason));
  return out;
}

exchange::Output Host::Frame(const exchange::Input& in) {
  if (off_) return exchange::Unanswered(in);
  const net::Deadline deadline = net::After(kAnswerLimit * clock::kSlowdown);
  (void)stdin_->SetWriteDeadline(deadline);
  if (!Send(*stdin_, in)) return fault(in, "is gone");
  // The caller reads the answer itself: a reader thread would add a second wake-up to every
  // frame, and the child answers nothing unasked.
  (void)stdout_->SetReadDeadline(deadline);
  // While the child works, the copy of the list that the caller takes away is made: an answer
  // mostly changes a few items of the last list, and then it is ready with them.
  if (aheadGUI_.empty()) aheadGUI_ = lastGUI_;
  auto received = answers_->Receive<Answer>(kMaxAnswer);
  if (!received) return fault(in, received.error().Is(kTimeout) ? "stopped answering" : "ended");
  // Changes only replace items of the last list, so checking each new list bounds them all.
  if (received->Out.GUI.size() > kMaxDrawItems) return fault(in, "ended");
  auto answer = Apply(std::move(*received), lastGUI_, &aheadGUI_);
  if (!answer) return fault(in, "ended");
  if (!exchange::Answers(*answer, in)) return fault(in, "answered another frame");
  Bound(*answer);
  return std::move(*answer);
}

std::string ThisBuild() { return std::string(buildinfo::Revision()) + (buildinfo::Modified() ? "+" : ""); }

std::string HostProgram(const std::string& client) {
  const files::Path path = files::FromUtf8(client);
  files::Path host = path.parent_path() / files::FromUtf8(kHostProgram);
  host += path.extension();
  return files::Exists(host) ? files::ToUtf8(host) : client;
}

Result<std::unique_ptr<exchange::Engine>> Start(const std::vector<exchange::Package>& packages,
                                                const exchange::Store& store,
                                                const std::optional<exchange::UI>& ui) {
  TRY(const std::string client, os::ExecutablePath());
  if (const std::string program = HostProgram(client); program != client) {
    auto host = Host::StartWith(program, packages, store, ui, logToStandardError);
    if (host && (*host)->Build() == ThisBuild()) return std::unique_ptr<exchange::Engine>(std::move(*host));
    logToStandardError(
        host ? fmt::format("script host: {} is of build \"{}\", not \"{}\"; the client serves as its own",
                           program, (*host)->Build(), ThisBuild())
             : fmt::format("script host: {}; the client serves as its own", host.error().Text()));
  }
  TRY(auto host, Host::StartWith(client, packages, store, ui, logToStandardError));
  return std::unique_ptr<exchange::Engine>(std::move(host));
}

}  // namespace tarvik::hostproc
