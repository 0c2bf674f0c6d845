/*
 * Joins the shell's view of the player's own games to the parts that do the work. Calls about a
 * game's files go to the library, calls about running one go to the host, and the quota goes to
 * the service client; creating, starting and uploading combine several of these. The constructor
 * finds the folders once, but the bases in them are searched for again at each call that needs
 * them. Starting goes on past trouble with a repository or with packs, while uploading stops at
 * the first failure.
 */
#include "local_games.h"

#include <filesystem>

#include "creator/localgame/names.h"
#include "creator/localgame/repository.h"
#include "creator/localgame/upload.h"
#include "model/packs/table.h"
#include "platform/os/desktop.h"
#include "platform/os/process.h"
#include "ui/entry/config.h"

namespace tarvik::skarnclient {
namespace {

#ifdef _WIN32
constexpr std::string_view kServerProgram = "skarnserver.exe";
#else
constexpr std::string_view kServerProgram = "skarnserver";
#endif

// Falls back to the path as given when the absolute one cannot be made, so the result is empty
// only if the argument was.
files::Path absoluteOr(const files::Path& path) {
  std::error_code failed;
  files::Path made = std::filesystem::absolute(path, failed);
  return failed || made.empty() ? path : made;
}

}  // namespace

std::string LocalServer(std::string_view option, const files::Path& exe) {
  if (!option.empty()) return std::string(option);
  const files::Path beside = exe.parent_path() / files::FromUtf8(kServerProgram);
  // With an unknown program path, beside would be the bare file name and would match a file in the
  // working folder, hence the check for an empty path. For /opt/t/skarnclient the candidate is
  // /opt/t/skarnserver, and a folder of that name does not count.
  if (!exe.empty() && files::Exists(beside) && !files::IsFolder(beside)) return files::ToUtf8(beside);
  return os::LookPath("skarnserver").value_or("");
}

std::vector<files::Path> PackDirs(const files::Path& exe) {
  std::vector<files::Path> dirs = localgame::DefaultPackDirs();
  for (const files::Path& dir : entry::BesideProgram(exe, "packs")) dirs.push_back(dir);
  return dirs;
}

LocalGamesAdapter::LocalGamesAdapter(const files::Path& config, const files::Path& library,
                                     std::string program, std::string idAddress, const files::Path& exe,
                                     log::Logger* log)
    : lib_{.Dir = absoluteOr(config / "juegos"), .Packs = PackDirs(exe), .Log = log},
      roots_(localgame::Roots(exe)),
      cache_(library),
      programDir_(exe.empty() ? files::Path() : exe.parent_path()),
      log_(log) {
  host_.Program = std::move(program);
  // The host gets a copy of the library, which is why it is filled here, after the library's own
  // member is complete.
  host_.Library = lib_;
  host_.AskPull = idAddress;
  host_.Log = log;
  // The address is moved only now because the host took its copy two lines earlier.
  id_.URL = std::move(idAddress);
}

Result<localgame::Game> LocalGamesAdapter::Create(const shell::Context& context, const localgame::Spec& spec,
                                                  const localgame::ProgressFn& progress) {
  return lib_.Create(context, spec, Sources(), progress);
}

Result<void> LocalGamesAdapter::Delete(const std::string& id) { return host_.Delete(id); }

Result<localgame::Facts> LocalGamesAdapter::Facts(const std::string& id) {
  // The interface hands over no context for this call, so a fresh token is passed and the caller
  // has no means of stopping it.
  return lib_.Facts(tasks::StopToken(), id, Sources());
}

Result<std::vector<localgame::Game>> LocalGamesAdapter::List() { return lib_.List(); }

Result<void> LocalGamesAdapter::Open(const std::string& id) {
  TRY(const localgame::Game game, lib_.Get(id));
  // A game opened from the player's own folder has that folder in Repo and opens there; for other
  // games Repo is empty and the game's folder in the library opens.
  return os::OpenInSystem(game.Repo.empty() ? files::ToUtf8(game.Dir) : game.Repo);
}

Result<localgame::Game> LocalGamesAdapter::OpenRepo(const shell::Context& context,
                                                    const std::string& folderOrAddress,
                                                    const localgame::StageFn& said) {
  return lib_.OpenRepo(context, folderOrAddress, said);
}

Result<void> LocalGamesAdapter::Played(const std::string& id, const std::string& character) {
  return lib_.Played(id, character);
}

Result<void> LocalGamesAdapter::Problem() {
  // Only an empty name counts as a problem. A path given as an option is not looked up here, so a
  // wrong one shows up when a game is started.
  if (host_.Program.empty()) {
    return Fail(
        localgame::kNoServer,
        "falta el programa del servidor (skarnserver) junto al launcher: sin él no se pueden jugar los "
        "juegos propios");
  }
  return {};
}

Result<idclient::Quota> LocalGamesAdapter::Quota(const shell::Context& context, const std::string& session) {
  return id_.Quota(context, session);
}

std::vector<localgame::Source> LocalGamesAdapter::Sources() { return localgame::Find(roots_, cache_); }

Result<localgame::Running> LocalGamesAdapter::Start(const shell::Context& context, const std::string& id,
                                                    const localgame::Account& account) {
  const localgame::Author author = localgame::AuthorOf(account.Name);
  // The repository is a convenience for starting: a failure is logged and the game still starts. A
  // machine without git is an expected case and is not even logged.
  if (auto repo = lib_.EnsureRepo(context, id, Sources(), author);
      !repo && !repo.error().Is(localgame::kNoGit)) {
    if (log_) log_->Printf("local game {}: no repository: {}", id, repo.error().Text());
  }
  // The value tells whether the game was composed again. A game not made of packs and one already
  // up to date pass in silence; other errors are logged, and the host then starts what is there.
  auto synced = lib_.SyncPacks(id);
  if (!synced && !synced.error().Is(packs::kNotPacks)) {
    if (log_) log_->Printf("local game {}: its packs: {}", id, synced.error().Text());
  } else if (synced && *synced && log_) {
    log_->Printf("local game {}: composed again from its packs", id);
  }
  return host_.Start(context, id, account);
}

void LocalGamesAdapter::Stop(const std::string& id) { host_.Stop(id); }

Result<std::string> LocalGamesAdapter::Ticket(const std::string& id, const localgame::Account& account) {
  return host_.Ticket(id, account);
}

Result<localgame::Uploaded> LocalGamesAdapter::Upload(const shell::Context& context, const std::string& id,
                                                      const localgame::Upload& upload,
                                                      const localgame::StageFn& said) {
  TRY(const localgame::Game game, lib_.Get(id));
  // Asked before the uploader runs, so a game the host will not let go is refused with nothing
  // committed or pushed.
  TRY_VOID(host_.Uploadable(context, id));
  // The uploader holds only a pointer to this local, which is enough because Run finishes before
  // the function returns.
  const localgame::ClientProjects projects(id_);
  const localgame::Uploader uploader{
      .Projects = &projects, .Service = id_.URL, .ProgramDir = programDir_, .Bases = Sources()};
  return uploader.Run(context, game, upload, said);
}

std::vector<localgame::PackCard> LocalGamesAdapter::Packs() { return lib_.PackCards(); }

void LocalGamesAdapter::Close() { host_.Close(); }

}  // namespace tarvik::skarnclient
