/*
 * Serves a set of tools over a local socket to clients that present a token. Open prepares the
 * folder, token, tool list and listener, then starts the accepting task, which starts one task per
 * connection. That task checks the token and feeds each line to a Conversation, which answers
 * simple requests at once and runs each tool call on a task of its own. Stopping flows the other
 * way: Close stops the calls through stop_, closes the listener and connections to wake their
 * readers, and joins the tasks before it removes the folder.
 */
#include "creator/bridge/host.h"

#include <cstring>
#include <exception>
#include <stop_token>

#include "creator/bridge/lines.h"
#include "creator/bridge/protocol.h"
#include "creator/bridge/request.h"
#include "foundation/crypto/compare.h"
#include "foundation/crypto/random.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "platform/net/errors.h"
#include "platform/os/folders.h"

namespace tarvik::bridge {
namespace {

// Fields pairs each JSON key with its member, and the keys are written in the order listed. The
// two keys repeat kSocketSetting and kTokenSetting from the header and have to stay equal to them.
struct ServerEnv {
  std::string Socket;
  std::string Token;
  static constexpr auto Fields(auto& f) {
    return f("VEXAL_STUDIO_SOCKET", &ServerEnv::Socket), f("VEXAL_STUDIO_TOKEN", &ServerEnv::Token);
  }
};
struct Server {
  std::string Type = "stdio";
  std::string Command;
  std::vector<std::string> Args;
  ServerEnv Env;
  static constexpr auto Fields(auto& f) {
    return f("type", &Server::Type), f("command", &Server::Command), f("args", &Server::Args),
           f("env", &Server::Env);
  }
};
struct Servers {
  // Its key has to match kServerName, because the assistant builds the tools' prefix from it.
  Server Estudio;
  static constexpr auto Fields(auto& f) { return f("estudio", &Servers::Estudio); }
};
struct McpConfig {
  Servers McpServers;
  static constexpr auto Fields(auto& f) { return f("mcpServers", &McpConfig::McpServers); }
};

}  // namespace

// One connection that presented the token: its requests, and the calls still running.
class Conversation {
 public:
  // Keeps references only, so the host and the connection must outlive it.
  Conversation(Host& host, net::Stream& connection) : h_(host), c_(connection) {}

  void take(std::string_view line);
  // Cancels every running call and waits until each has answered.
  void cancelAll() {
    {
      const std::lock_guard lock(mutex_);
      for (auto& [key, call] : calls_) call.stop->Stop();
    }
    // Joined after mutex_ is released: each ending call takes that lock to remove its entry, so
    // holding it here would block them both.
    tasks_.Join();
  }

 private:
  struct Running {
    // Tells apart two calls that used the same id.
    uint64_t serial = 0;
    std::shared_ptr<tasks::StopSource> stop;
  };

  void cancel(const std::string& id);
  void call(Request request);
  void write(std::string line) {
    line += '\n';
    const std::lock_guard lock(writing_);
    // The peer may be gone; a reply it cannot take is dropped.
    (void)c_.Write(std::string_view(line));
  }
  void fail(std::string_view id, int code, std::string_view message) { write(ErrorReply(id, code, message)); }
  // A call's reply goes out slice by slice, under one hold so that no other line cuts in.
  void writeCall(std::string_view id, const std::vector<studio::Content>& content, bool failed) {
    const std::lock_guard lock(writing_);
    bool gone = false;
    WriteCallReply(id, content, failed, [this, &gone](std::string_view slice) {
      // The peer may be gone; the rest of a reply it cannot take is dropped.
      if (!gone && !c_.Write(slice)) gone = true;
    });
  }

