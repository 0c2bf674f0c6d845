#include "creator/localgame/origin.h"

#include <fmt/format.h>

#include <filesystem>

#include "creator/localgame/git.h"
#include "foundation/files/file.h"
#include "foundation/text/words.h"
#include "model/base/base.h"

namespace tarvik::localgame {
namespace {

constexpr std::chrono::hours kCloneTimeout{2};
constexpr std::chrono::seconds kFetchTimeout{60};

std::string trimmed(std::string_view text) { return std::string(text::TrimSpace(text)); }

bool shortForm(std::string_view text) {
  return text.size() > kShortHost.size() + 1 && text.starts_with(kShortHost) &&
         text[kShortHost.size()] == '/';
}

// Git's words with the address's user information (a name and a password) taken out wherever
// git repeated the address.
std::string withoutSecrets(std::string said, std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return said;
  const size_t start = scheme + 3;
  const size_t end = std::min(address.find_first_of("/?#", start), address.size());
  const size_t at = address.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return said;
  const std::string user(address.substr(start, at + 1));
  for (size_t found = said.find(user); found != std::string::npos; found = said.find(user, found)) {
    said.erase(found, user.size());
  }
  return said;
}

// A game record for a loaded base; a clone folder given means the game folder is made here, and
// removed again when the record cannot be saved.
Result<Game> keep(const Library& library, std::string_view cloneFolder, std::string folderName,
                  const base::Base& loaded) {
  const bool made = folderName.empty();
  if (made) {
    TRY(folderName, library.NewFolder(loaded.Manifest.Name));
  }
  Game game{.ID = folderName,
            .Name = loaded.Manifest.Name,
            .From = loaded.Manifest.ID,
            .World = loaded.Manifest.ID,
            .Version = loaded.Manifest.Version,
            .Options = Options{.Exp = 0, .Gold = 0, .MaxLevel = 0, .PvP = false, .Welcome = {}, .Bots = 0},
            .Created = text::Time::FromUnixNanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count()),
            .Repo = std::string(cloneFolder),
            .Dir = library.Dir / files::FromUtf8(folderName)};
  if (auto saved = Save(game); !saved) {
    if (made) (void)files::RemoveAll(game.Dir);
    return Fail(saved.error());
  }
  return game;
}

Result<Game> cloneRepo(const Library& library, const tasks::StopToken& stop, std::string address,
                       const std::function<void(std::string_view)>& stage) {
  TRY_VOID(FindGit());
  if (address.starts_with("tarvik://")) return Fail("los proyectos de Tarvik se clonan con vexal clone");
  if (shortForm(address)) address = "https://" + address;
  TRY(const std::string folderName, library.NewFolder(RepoName(address)));
  const files::Path folder = library.Dir / files::FromUtf8(folderName);
  auto removeFolder = [&] { (void)files::RemoveAll(folder); };
  if (stage) stage("Clonando el repositorio (la primera vez tarda)...");
  const Git git{.Dir = folder, .Timeout = kCloneTimeout, .Own = true};
  // The clone keeps the base's bytes as committed whatever the user's line-end setting: a
  // converted file no longer matches the size its list gives, and the server refuses the base.
  if (auto cloned = git.Run(stop, {"clone", "-q", "-c", "core.autocrlf=false", "--", address, "base"});
      !cloned) {
    removeFolder();
    if (const GitError* failed = cloned.error().Find<GitError>()) {
      // Not wrapped: the failure's own text holds the address as given.
      return Fail(Error(fmt::format("no se pudo clonar {}: {}", ShowAddress(address),
                                    withoutSecrets(failed->Said, address))));
    }
    return Fail(cloned.error());
  }
  auto loaded = base::Load(folder / "base");
  if (!loaded) {
    removeFolder();
    return Fail(Error::Caused(fmt::format("{} no es el repositorio de una base de Tarvik: {}",
                                          ShowAddress(address), loaded.error().Text()),
                              {loaded.error()}));
  }
  auto game = keep(library, "", folderName, *loaded);
  if (!game) removeFolder();
  return game;
}

}  // namespace

bool IsAddress(std::string_view text) {
  if (text.find("://") != std::string_view::npos) return true;
  if (shortForm(text)) return true;
  const size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < at) return false;
  return text.substr(0, colon).find_first_of("/\\") == std::string_view::npos;
}

std::string RepoName(std::string_view address) {
  while (address.ends_with('/')) address.remove_suffix(1);
  if (const size_t cut = address.find_last_of("/:"); cut != std::string_view::npos) {
    address.remove_prefix(cut + 1);
  }
  if (address.ends_with(".git")) address.remove_suffix(4);
  return std::string(address);
}

Result<Game> Library::OpenRepo(const tasks::StopToken& stop, std::string_view folderOrAddress,
                               const std::function<void(std::string_view stage)>& stage) const {
  const std::string given = trimmed(folderOrAddress);
  if (given.empty()) return Fail("escribí la carpeta de un clon o la dirección del repositorio");
  if (IsAddress(given)) return cloneRepo(*this, stop, given, stage);
  std::error_code error;
  const files::Path folder = std::filesystem::absolute(files::FromUtf8(given), error);
  if (error) return Fail("{}: {}", given, error.message());
  const std::string shown = files::ToUtf8(folder);
  auto loaded = base::Load(folder);
  if (!loaded) {
    return Fail(Error::Caused(fmt::format("{} no tiene una base de Tarvik: {}", shown, loaded.error().Text()),
                              {loaded.error()}));
  }
  if (!HasRepo(folder)) return Fail("{} no es la carpeta de un clon de git (la que tiene .git)", shown);
  TRY(const std::vector<Game> games, List());
  for (const Game& game : games) {
    if (game.Repo == shown) return game;
  }
  return keep(*this, shown, "", *loaded);
}

Result<void> Refresh(const tasks::StopToken& stop, const files::Path& folder) {
  TRY(const std::string origin, OriginOf(stop, folder));
  if (origin.empty()) return {};
  Git git = OwnGit(stop, folder, "", "");
  auto branch = git.Run(stop, {"symbolic-ref", "--short", "HEAD"});
  if (!branch || trimmed(*branch) != "main") return {};
  TRY(const std::string status, git.Run(stop, {"status", "--porcelain"}));
  if (!trimmed(status).empty()) {
    return Fail(Error(kUnsaved, "tiene cambios sin guardar como versión: no se trajo lo que otros subieron"));
  }
  Git fetching = git;
  fetching.Timeout = kFetchTimeout;
  TRY_VOID(fetching.Run(stop, {"fetch", "-q", "origin", "main"}));
  TRY_VOID(git.Run(stop, {"merge", "-q", "--ff-only", "refs/remotes/origin/main"}));
  return {};
}

}  // namespace tarvik::localgame
