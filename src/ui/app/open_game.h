// Opening a game: a content stack (a base and its mods) made into an in-game application that
// is ready to connect, with a function that dials the server and greets it as that stack. It
// runs on a background task, so nothing here draws or touches a screen: the application it
// makes holds no GPU resource until the frame loop first draws it.
//
//   TRY(app::Opened opened, app::OpenGame(config, stack, screens, window, log));
//   TRY(auto link, opened.Greet(address, serverKey));
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/tree.h"
#include "foundation/log/log.h"
#include "game/audio/player.h"
#include "game/clientcore/link.h"
#include "model/content/shared.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"
#include "platform/font/font.h"
#include "scripting/exchange/engine.h"
#include "ui/app/app.h"
#include "wire/transport/conn.h"

namespace tarvik::app {

// Opens the pinned TLS connection to a server.
using DialFunction = std::function<Result<std::unique_ptr<transport::Conn>>(const std::string& address,
                                                                            const std::string& key)>;

// What opening a game in a process needs.
struct GameConfig {
  audio::Context* Sound = nullptr;  // the process's audio context; none: no sound player (muted)
  files::Path ScriptsDir;           // where the scripts' data stores live; empty: none
  exchange::Starter ScriptHost;     // runs script packages in the script host; none: the App's own
  DialFunction Dial;
  // The interface's text face; none: the face carried inside the program.
  std::shared_ptr<const font::Font> Text;
};

struct Opened {
  std::unique_ptr<app::App> App;
  // Dials (a new connection each call) and greets with the stack's identity and hash as they
  // were when the game was opened.
  std::function<Result<std::unique_ptr<clientcore::Link>>(const std::string& address, const std::string& key)>
      Greet;
};

// What a stack gives a window before any server: its folders read as one (later layers first,
// names that lead out refused), its shared content and its checked interface. A failure of the
// shared content is wrapped with `contentContext`, as each caller names it.
struct OpenedStack {
  std::shared_ptr<const files::Tree> Files;
  content::Shared Shared;
  stack::Interface Interface;
};
Result<OpenedStack> OpenStack(const stack::Stack& stack, std::string_view contentContext);

Result<Opened> OpenGame(const GameConfig& config, const stack::Stack& stack, ScreenFactories screens,
                        WindowControl window, log::Logger& log);

// The file of a game's script store: the id with every "/" made "_", then ".json"; empty
// without a folder.
files::Path ScriptStorePath(const files::Path& folder, std::string_view id);
// The script store of a game server: "server-" and the id with every byte outside
// [A-Za-z0-9._-] (so "%" too) as %XX, then ".json": one path element for any id from the
// directory, a code lookup or a hand-off, and never the same file for two ids.
std::string ServerStoreName(std::string_view serverId);
files::Path ServerStorePath(const files::Path& folder, std::string_view serverId);

}  // namespace tarvik::app
