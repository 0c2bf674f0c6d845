// An install session: the client's conversation with one game server about the content it
// plays. It reads the server's base manifest, learns its artifact mirror, tells whether that
// content is installed in the library and how much is missing, hands out the server's early
// client files before anything is installed, and installs the base and its mods: files come into
// the file cache from the mirror first, the rest in chunks over the game connection, and the
// tree is built in a staging folder, proved equal to the server's, and only then put in place.
//
// A session is used by one task at a time. Cancelling through the stop token closes the
// connection from the token's own task (never destroying it), which wakes a wait on the server;
// a token's deadline becomes the connection's read deadline, since a deadline runs no callback.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "foundation/files/stream.h"
#include "foundation/tasks/stop.h"
#include "model/scriptpkg/package.h"
#include "model/stack/mod.h"
#include "online/install/library.h"
#include "online/resource/conn.h"
#include "online/resource/manifest.h"
#include "platform/http/client.h"

namespace tarvik::install {

inline constexpr ErrorKind kNoArchive{
    "install: this base is imported from originals each player brings, and names no archive of them"};
inline constexpr ErrorKind kStagingBusy{"install: another install of this content is running"};
// The one error of that kind, returned unwrapped by every step.
Error ErrNoArchive();

inline constexpr int64_t kMaxEarly = int64_t(16) << 20;

// Opens a fresh connection to the same server.
using Dial = std::function<Result<std::unique_ptr<resource::Conn>>()>;

// What an importer reads.
struct Sources {
  std::string Client;     // the old game's client files
  std::string Server;     // the old game's server files
  std::string SoundFont;  // empty: the importer's own default places
  std::string FFmpeg;     // empty: "ffmpeg" on the search path
  bool NoAudio = false;
  bool Strict = false;  // anomalies nobody reviewed fail the import
};

// Converts a player's old game into a base in `out` (made and empty), logging to `log`.
using Importer =
    std::function<Result<void>(const Sources& sources, const files::Path& out, files::Writer& log)>;
using Importers = std::map<std::string, Importer, std::less<>>;

// What the process gives every session: the mirror client made at start, the importer table,
// and the local-address setting read at start.
struct Setup {
  std::shared_ptr<http::Client> Mirror;
  std::shared_ptr<const Importers> ImporterTable;
  scriptpkg::Files
      BuiltInKit;  // the interface kit this program carries, which a base's copy is compared with
  bool AllowLocal = false;
};

// What one Install is given.
struct Options {
  std::string Server;     // when set, the result is remembered for this server
  std::string Originals;  // the player's unpacked original game, for imported bases
  install::Sources Sources;
  std::shared_ptr<http::Client> HTTP;  // for a source archive; none: one like the mirror client
  std::string BaseDir;                 // install the base here instead of the library
  std::string ModsDir;                 // with BaseDir: where the mods go; empty: "mods"
  files::Writer* Log = nullptr;        // none: discarded
};

struct Progress {
  std::string Stage;  // "scripts", "files", "place" or "import"
  int64_t Files = 0;
  int64_t FilesDone = 0;
  int64_t Bytes = 0;
  int64_t BytesDone = 0;
};
// Called one report at a time, though not always on the caller's task: the mirror's downloads
// and the placing of files report from their worker tasks.
using OnProgress = std::function<void(const Progress&)>;

class Session {
 public:
  // Dials, reads the manifest, and asks for the mirror; with a usable mirror the connection is
  // closed again (the server is dialled once more only for what the mirror lacks).
  static Result<std::unique_ptr<Session>> Connect(const tasks::StopToken& stop, Dial dial, Library lib,
                                                  Setup setup);
  // Over a connection the caller owns (and closes): no re-dialling.
  static Result<std::unique_ptr<Session>> Open(const tasks::StopToken& stop, resource::Conn& conn,
                                               Library lib, Setup setup);
  ~Session();

  // Closes the session's own connection; safe to call more than once.
  void Close();
  const resource::Fetched& Manifest() const { return f_; }
  const std::string& Mirror() const { return mirror_; }
  // Bytes of the manifest's files that the cache lacks (shared contents counted each time).
  int64_t Missing() const;
  // The tree this content goes to, and whether it is installed there and matches the server.
  std::pair<install::Installed, bool> Installed() const;
  // The server's client scripts before anything is installed: each layer's manifest and its
  // "client" folder, taken into the cache (at most 16 MiB) and gathered into script packages.
  Result<std::vector<scriptpkg::Package>> Early(const tasks::StopToken& stop, const OnProgress& progress);
  Result<install::Installed> Install(const tasks::StopToken& stop, const OnProgress& progress,
                                     const Options& options);

  // The installed folder's name: the base's id, "@", and 12 hex digits of the whole content.
  std::string Name() const;
  bool Connected() const { return conn_ != nullptr; }

 private:
  Session(Library lib, Setup setup) : lib_(std::move(lib)), setup_(std::move(setup)) {}
  class Build;

  Result<resource::Conn*> connection(const tasks::StopToken& stop);
  install::Installed layout(const files::Path& root) const;
  std::vector<std::string> modIDs() const;
  Result<void> take(const tasks::StopToken& stop, std::string_view stage,
                    std::span<const resource::BaseFile> files, const OnProgress& progress);
  Result<stack::Mod> loadMod(const files::Path& folder, size_t index) const;
  void closeOwn();

  std::unique_ptr<resource::Conn> own_;
  resource::Conn* conn_ = nullptr;
  Dial dial_;
  Library lib_;
  Setup setup_;
  resource::Fetched f_;
  std::string mirror_;
};

// The failure, or the stop token's when it has stopped meanwhile (a connection closed by
// cancelling fails the step that waited on it).
Error PreferStop(const tasks::StopToken& stop, Error failure);

// Copies a tree into a folder, refusing to overwrite anything there and anything but folders and
// regular files.
Result<void> CopyTree(const files::Path& from, const files::Path& to);
// Puts `from` at `to`; what stood there is set aside until the rename succeeded, and put back
// when it fails.
Result<void> Swap(const files::Path& from, const files::Path& to);

// Cancelling reaches a wait on the server: while it lives, the stop token closes the connection
// (from the token's task) and its deadline is the connection's read deadline.
class CloseOnCancel {
 public:
  CloseOnCancel(const tasks::StopToken& stop, resource::Conn* conn);
  ~CloseOnCancel();
  CloseOnCancel(const CloseOnCancel&) = delete;
  CloseOnCancel& operator=(const CloseOnCancel&) = delete;

 private:
  resource::Conn* conn_;
  bool deadline_ = false;
  std::optional<std::stop_callback<std::function<void()>>> callback_;
};

}  // namespace tarvik::install
