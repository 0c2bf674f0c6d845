// The tool bridge host: for one run of the outside assistant program, the studio's tools served
// over a local socket in a private folder, to the relay that the program starts from the
// folder's `mcp.json`. Only a connection that first sends the host's token reaches the tools.
//
//   TRY(auto host, bridge::Host::Open(tools, {.Log = log}));
//   TRY(const files::Path config, host->WriteConfig({program, "studio-mcp"}));
//   ...run the program with "--mcp-config" and the config's path...
//   (void)host->Close();  // every call ended, the folder gone
//
// Each call runs on a task of its own under a stop token that the host's closing, the client's
// cancel and a ten-minute limit all end; no lock is held while a tool runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "creator/bridge/group.h"
#include "creator/studio/tool/tool.h"
#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "platform/net/dial.h"

namespace tarvik::bridge {

// The relay's environment: the socket's path and the token.
inline constexpr std::string_view kSocketSetting = "VEXAL_STUDIO_SOCKET";
inline constexpr std::string_view kTokenSetting = "VEXAL_STUDIO_TOKEN";
// The MCP server's name in the configuration: the assistant sees the tools as mcp__estudio__*.
inline constexpr std::string_view kServerName = "estudio";

inline constexpr clock::Nanos kCallLimit = 600 * clock::kSecond;
inline constexpr clock::Nanos kTokenWait = 10 * clock::kSecond;

struct Options {
  std::function<void(std::string_view)> Log;  // one line, from any of the host's tasks; none: no log
  files::Path Temp;                           // where the folder goes; empty: the system's
  const clock::Monotonic* Clock = nullptr;    // for the calls' limit; none: the system's
};

class Conversation;

class Host {
 public:
  static Result<std::unique_ptr<Host>> Open(std::vector<studio::Tool> tools, Options options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The configuration that starts `relay` (the program's path, then its arguments).
  Result<std::string> Config(std::span<const std::string> relay) const;
  // The same, written as `mcp.json` (0600) in the folder; its path.
  Result<files::Path> WriteConfig(std::span<const std::string> relay) const;
  // Ends every call and connection, waits for their tasks and removes the folder. A second
  // call does nothing.
  Result<void> Close();

  const files::Path& Folder() const { return dir_; }
  const std::string& Socket() const { return socket_; }
  const std::string& Token() const { return token_; }

 private:
  friend class Conversation;
  Host() = default;
  void accept();
  void serve(const std::shared_ptr<net::Stream>& connection);
  void log(std::string_view line) const;

  files::Path dir_;
  std::string socket_;
  std::string token_;
  std::vector<studio::Tool> tools_;
  std::map<std::string, size_t, std::less<>> byName_;
  std::string list_;  // the tools/list result, made once
  Options options_;
  clock::SystemMonotonic systemClock_;
  std::unique_ptr<net::Listener> listener_;
  tasks::StopSource stop_;
  std::mutex mutex_;  // guards conns_ and closed_
  std::set<std::shared_ptr<net::Stream>> conns_;
  bool closed_ = false;
  Group tasks_;  // the accepting task and one per connection
};

}  // namespace tarvik::bridge
