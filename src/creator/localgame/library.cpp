/*
 * Keeps each own game as a folder whose name is the game's id and whose record is juego.json.
 * Folder checks an id before it becomes a path, and Get builds on it to read and decode a record,
 * stamping the folder's name and place on the result. List runs Get over the library folder and
 * Played is Get, one change and Save. Nothing is cached, so each call sees what the disk holds.
 * NewFolder only claims a name; the folder counts as a game once Save has put a record in it.
 */
#include "creator/localgame/library.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "creator/localgame/names.h"
#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "foundation/json/budget.h"
#include "foundation/json/json.h"
#include "foundation/text/quote.h"

namespace tarvik::localgame {
namespace {

// The first try is the bare slug, so numbers run from 2 to 999 and a suffix takes at most four
// bytes.
constexpr int kMaxTries = 999;

// The name's slug cut so that "-" and the number fit beside it; a dash left at the cut goes.
std::string numbered(const std::string& slug, int number) {
  const std::string suffix = fmt::format("-{}", number);
  std::string stem = slug.substr(0, std::min(slug.size(), kSlugBytes - suffix.size()));
  while (!stem.empty() && stem.back() == '-') stem.pop_back();
  return stem + suffix;
}

}  // namespace

files::Path Game::BaseDir() const { return Repo.empty() ? Dir / "base" : files::FromUtf8(Repo); }
files::Path Game::DataDir() const { return Dir / "servidor"; }
std::string Game::ServerID() const { return "local-" + ID; }
bool IsLocal(std::string_view serverID) { return serverID.starts_with("local-"); }

Result<files::Path> Library::Folder(std::string_view id) const {
  // An id has to survive Slug unchanged: "Mi-Juego" would become "mi-juego" and is refused before
  // any path is built from it.
  if (id.empty() || Slug(id) != id) return Fail("{} no es un juego", text::Quote(id));
  return Dir / files::FromUtf8(id);
}

Result<std::string> Library::NewFolder(std::string_view name) const {
  TRY_VOID(files::MakeFolders(Dir));
  const std::string slug = Slug(name);
  for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
    std::string candidate = attempt == 1 ? slug : numbered(slug, attempt);
    std::error_code error;
    const files::Path path = Dir / files::FromUtf8(candidate);
    // Making the folder is also the test for a free name, so two callers cannot both be given the
    // same one.
    if (std::filesystem::create_directory(path, error)) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
      return candidate;
    }
    // Nothing made and no error, or one saying something is there: the name is taken.
    if (error && error != std::errc::file_exists)
      return Fail("crear {}: {}", files::ToUtf8(path), error.message());
  }
  return Fail("demasiados juegos con ese nombre");
}

Result<Game> Library::Get(std::string_view id) const {
  TRY(const files::Path folder, Folder(id));
  // A cloned game is someone else's folder: its record may be a link, which must not lead out.
  auto bytes = files::ReadInFolder(folder / "juego.json", files::kDataCap);
  if (!bytes) {
    // A missing record is told as kGone, so callers can tell a vanished game from an unreadable
    // one.
    if (bytes.error().Is(kNotFound)) return Fail(Error(kGone, "ese juego ya no está"));
    return Fail(bytes.error());
  }
  TRY(Game game, DecodeGame(*bytes));
  game.ID = std::string(id);
  game.Dir = folder;
  return game;
}

Result<std::vector<Game>> Library::List() const {
  std::error_code error;
  std::filesystem::directory_iterator entries(Dir, error);
  if (error) {
    // No library folder yet means no games, not a failure.
    if (error == std::errc::no_such_file_or_directory) return std::vector<Game>{};
    return Fail("leer {}: {}", files::ToUtf8(Dir), error.message());
  }
  std::vector<Game> games;
  for (const auto& entry : entries) {
    if (!entry.is_directory(error)) continue;
    // Whatever Get refuses is passed over: no record, a broken one, or a folder name that is not
    // its own slug.
    if (auto game = Get(files::ToUtf8(entry.path().filename()))) games.push_back(std::move(*game));
  }
  std::stable_sort(games.begin(), games.end(),
                   [](const Game& a, const Game& b) { return a.Created > b.Created; });
  return games;
}

Result<Game> DecodeGame(std::string_view bytes) {
  Game game;
  TRY_VOID(
      json::DecodeInto(bytes, game, {.MaxDecoded = json::kFileBudget}).transform_error(Wrap("juego.json")));
  return game;
}

Result<std::string> EncodeGame(const Game& game) {
  return json::Encode(game, json::WriteOptions{.Indent = 2, .FinalNewline = true, .EscapeHtml = false});
}

Result<void> Save(const Game& game) {
  // Encoding comes before the lock and before any file is touched; if it or the write fails, the
  // old record stays. The caller must have set game.Dir.
  TRY(std::string text, EncodeGame(game));
  // Every writer of a game's record goes through the one temporary name: one at a time.
  static std::mutex saving;
  std::lock_guard lock(saving);
  const files::Path temporary = game.Dir / "juego.json.tmp";
  TRY_VOID(files::WriteInPlace(temporary, text, files::kPrivateFileMode));
  return files::Rename(temporary, game.Dir / "juego.json");
}

Result<void> Library::Played(std::string_view id, std::string_view character) const {
  if (character.empty()) return {};
  // The record is rewritten whole from Game, so keys that Game does not know are lost.
  TRY(Game game, Get(id));
  game.Character = std::string(character);
  return Save(game);
}

}  // namespace tarvik::localgame
