#include "creator/localgame/upload.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "creator/gitremote/remote.h"
#include "creator/localgame/git.h"
#include "creator/localgame/publish.h"
#include "creator/localgame/repository.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/base/base.h"
#include "model/base/listing.h"
#include "online/repos/lock.h"
#include "platform/os/process.h"

namespace tarvik::localgame {
namespace {

constexpr size_t kMaxLockBytes = 4 << 20;

// ---- the media hash cache, shared by every upload and every look at a game's facts

struct Stamp {
  std::string Path;
  int64_t Size = 0;
  int64_t Modified = 0;  // nanoseconds
  bool operator==(const Stamp&) const = default;
};

// The paths of one game share a long beginning: hashed, a look-up reads each path once rather
// than comparing it again at every step down a tree.
struct StampHash {
  size_t operator()(const Stamp& stamp) const {
    const size_t path = std::hash<std::string>()(stamp.Path);
    return path ^ (std::hash<int64_t>()(stamp.Size * 31 + stamp.Modified) + 0x9e3779b97f4a7c15 + (path << 6));
  }
};

std::mutex cacheMutex;
std::unordered_map<Stamp, std::string, StampHash>& hashCache() {
  static std::unordered_map<Stamp, std::string, StampHash> cache;
  return cache;
}

// The cache's name for a media file below a folder: the folder's own text, a slash, and the
// "/"-separated path below it. Both looks at the cache build it here, so that they agree.
std::string stampRoot(const files::Path& folder) {
  std::string root = files::ToUtf8(folder);
  if (!root.empty() && root.back() != '/') root += '/';
  return root;
}

// The hash of a file the cache did not know as the walk saw it. It is filed under what the
// open file says of itself, so that a change between the walk and the open is never taken for
// the content that the walk saw.
Result<std::string> hashFile(const std::string& name) {
  TRY(files::File file, files::File::Open(files::FromUtf8(name)));
  TRY(const files::FileInfo info, file.Info());
  const Stamp stamp{name, info.Size, info.ModifiedUnixNanos};
  {
    std::lock_guard lock(cacheMutex);
    if (auto known = hashCache().find(stamp); known != hashCache().end()) return known->second;
  }
  TRY(const crypto::StreamDigest digest, crypto::Sha256Of(file));
  std::string hex = text::Hex(digest.Digest);
  std::lock_guard lock(cacheMutex);
  hashCache()[stamp] = hex;
  return hex;
}

// The files the pack of a lock line provides, from the first ready base of this machine with
// that id whose media have that served hash; nothing when no base matches.
std::optional<std::vector<repos::File>> packFiles(const repos::LockPack& line,
                                                  const std::vector<Source>& bases) {
  for (const Source& source : bases) {
    if (source.ID != line.Base || !source.Ready) continue;
    auto loaded = base::Load(source.Dir);
    if (!loaded) continue;
    std::vector<repos::File> files = repos::PackFiles(*loaded);
    if (repos::Served(files) == line.Served) return files;
  }
  return std::nullopt;
}

// The hashes packs provide; nothing when the rule gives up.
std::optional<std::set<std::string>> packHashes(const files::Path& folder, const std::vector<Source>& bases) {
  std::set<std::string> allowed;
  const files::Path lockPath = folder / "packs.lock";
  if (!files::LinkInfo(lockPath)) return allowed;  // no lock: every media file is the user's own
  auto text = files::Read(lockPath, kMaxLockBytes);
  if (!text) return std::nullopt;
  auto lock = repos::ParseLock(*text);
  if (!lock) return std::nullopt;
  for (const repos::File& file : lock->Files) allowed.insert(file.SHA256);
  for (const repos::LockPack& line : lock->Packs) {
    auto files = packFiles(line, bases);
    if (!files) return std::nullopt;
    for (const repos::File& file : *files) allowed.insert(file.SHA256);
  }
  return allowed;
}

struct Found {
  std::string Path;
  files::FileInfo Info;  // as the walk saw it, without following a link
};

// Media files below a folder, in lexical order, skipping hidden folders at the top. Each folder's
// listing tells its entries' facts: a game has thousands of media files, each looked at on every
// visit of the own-games tab. A stop ends the walk before the next folder.
void walkMedia(const files::Path& folder, const std::string& relative, std::vector<Found>& out,
               const tasks::StopToken& stop) {
  if (stop.StopRequested()) return;
  auto listed = files::ListInfo(folder);
  if (!listed) return;  // passed over
  for (const files::Listed& entry : *listed) {
    const std::string path = relative.empty() ? entry.Name : relative + "/" + entry.Name;
    if (entry.Info.Type == files::FileType::kFolder) {
      if (relative.empty() && entry.Name.starts_with(".")) continue;
      walkMedia(folder / files::FromUtf8(entry.Name), path, out, stop);
    } else if (entry.Info.Type == files::FileType::kFile && base::Media(path)) {
      out.push_back({path, entry.Info});
    }
  }
}

std::string trimmed(std::string_view text) { return std::string(text::TrimSpace(text)); }

}  // namespace

std::string Uploaded::URL() const {
  if (!Origin.empty()) return Origin;
  return "tarvik://" + Owner + "/" + Name;
}

std::string Uploaded::Said() const {
  if (!Origin.empty()) {
    return "Subido a " + ShowAddress(Origin) + " (main)." +
           (Pulled ? " Su servidor ya lo está tomando: llega a los jugadores en un par de minutos."
                   : " Si es una base de Tarvik, su servidor la toma en unos minutos.");
  }
  return "Subido: " + URL() + " — clonalo con vexal clone " + Owner + "/" + Name;
}

std::string OwnMediaError::Text() const {
  return "Por ahora no se pueden subir gráficos, sonidos ni música propios: solo los recursos que ya "
         "están en los packs de Tarvik. Archivo: " +
         (Paths.empty() ? std::string() : Paths.front());
}

tarvik::Error OwnMediaError::AsError() const { return tarvik::Error::Detailed(*this, Text()); }

Result<idclient::Project> ClientProjects::CreateProject(const tasks::StopToken& stop,
                                                        std::string_view session, std::string_view name,
                                                        std::string_view title, bool isPublic) const {
  return Client.CreateProject(stop, session, name, title, isPublic);
}

Result<idclient::Quota> ClientProjects::Quota(const tasks::StopToken& stop, std::string_view session) const {
  return Client.Quota(stop, session);
}

std::vector<std::string> OwnMedia(const files::Path& folder, const std::vector<Source>& bases,
                                  const tasks::StopToken& stop) {
  std::vector<Found> media;
  walkMedia(folder, "", media, stop);
  // A stopped walk listed only part of the game, and a game without media needs no pack's
  // hashes: neither reads the lock nor hashes a file.
  if (media.empty() || stop.StopRequested()) return {};
  const auto allowed = packHashes(folder, bases);
  if (!allowed) return {};
  // The files the cache knows as the walk saw them are settled under one hold of its lock, with
  // one name reused for every look; only the others are opened and hashed, outside it.
  const std::string root = stampRoot(folder);
  std::vector<std::string> own;
  std::vector<const Found*> unknown;
  {
    Stamp seen;
    std::lock_guard lock(cacheMutex);
    for (const Found& found : media) {
      seen.Path.assign(root).append(found.Path);
      seen.Size = found.Info.Size;
      seen.Modified = found.Info.ModifiedUnixNanos;
      const auto known = hashCache().find(seen);
      if (known == hashCache().end()) {
        unknown.push_back(&found);
      } else if (!allowed->contains(known->second)) {
        own.push_back(found.Path);
      }
    }
  }
  for (const Found* found : unknown) {
    if (stop.StopRequested()) return {};
    auto hash = hashFile(root + found->Path);
    if (!hash || !allowed->contains(*hash)) own.push_back(found->Path);
  }
  std::ranges::sort(own);
  return own;
}

std::string ProjectName(const Game& game) {
  std::string name = Slug(game.Name);
  if (name.size() <= 2) name = "juego-" + name;
  if (name.size() > 40) {
    name.resize(40);
    while (name.ends_with('-')) name.pop_back();
  }
  return name;
}

std::optional<RemoteProject> ParseRemote(std::string_view address) {
  auto parsed = gitremote::ParseRemote(address);
  if (!parsed) return std::nullopt;
  return RemoteProject{parsed->Owner, parsed->Name};
}

Result<Uploaded> Uploader::Run(const tasks::StopToken& stop, const Game& game,
                               const localgame::Upload& upload, const StageFn& stage) const {
  auto say = [&](std::string_view text) {
    if (stage) stage(text);
  };
  const files::Path folder = game.BaseDir();
  say("Revisando el juego...");
  TRY_VOID(FindGit());
  if (!HasRepo(folder)) return Fail("el juego todavía no guarda versiones: abrilo una vez y volvé a probar");
  TRY(const std::string origin, OriginOf(stop, folder));
  if (!origin.empty()) {
    TRY(const Published published,
        UploadOrigin(stop, folder, upload.Author.Name, upload.Author.Email, stage, Service));
    return Uploaded{.Origin = published.Origin, .Pulled = published.Pulled};
  }
  if (upload.Session.empty()) return Fail("entrá con tu cuenta de Tarvik para subir el juego");
  if (auto own = OwnMedia(folder, Bases, stop); !own.empty())
    return Fail(OwnMediaError{std::move(own)}.AsError());
  TRY_VOID(Commit(stop, folder, upload.Author.Name, upload.Author.Email, "Cambios antes de subir"));

  const Git git{.Dir = folder, .Name = upload.Author.Name, .Email = upload.Author.Email};
  Uploaded result;
  auto remote = git.Run(stop, {"remote", "get-url", "tarvik"});
  if (remote) {
    const std::string address = trimmed(*remote);
    const auto project = ParseRemote(address);
    if (!project) return Fail("el remoto tarvik del juego ({}) no es de Tarvik", ShowAddress(address));
    result.Owner = project->Owner;
    result.Name = project->Name;
  } else if (remote.error().Is(kGitFailed) && ExitedWith(remote.error(), 2)) {
    // No such remote: the project is made now, once.
    if (!repos::IsName(upload.Name))
      return Fail("el nombre del proyecto va en minúsculas, números y guiones, de 3 a 40");
    say("Creando el proyecto en Tarvik...");
    if (!Projects) return Fail("no hay servicio de proyectos para subir");
    TRY(const idclient::Project project,
        Projects->CreateProject(stop, upload.Session, upload.Name, upload.Title, false));
    if (!repos::IsName(project.Owner) || !repos::IsName(project.Name)) {
      return Fail("tarvik-id dio un proyecto no válido: {}/{}", text::Quote(project.Owner),
                  text::Quote(project.Name));
    }
    result.Owner = project.Owner;
    result.Name = project.Name;
    result.Created = true;
    TRY_VOID(git.Run(stop, {"remote", "add", "tarvik", result.URL()}));
  } else {
    // Git could not tell: making a second project would be worse than stopping.
    return Fail(remote.error());
  }

  say("Subiendo con git...");
  Git push = git;
  push.Timeout = std::chrono::hours(2);
  push.Env.push_back("TARVIK_SESSION=" + upload.Session);
  push.Env.push_back("TARVIK_ID=" + Service);
  if (!ProgramDir.empty()) {
    push.Env.push_back("PATH=" + files::ToUtf8(ProgramDir) + os::SearchPathSeparator() +
                       os::Getenv("PATH").value_or(""));
  }
  auto pushed = push.Run(stop, {"push", "-q", "tarvik", "main:main"});
  if (!pushed) {
    if (const GitError* said = pushed.error().Find<GitError>()) return Fail(Error(PushSaid(said->Said)));
    return Fail(pushed.error());
  }
  return result;
}

}  // namespace tarvik::localgame
