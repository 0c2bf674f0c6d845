// The user's own games: one folder per game inside the library folder, named by the game's id,
// holding its record "juego.json", its base ("base", the git work tree the editor changes and the
// server plays), the server program's data ("servidor") and the key the launcher signs the game's
// tickets with ("launcher.key"). A folder without "juego.json" is not a game (yet): creation
// writes it last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/files/path.h"
#include "foundation/tasks/stop.h"
#include "foundation/text/times.h"

namespace tarvik::log {
class Logger;
}

namespace tarvik::packs {
struct Info;
}

namespace tarvik::localgame {

struct Source;
struct PackCard;
struct Author;
struct Facts;

// "ese juego ya no está": the game's folder or record is gone.
inline constexpr ErrorKind kGone{"localgame: game gone"};

// What the user chose for the game when making it; the checks and where each is written are in
// options.h.
struct Options {
  double Exp = 1;
  double Gold = 1;
  int64_t MaxLevel = 0;  // 0 keeps the base's
  bool PvP = true;
  std::string Welcome;  // empty keeps the base's
  int64_t Bots = 0;
  bool operator==(const Options&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("exp", &Options::Exp), f("gold", &Options::Gold), f("maxLevel", &Options::MaxLevel),
           f("pvp", &Options::PvP), f("welcome", &Options::Welcome, fields::kOmitZero),
           f("bots", &Options::Bots);
  }
};

// One game: the content of its juego.json, and where it lies.
struct Game {
  std::string ID;       // its folder's name, whatever the file says
  std::string Name;     // as the user gave it, 1 to 40 letters
  std::string From;     // a base id, "vacio" or "packs"
  std::string World;    // the base whose content it was made from
  std::string Version;  // that base's version then
  localgame::Options Options;
  text::Time Created;
  std::string Character;           // last played
  std::vector<std::string> Packs;  // of a game made of packs
  std::string Repo;                // an outside clone folder that holds the base
  files::Path Dir;                 // the game's folder; not written

  static constexpr auto Fields(auto& f) {
    using fields::kOmitEmpty;
    using fields::kOmitZero;
    return f("id", &Game::ID), f("name", &Game::Name), f("from", &Game::From), f("world", &Game::World),
           f("version", &Game::Version), f("options", &Game::Options), f("created", &Game::Created),
           f("character", &Game::Character, kOmitZero), f("packs", &Game::Packs, kOmitEmpty),
           f("repo", &Game::Repo, kOmitZero);
  }

  // The clone folder when set, else "base" in the game's folder.
  files::Path BaseDir() const;
  // "servidor" in the game's folder.
  files::Path DataDir() const;
  // "local-" and the id: the server's id, its tickets' audience, its directory id.
  std::string ServerID() const;
};

// Whether a server id names a local game.
bool IsLocal(std::string_view serverID);

// What the user asks for in the create form.
struct Spec {
  std::string Name;
  std::string From;   // a base id, "vacio" or "packs"
  std::string World;  // for "vacio": the base whose world it keeps
  localgame::Options Options;
  std::string Author;  // the display name the first version is signed with
  std::vector<std::string> Packs;
  std::string Ground;
  int64_t MapW = 0, MapH = 0;
};

// The local account that owns and plays local games.
struct Account {
  std::string ID;
  std::string Name;
  bool operator==(const Account&) const = default;
};

// One report of a long step; Done and Total both 0 when it has no measure.
struct Progress {
  std::string Stage;
  int64_t Done = 0;
  int64_t Total = 0;
};
using ProgressFn = std::function<void(const Progress&)>;

struct Library {
  files::Path Dir;                 // absolute
  std::vector<files::Path> Packs;  // where content packs are looked for
  log::Logger* Log = nullptr;      // where what goes wrong in the background is told; none: nowhere

  // Every game, newest first; folders that are no game are left out.
  Result<std::vector<Game>> List() const;
  // kGone when the folder or its record is missing.
  Result<Game> Get(std::string_view id) const;
  // Remembers the character last played (an empty name changes nothing).
  Result<void> Played(std::string_view id, std::string_view character) const;
  // Removes the game's folder, refusing while its clone holds work its outside origin lacks.
  Result<void> Delete(std::string_view id) const;

  // A new game as the creation request asks: a copy of a base, or an empty game over a base's world.
  Result<Game> Create(const tasks::StopToken& stop, const Spec& spec, const std::vector<Source>& sources,
                      const ProgressFn& progress) const;
  // A game over a git repository holding a base: the folder of a clone (kept where it is), or an
  // address, cloned into the library. Opening a clone again answers the game made the first time.
  Result<Game> OpenRepo(const tasks::StopToken& stop, std::string_view folderOrAddress,
                        const std::function<void(std::string_view stage)>& stage) const;
  // What the own-games tab shows of the game's repository.
  Result<localgame::Facts> Facts(const tasks::StopToken& stop, std::string_view id,
                                 const std::vector<Source>& sources) const;
  // Makes the game's first version when its base has no repository yet.
  Result<void> EnsureRepo(const tasks::StopToken& stop, std::string_view id,
                          const std::vector<Source>& sources, const Author& author) const;

  // Where packs are looked for: Packs when set, else the default pack folders, after the one
  // VEXAL_PACKS names.
  std::vector<files::Path> PackDirs() const;
  std::vector<packs::Info> AvailablePacks() const;
  // The packs a new game may be made of; the characters every such game has are not offered.
  std::vector<PackCard> PackCards() const;
  // Composes a game made of packs again when one of its packs changed, or when its last
  // composition did not finish; whether it did. packs::kNotPacks for a game of no packs.
  Result<bool> SyncPacks(std::string_view id) const;

  // The game folder of an id that is its own slug.
  Result<files::Path> Folder(std::string_view id) const;
  // A new, empty game folder for the name (its slug, or the slug with "-2", "-3"... ); its name.
  Result<std::string> NewFolder(std::string_view name) const;
};

// The game a juego.json holds; its ID and Dir are the caller's to set, from where it lies.
Result<Game> DecodeGame(std::string_view bytes);
// The text Save writes for the game.
Result<std::string> EncodeGame(const Game& game);
// Writes juego.json through "juego.json.tmp" and a rename.
Result<void> Save(const Game& game);

}  // namespace tarvik::localgame