  Host& h_;
  net::Stream& c_;
  // Kept apart from mutex_, so that a reply stuck on a slow peer does not keep other tasks from
  // calls_.
  std::mutex writing_;
  std::mutex mutex_;  // guards calls_ and serial_
  std::map<std::string, Running, std::less<>> calls_;
  uint64_t serial_ = 0;
  Group tasks_;
};

void Conversation::take(std::string_view line) {
  Request request = DecodeRequest(line);
  // A view into request, which kCall moves away; that branch must not use it.
  const std::string_view id = request.Id;
  switch (request.What) {
    case Request::Kind::kNone:
      return;
    case Request::Kind::kFailure:
      return fail(id, request.Code, request.Message);
    case Request::Kind::kPing:
      return write(Reply(id, "{}"));
    case Request::Kind::kInitialize:
      return write(Reply(id, InitializeResult(request.Version)));
    case Request::Kind::kList:
      return write(Reply(id, h_.list_));
    case Request::Kind::kCall:
      return call(std::move(request));
    case Request::Kind::kCancel:
      return cancel(request.Cancelled);
  }
}

void Conversation::cancel(const std::string& id) {
  const std::lock_guard lock(mutex_);
  if (const auto found = calls_.find(id); found != calls_.end()) found->second.stop->Stop();
}

void Conversation::call(Request request) {
  const std::string id = std::move(request.Id);
  const auto found = h_.byName_.find(request.Tool);
  if (found == h_.byName_.end()) return fail(id, kInvalidParams, "unknown tool: " + request.Tool);
  // The reference needs no lock: Open fills tools_ before the first connection is accepted, and
  // nothing changes it later.
  const studio::Tool& tool = h_.tools_[found->second];
  std::string arguments = std::move(request.Arguments);

  // The call's stop: its own source, stopped by the host's closing as well, with the limit.
  auto stop = std::make_shared<tasks::StopSource>();
  const clock::Monotonic& clock = h_.options_.Clock ? *h_.options_.Clock : h_.systemClock_;
  const tasks::StopToken token = stop->Token().WithTimeout(clock, kCallLimit);
  uint64_t serial = 0;
  {
    const std::lock_guard lock(mutex_);
    serial = ++serial_;
    // A repeated id stops the earlier call, which still sends its own reply, and the new call
    // takes over the entry.
    if (const auto earlier = calls_.find(id); earlier != calls_.end()) earlier->second.stop->Stop();
    calls_[id] = Running{serial, stop};
  }
  // The task may use this and tool because serve calls cancelAll, which joins the tasks, before
  // the conversation goes.
  tasks_.Start([this, &tool, id, arguments = std::move(arguments), stop, token, serial] {
    // If the host is already closing, the callback runs right here, so a call that starts late is
    // stopped too.
    std::stop_callback closing(h_.stop_.Token().Std(), [&stop] { stop->Stop(); });
    Result<std::vector<studio::Content>> pieces = Fail("no answer");
    try {
      if (tool.Show) {
        pieces = tool.Show(token, arguments);
      } else {
        // Plain text becomes a single piece of content; an error passes through unchanged.
        pieces = tool.Run(token, arguments).transform([](std::string text) {
          return std::vector<studio::Content>{{.Text = std::move(text)}};
        });
      }
    } catch (const std::exception& e) {
      h_.log(fmt::format("studio bridge: a tool panicked: {}", e.what()));
      pieces = Fail("la herramienta falló: {}", e.what());
    } catch (...) {
      h_.log("studio bridge: a tool panicked: an unknown exception");
      pieces = Fail("la herramienta falló: an unknown exception");
    }
    {
      const std::lock_guard lock(mutex_);
      // Suppose call 1 has serial 1 and is replaced under the same id by serial 2. When the first
      // ends it finds serial 2 and leaves the entry, so the second can still be cancelled.
      if (const auto entry = calls_.find(id); entry != calls_.end() && entry->second.serial == serial)
        calls_.erase(entry);
    }
    if (pieces) {
      // A tool may return normally after it was stopped. Its answer is then replaced by the reason
      // for the stop and marked as failed; an error of the tool's own is kept.
      if (auto ended = token.Check(); !ended) pieces = Unexpected(ended.error());
    }
    const bool failed = !pieces.has_value();
    const std::vector<studio::Content> content =
        failed ? std::vector<studio::Content>{{.Text = pieces.error().Text()}} : std::move(*pieces);
    // Sent after the entry is gone, so a client that reuses the id once it has the reply cancels
    // nothing.
    writeCall(id, content, failed);
  });
}

Result<std::unique_ptr<Host>> Host::Open(std::vector<studio::Tool> tools, Options options) {
  std::unique_ptr<Host> host(new Host());
  host->options_ = std::move(options);
  const files::Path temp =
      host->options_.Temp.empty() ? files::FromUtf8(os::TempFolder()) : host->options_.Temp;
  // 0700 from the moment it exists. On Windows a folder has no such mode: the user's own
  // temporary folder keeps others out, and the token keeps out the user's other programs.
  TRY(host->dir_, files::MakeTempFolder(temp, "vexal-estudio-*", files::kPrivateFolderMode));
  auto secret = crypto::RandomBytes(32);
  if (!secret) {
    (void)files::RemoveAll(host->dir_);
    return Unexpected(std::move(secret).error());
  }
  // 32 random bytes make 64 hexadecimal digits.
  host->token_ = text::Hex(*secret);
  for (studio::Tool& tool : tools) {
    // Of two tools with one name, the first stays. A tool left out does not make Open fail.
    if (!ToolNameValid(tool.Name) || !tool.Run || host->byName_.contains(tool.Name)) {
      host->log(fmt::format("studio bridge: tool {} left out", text::Quote(tool.Name)));
      continue;
    }
    // The size before the push is the index the tool is about to get: 0 for the first one kept.
    host->byName_.emplace(tool.Name, host->tools_.size());
    host->tools_.push_back(std::move(tool));
  }
  host->list_ = ToolList(host->tools_);
  host->socket_ = files::ToUtf8(host->dir_ / "s");
  auto listener = net::ListenLocal(host->socket_);
  if (!listener) {
    (void)files::RemoveAll(host->dir_);
    return Fail(listener.error().Wrap("el puente de herramientas"));
  }
  host->listener_ = std::move(*listener);
  Host* self = host.get();
  // Comes last, because the accepting task and the connections read the members set above without
  // a lock.
  host->tasks_.Start([self] { self->accept(); });
  return host;
}

Host::~Host() { (void)Close(); }

void Host::log(std::string_view line) const {
  if (options_.Log) options_.Log(line);
}

void Host::accept() {
  for (;;) {
    auto accepted = listener_->Accept();
    // Closing the listener makes Accept fail, which is how Close ends this loop.
    if (!accepted) return;
    std::shared_ptr<net::Stream> connection = std::move(*accepted);
    {
      const std::lock_guard lock(mutex_);
      // Close sets closed_ before it walks conns_, both under this lock. A connection accepted
      // meanwhile is thus either in the set for Close to end, or ended here.
      if (closed_) {
        connection->Close();
        return;
      }
      conns_.insert(connection);
    }
    tasks_.Start([this, connection] {
      serve(connection);
      {
        const std::lock_guard lock(mutex_);
        conns_.erase(connection);
      }
      connection->Close();
    });
  }
}

void Host::serve(const std::shared_ptr<net::Stream>& connection) {
  Lines lines(*connection, kMaxLine);
  (void)connection->SetReadDeadline(net::After(std::chrono::nanoseconds(kTokenWait)));
  auto first = lines.Next();
  // The comparison takes the same time wherever the first difference is, so timing does not reveal
  // how much of a guess was right.
  if (!first || !crypto::ConstantTimeEqual(text::TrimSpace(*first), token_)) {
    log("studio bridge: a connection without the turn's token");
    return;
  }
  (void)connection->SetReadDeadline(net::kNoDeadline);
  Conversation conversation(*this, *connection);
  for (;;) {
    auto line = lines.Next();
    // End of stream, a read error and a line over kMaxLine all end the conversation.
    if (!line) break;
    const std::string_view trimmed = text::TrimSpace(*line);
    if (!trimmed.empty()) conversation.take(trimmed);
  }
  // Runs while the connection is still open on this side, so cancelled calls can still send their
  // replies if the peer is there.
  conversation.cancelAll();
}

Result<std::string> Host::Config(std::span<const std::string> relay) const {
  if (relay.empty()) return Fail("bridge: no command for the relay");
  McpConfig config;
  Server& server = config.McpServers.Estudio;
  server.Command = relay.front();
  server.Args.assign(relay.begin() + 1, relay.end());
  server.Env = {socket_, token_};
  return json::Encode(config, json::kCompact);
}

Result<files::Path> Host::WriteConfig(std::span<const std::string> relay) const {
  TRY(const std::string text, Config(relay));
  files::Path path = dir_ / "mcp.json";
  TRY_VOID(files::WriteInPlace(path, text, files::kPrivateFileMode));
  return path;
}

Result<void> Host::Close() {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return {};
    closed_ = true;
  }
  // Stops the running calls first; otherwise the join below could wait for a tool until its limit.
  stop_.Stop();
  if (listener_) listener_->Close();
  {
    const std::lock_guard lock(mutex_);
    for (const auto& connection : conns_) connection->Close();
  }
  // Made without mutex_, which each connection's task takes to leave conns_. For the same reason
  // as in Group, Close must not run on one of these tasks.
  tasks_.Join();
  return files::RemoveAll(dir_);
}

}  // namespace tarvik::bridge
