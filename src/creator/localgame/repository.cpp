#include "creator/localgame/repository.h"

#include <fmt/format.h>

#include <stop_token>
#include <thread>

#include "creator/localgame/bases.h"
#include "creator/localgame/names.h"
#include "creator/localgame/upload.h"
#include "foundation/files/file.h"
#include "foundation/log/log.h"
#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "model/base/base.h"

namespace tarvik::localgame {
namespace {

constexpr std::string_view kMediaExtensions[] = {"png", "jpg", "jpeg", "bmp", "gif",
                                                 "ogg", "wav", "mp3",  "mid", "midi"};
constexpr size_t kAddBatch = 500;

std::string trimmed(std::string_view text) { return std::string(text::TrimSpace(text)); }

// "*.png" matching in any case: "*.[pP][nN][gG]".
std::string anyCase(std::string_view extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    if (c >= 'a' && c <= 'z') {
      pattern += fmt::format("[{}{}]", c, static_cast<char>(c - 'a' + 'A'));
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// New paths an outside clone's commit takes: inside a folder, no hidden segment.
bool addable(std::string_view path) {
  if (path.find('/') == std::string_view::npos) return false;
  size_t start = 0;
  while (start < path.size()) {
    if (path[start] == '.') return false;
    const size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

Result<void> stage(const tasks::StopToken& stop, bool outside, const Git& git) {
  if (!outside) return git.Run(stop, {"add", "-A"}).transform([](const std::string&) {});
  TRY_VOID(git.Run(stop, {"add", "-u"}));
  TRY(const std::string others, git.Run(stop, {"ls-files", "-z", "--others", "--exclude-standard"}));
  std::vector<std::string> batch;
  auto flush = [&]() -> Result<void> {
    if (batch.empty()) return {};
    // Names as they are: a file called "text/*" or ":(glob)*/x" is no pattern over the others.
    std::vector<std::string> args{"--literal-pathspecs", "add", "--"};
    args.insert(args.end(), batch.begin(), batch.end());
    batch.clear();
    return git.Run(stop, args).transform([](const std::string&) {});
  };
  size_t start = 0;
  while (start < others.size()) {
    size_t end = others.find('\0', start);
    if (end == std::string::npos) end = others.size();
    std::string path = others.substr(start, end - start);
    start = end + 1;
    if (path.empty() || !addable(path)) continue;
    batch.push_back(std::move(path));
    if (batch.size() == kAddBatch) TRY_VOID(flush());
  }
  return flush();
}

}  // namespace

std::string Gitignore() {
  std::string out = "# Gráficos, sonidos y música: los trae el pack de packs.lock, no git.\n";
  for (std::string_view extension : kMediaExtensions) out += anyCase(extension) + "\n";
  out += "# Lo que dejan los escenarios de prueba.\n*.actual\n";
  return out;
}

Result<void> InitRepo(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                      std::string_view email, const std::vector<repos::LockPack>& packs,
                      const std::vector<repos::File>& files, std::string_view message) {
  if (HasRepo(folder)) return {};
  TRY_VOID(FindGit());
  TRY_VOID(files::WriteNew(folder / ".gitignore", Gitignore()));
  TRY_VOID(files::WriteNew(folder / "packs.lock", repos::Lock{packs, files}.Bytes()));
  const Git git{.Dir = folder, .Name = std::string(name), .Email = std::string(email)};
  const std::vector<std::vector<std::string>> steps = {
      {"init", "-q"},
      {"symbolic-ref", "HEAD", "refs/heads/main"},
      {"add", "-A"},
      {"commit", "-q", "--allow-empty", "-m", std::string(message)},
  };
  for (const auto& step : steps) {
    if (auto ran = git.Run(stop, step); !ran) {
      (void)files::RemoveAll(folder / ".git");
      return Fail(ran.error());
    }
  }
  return {};
}

Result<bool> CommitOn(const tasks::StopToken& stop, const Git& git, bool outside, std::string_view message) {
  auto branch = git.Run(stop, {"symbolic-ref", "--short", "HEAD"});
  if (!branch) {
    return Fail(
        "el juego no está en ninguna rama: las versiones se guardan en {} (git switch {} en su carpeta)",
        "main", "main");
  }
  if (const std::string on = trimmed(*branch); on != "main") {
    return Fail("el juego está en la rama {}: las versiones se guardan en {}", on, "main");
  }
  TRY_VOID(stage(stop, outside, git));
  auto same = git.Run(stop, {"diff", "--cached", "--quiet"});
  if (same) return false;
  if (!ExitedWith(same.error(), 1)) return Fail(same.error());
  TRY_VOID(git.Run(stop, {"commit", "-q", "-m", std::string(message)}));
  return true;
}

Result<std::string> Commit(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                           std::string_view email, std::string_view message) {
  if (!HasRepo(folder)) return Fail(Error(kNotRepo, "el juego no es un repositorio git"));
  TRY(const std::string origin, OriginOf(stop, folder));
  const Git git = origin.empty() ? Git{.Dir = folder, .Name = std::string(name), .Email = std::string(email)}
                                 : OwnGit(stop, folder, name, email);
  TRY(const bool committed, CommitOn(stop, git, !origin.empty(), message));
  if (!committed) return std::string();
  TRY(const std::string hash, git.Run(stop, {"rev-parse", "--short", "HEAD"}));
  return trimmed(hash);
}

Result<void> StartRepo(const tasks::StopToken& stop, const Library& library, const Game& game,
                       const Author& author, const base::Base& source) {
  const repos::PackID pack = repos::PackOf(source);
  std::string message = "Juego creado desde " + game.World;
  if (game.From == "vacio") message += " (juego vacío)";
  auto made =
      InitRepo(stop, game.BaseDir(), author.Name, author.Email, {{pack.Base, pack.Served}}, {}, message);
  if (!made && !made.error().Is(kNoGit) && library.Log) {
    library.Log->Printf("local game {}: no repository: {}", game.ID, made.error().Text());
  }
  return made;
}

Result<void> Library::EnsureRepo(const tasks::StopToken& stop, std::string_view id,
                                 const std::vector<Source>& sources, const Author& author) const {
  TRY(const Game game, Get(id));
  if (HasRepo(game.BaseDir())) return {};
  TRY_VOID(FindGit());
  TRY(base::Base own, base::Load(game.BaseDir()));
  for (const Source& source : sources) {
    if (!source.Ready || source.ID != game.World || source.Version != game.Version) continue;
    if (auto loaded = base::Load(source.Dir)) own = std::move(*loaded);
    break;
  }
  own.Manifest.ID = game.World;
  return StartRepo(stop, *this, game, author, own);
}

std::string RepoState::Problem() const {
  if (!Git) return "instalá git para guardar versiones y subir tu juego";
  if (!Repo) return "Este juego todavía no guarda versiones: se arma la primera al abrirlo.";
  return "";
}

RepoState RepoStateOf(const Game& game) {
  return RepoState{.Git = FindGit().has_value(), .Repo = HasRepo(game.BaseDir())};
}

Result<Facts> Library::Facts(const tasks::StopToken& stop, std::string_view id,
                             const std::vector<Source>& sources) const {
  TRY(const Game game, Get(id));
  localgame::Facts facts{.Repo = RepoStateOf(game)};
  // The media walk (a stat of every media file, a few milliseconds for a game of hundreds) goes
  // on beside the git commands, which mostly wait for git to start. Only a game without an
  // outside origin tells its own media, so an origin stops the walk, as does the caller's stop.
  // The caller's stop is joined to the walk's before the walk starts, so that one already asked
  // for is seen from its first folder.
  std::stop_source walkStop;
  const std::stop_callback callerStop(stop.Std(), [&walkStop] { walkStop.request_stop(); });
  std::vector<std::string> own;
  std::jthread walk([&own, folder = game.BaseDir(), &sources, token = walkStop.get_token()] {
    own = OwnMedia(folder, sources, tasks::StopToken(token));
  });
  facts.Origin = OriginOf(stop, game.BaseDir()).value_or("");
  if (!facts.Origin.empty()) walkStop.request_stop();
  if (facts.Origin.empty() && facts.Repo.Git && facts.Repo.Repo) {
    facts.Remote =
        trimmed(Git{.Dir = game.BaseDir()}.Run(stop, {"remote", "get-url", "tarvik"}).value_or(""));
  }
  walk.join();
  if (facts.Origin.empty()) facts.Own = std::move(own);
  return facts;
}

std::string Unsent(const tasks::StopToken& stop, const files::Path& folder) {
  const Git git{.Dir = folder, .Own = true};
  auto status = git.Run(stop, {"status", "--porcelain"});
  if (!status || !trimmed(*status).empty()) return "cambios sin guardar";
  auto count = git.Run(stop, {"rev-list", "--count", "--branches", "--not", "--remotes"});
  const auto versions = count ? text::ParseInt(trimmed(*count)) : Result<int64_t>(Fail("sin cuenta"));
  if (!versions) return "versiones que no se sabe si subiste";
  if (*versions > 0) return fmt::format("{} versiones sin subir", *versions);
  auto stash = git.Run(stop, {"stash", "list"});
  if (!stash || !trimmed(*stash).empty()) return "cambios guardados aparte (git stash)";
  return "";
}

Result<void> Library::Delete(std::string_view id) const {
  TRY(const Game game, Get(id));
  if (game.Repo.empty()) {
    const tasks::StopToken never;
    auto origin = OriginOf(never, game.BaseDir());
    if (!origin) {
      return Fail(Error::Caused(
          fmt::format("no se pudo revisar si tiene trabajo sin subir: {} (o borrá la carpeta a mano)",
                      origin.error().Text()),
          {origin.error()}));
    }
    if (!origin->empty()) {
      if (const std::string unsent = Unsent(never, game.BaseDir()); !unsent.empty()) {
        return Fail("tiene {} a {}: subilo antes de borrarlo (o borrá la carpeta a mano)", unsent,
                    ShowAddress(*origin));
      }
    }
  }
  return files::RemoveAll(game.Dir);
}

}  // namespace tarvik::localgame
