// Pushing: commits turned into versions, their missing files uploaded, and one branch move.
#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include "creator/gitremote/plumbing.h"
#include "creator/gitremote/remote.h"
#include "creator/gitremote/requests.h"
#include "creator/gitremote/run.h"
#include "creator/gitremote/state.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/times.h"
#include "foundation/text/words.h"
#include "online/idclient/client.h"
#include "online/repos/lock.h"
#include "online/repos/manifest.h"
#include "platform/http/client.h"

namespace tarvik::gitremote::detail {
namespace {

// 4 MiB, compared with the size git announces before any of the lock is read into memory.
constexpr size_t kMaxLockBytes = 4 << 20;

// A refusal of one ref, told to git as "error <ref> <reason>".
struct Refused {
  std::string Reason;
};
// The reason travels twice: as Refused, which pushOne looks for to answer about one ref only, and
// as the error's ordinary text. The copy is made first because `why` is moved away in the same
// call.
Unexpected refusal(std::string why) {
  std::string text = why;
  return Unexpected(Error::Detailed(Refused{std::move(why)}, std::move(text)));
}

// The parent ids a commit's text names, in its header.
std::vector<std::string> parentsOf(std::string_view commit) {
  std::vector<std::string> parents;
  // Cutting at the first blank line keeps a message line that starts with "parent " from counting
  // as a parent. Without a blank line the whole text is the header.
  const std::string_view header = commit.substr(0, commit.find("\n\n"));
  for (size_t start = 0; start < header.size();) {
    const size_t end = std::min(header.find('\n', start), header.size());
    const std::string_view line = header.substr(start, end - start);
    if (line.starts_with("parent ")) parents.emplace_back(line.substr(7));
    start = end + 1;
  }
  return parents;
}

// A tree record's mode as git lists it: a file is 100644 or, with its owner's execute bit,
// 100755; a link, a folder and anything else (a submodule's commit) have one mode each.
std::pair<std::string, std::string> listedMode(unsigned mode) {
  // The mask leaves only the type bits, so the other permission bits do not matter: 0100664 is
  // listed as 100644, and 0100775, with its 0100 bit set, as 100755.
  switch (mode & 0170000) {
    case 0100000:
      return {(mode & 0100) ? "100755" : "100644", "blob"};
    case 0120000:
      return {"120000", "blob"};
    case 0040000:
      return {"040000", "tree"};
    default:
      return {"160000", "commit"};
  }
}

bool isConflict(const Error& error) {
  const idclient::Error* refused = error.Find<idclient::Error>();
  // Either sign is enough. An error that carries no idclient::Error is not a conflict.
  return refused && (refused->Status == 409 || refused->Code == "ref_cambio");
}

}  // namespace

// Starts the shared batch at its first use and keeps it for later questions. Since everyone reads
// from the same stream, an object's content must be read before anything else is asked: the next
// Ask drops what is left of it.
Result<Batch*> Helper::asking() {
  if (!asking_) {
    TRY(asking_, Batch::OpenAsking(git_));
  }
  return asking_.get();
}

Result<std::string> Helper::commitText(const std::string& commit) {
  // An id fixes its commit's content, so a cached text cannot go stale. Failures are not cached.
  if (auto known = commits_.find(commit); known != commits_.end()) return known->second;
  TRY(Batch * objects, asking());
  TRY(std::optional<Batch::Object> found, objects->Ask(commit, "commit"));
  if (!found) return Fail("el commit {} no está en el repositorio", commit);
  TRY(std::string text, objects->ReadAll());
  commits_[commit] = text;
  return text;
}

Result<int64_t> Helper::BlobReader::Next(const std::string& blob) {
  // A batch of its own already has its questions, so the calls must follow the order of the list
  // given to blobReader. The shared batch is asked here, one blob at a time.
  if (own) return batch->Next(blob);
  TRY(std::optional<Batch::Object> found, batch->Ask(blob, "blob"));
  if (!found) return Fail("el objeto {} no está en el repositorio o no es un archivo", blob);
  return found->Size;
}

Result<Helper::BlobReader> Helper::blobReader(const std::vector<std::string>& blobs) {
  // A few blobs are asked of the batch already running; many are streamed by a batch of their
  // own, whose questions are all written at once.
  constexpr size_t kFew = 32;
  if (blobs.size() <= kFew) {
    TRY(Batch * objects, asking());
    return BlobReader{.batch = objects};
  }
  TRY(std::unique_ptr<Batch> own, Batch::Open(git_, blobs));
  // Taken before `own` is moved: the fields are initialized in order, so own.get() inside the
  // braces would already give null.
  Batch* batch = own.get();
  return BlobReader{.own = std::move(own), .batch = batch};
}

Result<std::string> Helper::push(Conversation& talk, const std::vector<std::string>& specs) {
  std::string said;
  for (const std::string& spec : specs) {
    // A refused ref is an ordinary line of the answer and the next spec still runs. An error ends
    // the whole push here, before the state is saved.
    TRY(std::string line, pushOne(talk, spec));
    said += line + "\n";
  }
  TRY_VOID(state_.Save(stateFile_));
  return said;
}

Result<std::vector<Entry>> Helper::treeOf(const std::string& commit) {
  // Every file of the commit, as `ls-tree -r` lists them (a folder's files where the folder
  // stands), read tree by tree from the batch already running: a few dozen questions for a
  // game instead of a git started for it.
  TRY(const std::string text, commitText(commit));
  if (!text.starts_with("tree ") || text.find('\n') == std::string::npos)
    return Fail("el commit {} no nombra su árbol", commit);
  TRY(Batch * objects, asking());
  struct Listing {
    std::string prefix, bytes;
    size_t at = 0, idBytes = 0;
  };
  // The folders being read, outermost first, as a stack in place of recursion. Each keeps its own
  // position, so a parent goes on after a subfolder exactly where it stopped.
  std::vector<Listing> open;
  auto enter = [&](const std::string& tree, std::string prefix) -> Result<void> {
    TRY(std::optional<Batch::Object> found, objects->Ask(tree, "tree"));
    if (!found) return Fail("el árbol {} no está en el repositorio", tree);
    TRY(std::string bytes, objects->ReadAll());
    // A tree holds ids as raw bytes, half the length of their hexadecimal form: 20 for a 40-digit
    // id, 32 for a 64-digit one.
    open.push_back({std::move(prefix), std::move(bytes), 0, found->ID.size() / 2});
    return {};
  };
  TRY_VOID(enter(text.substr(5, text.find('\n') - 5), ""));
  auto unreadable = [&] { return Fail("git: un árbol de {} que no se entiende", commit); };
  std::vector<Entry> entries;
  while (!open.empty()) {
    Listing& tree = open.back();
    if (tree.at == tree.bytes.size()) {
      open.pop_back();
      continue;
    }
    // "MODE NAME", a NUL, and the id's bytes.
    const std::string_view rest = std::string_view(tree.bytes).substr(tree.at);
    const size_t space = rest.find(' '), nul = rest.find('\0');
    // All of this is checked before anything is cut out: a mode that is not empty, a space before
    // the NUL, and enough bytes left for a whole id.
    if (space == 0 || space == std::string_view::npos || nul == std::string_view::npos || nul < space ||
        nul + 1 + tree.idBytes > rest.size()) {
      return unreadable();
    }
    unsigned mode = 0;
    for (const char digit : rest.substr(0, space)) {
      // The limit is tested before each new digit, so a long run of digits is rejected well before
      // the multiplication could overflow.
      if (digit < '0' || digit > '7' || mode > 0177777) return unreadable();
      mode = mode * 8 + unsigned(digit - '0');
    }
    std::string path = tree.prefix + std::string(rest.substr(space + 1, nul - space - 1));
    std::string id = text::Hex(rest.substr(nul + 1, tree.idBytes));
    // Moved past the record before a subfolder is entered; otherwise the parent would read the
    // same record again once the subfolder is done.
    tree.at += nul + 1 + tree.idBytes;
    auto [listed, type] = listedMode(mode);
    if (type == "tree") {
      TRY_VOID(enter(id, path + "/"));  // `tree` is not used after this: the listing may move
    } else {
      entries.push_back({std::move(listed), std::move(type), std::move(id), std::move(path)});
    }
  }
  return entries;
}

Result<void> Helper::hashBlobs(const std::vector<std::string>& blobs) {
  std::vector<std::string> unknown;
  std::set<std::string> seen;
  for (const std::string& blob : blobs) {
    // Blobs hashed before, in this run or in the loaded state, are not read again, and a blob
    // repeated in the list is read once. `unknown` keeps the order of first appearance, which is
    // the order the reader needs.
    if (!state_.Blobs.contains(blob) && seen.insert(blob).second) unknown.push_back(blob);
  }
  if (unknown.empty()) return {};
  TRY(BlobReader reading, blobReader(unknown));
  uint8_t chunk[1 << 16];
  for (const std::string& blob : unknown) {
    TRY(int64_t size, reading.Next(blob));
    Batch* batch = reading.batch;
    crypto::Sha256 hasher;
    while (true) {
      TRY(size_t got, batch->Read(chunk));
      if (got == 0) break;
      hasher.Update(std::string_view(reinterpret_cast<const char*>(chunk), got));
    }
    state_.AddBlob(blob, {sha256Hex(hasher), size});
  }
  return {};
}

Result<std::vector<repos::File>> Helper::packMedia(const std::string& lockBlob) {
  TRY(BlobReader reading, blobReader({lockBlob}));
  TRY(int64_t size, reading.Next(lockBlob));
  // The content is still unread at this point; the shared batch skips it at the next question.
  if (size > int64_t(kMaxLockBytes)) return refusal("packs.lock es demasiado grande");
  TRY(std::string text, reading.batch->ReadAll());
  auto lock = repos::ParseLock(text);
  if (!lock) return refusal(lock.error().Text());
  std::vector<repos::File> media = lock->Files;
  for (const repos::LockPack& line : lock->Packs) {
    // Packs are kept by base and served name together, so several commits with the same lock line
    // ask the service once.
    auto known = packs_.find(line.Base + " " + line.Served);
    if (known == packs_.end()) {
      auto pack = client_.Pack({}, line.Base, line.Served);
      if (!pack) {
        const std::string why =
            fmt::format("el pack {} de packs.lock no está en Tarvik: {}", line.Base, pack.error().Text());
        return refusal(why);
      }
      known = packs_.emplace(line.Base + " " + line.Served, pack->Files).first;
    }
    // Each file is copied, so the mark is set on the copy and the cached list stays as the service
    // gave it.
    for (repos::File file : known->second) {
      file.Pack = true;
      media.push_back(std::move(file));
    }
  }
  return media;
}

Result<const Helper::Built*> Helper::manifestOf(const std::string& commit) {
  // The pointers returned lead into built_, and pushOne collects several while later commits are
  // still being added. built_ must therefore be a container whose entries do not move when it
  // grows.
  if (auto made = built_.find(commit); made != built_.end()) return &made->second;
  TRY(std::string text, commitText(commit));
  repos::Manifest manifest{.Project = project_, .Commit = text};
  const size_t headerEnd = text.find("\n\n");
  const std::string_view header = std::string_view(text).substr(0, headerEnd);
  manifest.Message = headerEnd == std::string::npos ? "" : text.substr(headerEnd + 2);
  size_t start = 0;
  while (start < header.size()) {
    const size_t end = std::min(header.find('\n', start), header.size());
    const std::string_view line = header.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("parent ")) {
      // A version's manifest names its parents by version id, so an unknown parent has its own
      // manifest built first, through versionOf, and so on back to a known version or a commit
      // without parents.
      TRY(std::string version, versionOf(std::string(line.substr(7))));
      manifest.Parents.push_back(version);
    } else if (line.starts_with("author ")) {
      // "author NAME <EMAIL> SECONDS ZONE"
      const size_t open = line.find(" <"), close = line.rfind("> ");
      if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return refusal(fmt::format("el commit {} tiene un autor que no se entiende", commit));
      }
      manifest.Author = {.Account = owner(), .Name = std::string(line.substr(7, open - 7))};
      const auto words = text::SplitWords(line.substr(close + 2));
      if (words.size() != 2 || words[1].size() != 5) {
        return refusal(fmt::format("el commit {} tiene una fecha que no se entiende", commit));
      }
      auto seconds = text::ParseInt(words[0]);
      auto hours = text::ParseInt(words[1].substr(1, 2), 0, 99),
           minutes = text::ParseInt(words[1].substr(3, 2), 0, 59);
      if (!seconds || !hours || !minutes) {
        return refusal(fmt::format("el commit {} tiene una fecha que no se entiende", commit));
      }
      // The zone's digits are hours and minutes, not a number of seconds: -0330 gives -(3 * 3600 +
      // 30 * 60) = -12600. Any first character other than a minus counts as plus.
      const int offset = int((*hours * 3600 + *minutes * 60) * (words[1][0] == '-' ? -1 : 1));
      manifest.Time = text::Rfc3339(text::Time::FromUnix(*seconds, 0, offset));
    }
  }
  TRY(std::vector<Entry> entries, treeOf(commit));
  std::vector<std::string> blobs;
  std::string lockBlob;
  for (const Entry& entry : entries) {
    if (entry.Type == "commit") continue;  // a submodule is not part of the game
    if (entry.Mode == "120000") {
      return refusal(fmt::format("{} es un enlace: Tarvik solo guarda archivos comunes", entry.Path));
    }
    // Folders do not reach this point, because treeOf goes into them and lists only what they
    // hold.
    if (entry.Mode != "100644" || entry.Type != "blob") {
      return refusal(fmt::format(
          "{} es ejecutable o especial: Tarvik solo guarda archivos comunes (sacale el permiso de ejecución)",
          entry.Path));
    }
    if (auto ok = repos::PathOK(entry.Path); !ok) return refusal(ok.error().Text());
    blobs.push_back(entry.ID);
    if (entry.Path == "packs.lock") lockBlob = entry.ID;
  }
  // Must come before the loop below: Blobs.at throws for a blob that has no facts yet.
  TRY_VOID(hashBlobs(blobs));
  std::vector<repos::File> files;
  for (const Entry& entry : entries) {
    if (entry.Type == "commit") continue;
    const BlobFacts& facts = state_.Blobs.at(entry.ID);
    files.push_back({.Path = entry.Path, .SHA256 = facts.SHA256, .Size = facts.Size});
  }
  if (!lockBlob.empty()) {
    TRY(std::vector<repos::File> media, packMedia(lockBlob));
    std::set<std::string> own;
    for (const repos::File& file : files) own.insert(file.Path);
    std::set<std::string> added;
    for (repos::File& file : media) {
      if (own.contains(file.Path)) {
        return refusal(
            fmt::format("{} está en el repositorio y también viene de un pack: dejá uno solo", file.Path));
      }
      // When two sources in the lock give the same path, the first one stays. packMedia puts the
      // lock's own files before those of its packs, so they win over a pack's.
      if (added.insert(file.Path).second) files.push_back(std::move(file));
    }
  }
  manifest.Files = repos::SortFiles(files);
  if (auto checked = manifest.Check(); !checked) {
    return refusal(checked.error().Text());
  }
  std::string canonical = manifest.Canonical();
  std::string id = repos::Manifest::IDOf(canonical);
  // Stored only once every check has passed, so a commit that was refused leaves no entry behind.
  // The canonical text is moved here, after its id was computed from it.
  const Built& built = built_[commit] = {std::move(manifest), std::move(canonical), std::move(id)};
  return &built;
}

Result<std::string> Helper::versionOf(const std::string& commit) {
  // Known versions are looked up first, and that is what stops the walk back through the parents
  // that manifestOf would otherwise continue.
  if (auto known = state_.VersionOfCommit.find(commit); known != state_.VersionOfCommit.end())
    return known->second;
  for (const auto& [listed, version] : listedCommit_) {
    if (listed == commit) return version;
  }
  TRY(const Built* built, manifestOf(commit));
  return built->ID;
}

Result<void> Helper::upload(const std::vector<std::string>& sha256s) {
  if (sha256s.empty()) return {};
  std::vector<std::string> blobs;
  for (const std::string& sha256 : sha256s) {
    const auto blob = state_.BlobOfSha256.find(sha256);
    // Only content that came from a blob can be sent. A hash known solely from a pack's list has
    // no blob behind it and ends up here.
    if (blob == state_.BlobOfSha256.end())
      return Fail("Tarvik pidió un archivo {} que este push no tiene", sha256);
    blobs.push_back(blob->second);
  }
  TRY(BlobReader blobsRead, blobReader(blobs));
  // blobs and sha256s run in parallel: entry i of one is the content of entry i of the other, and
  // the reader must be asked in that same order.
  for (size_t i = 0; i < blobs.size(); ++i) {
    TRY(int64_t size, blobsRead.Next(blobs[i]));
    Batch* reading = blobsRead.batch;
    TRY_VOID(client_.PutBlob(
        {}, token(), owner(), name(), sha256s[i],
        [reading](std::span<uint8_t> into) { return reading->Read(into); }, size));
  }
  return {};
}

Result<std::string> Helper::pushOne(Conversation& talk, const std::string& spec) {
  const std::optional<PushSpec> parsed = ParsePushSpec(spec);
  if (!parsed) return Fail("git pidió un push raro: {:?}", spec);
  const bool force = parsed->Force;
  const std::string &src = parsed->Source, &dst = parsed->Destination;
  // A line returned this way answers for this ref alone, while Fail ends the push for all the
  // refs.
  auto refuse = [&](std::string_view why) { return fmt::format("error {} {}", dst, why); };
  if (!dst.starts_with("refs/heads/")) return refuse("Tarvik solo guarda ramas");
  // "refs/heads/" has 11 characters, so "refs/heads/game/test" becomes the branch "game/test".
  const std::string branch = dst.substr(11);
  if (src.empty()) return refuse("Tarvik no borra ramas desde git");
  if (options_.Who.Token.empty()) return refuse("entrá con tu cuenta de Tarvik para subir (falta la sesión)");

  TRY(Batch * objects, asking());
  // The suffix makes git follow an annotated tag to its commit, so `tip` is a commit's id whatever
  // name was pushed.
  TRY(std::optional<Batch::Object> found, objects->Ask(src + "^{commit}", "commit"));
  if (!found) return Fail("git pidió subir {}, que no es un commit", src);
  const std::string tip = found->ID;
  // Read at once, before another question drops it, and put in the cache so that commitText does
  // not ask for it again.
  TRY(commits_[tip], objects->ReadAll());
  // The version the branch is expected to be at when it moves; empty for a branch that was not
  // listed.
  const std::string expect = refVersion_.contains(branch) ? refVersion_.at(branch) : std::string();
  // Only fast-forwards, unless forced; git words these two refusals itself. A branch moved on by
  // commits on top of the listed one, the usual case, is seen from the tip's own parents.
  if (const auto listed = refCommit_.find(branch);
      !force && listed != refCommit_.end() && listed->second != tip &&
      std::ranges::count(parentsOf(commits_[tip]), listed->second) == 0) {
    // A listed commit that is absent here cannot be compared with the tip, so git is told to
    // fetch. Its content is not needed and the next question skips it.
    TRY(std::optional<Batch::Object> there, objects->Ask(listed->second, "commit"));
    if (!there) return refuse("fetch first");
    // merge-base answers "not an ancestor" through its exit code; any other failure of the command
    // is refused in the same way.
    if (!git_.Run({"merge-base", "--is-ancestor", listed->second, tip})) return refuse("non-fast forward");
  }

  // The commits the service lacks, oldest first. When every parent of the tip is a version
  // already (one new commit, the usual push), that is the tip alone and git need not walk.
  auto known = [&](const std::string& commit) {
    return listedCommit_.contains(commit) || state_.VersionOfCommit.contains(commit);
  };
  std::vector<std::string> fresh;
  // Also true for a tip without parents, which is then sent alone.
  if (!std::ranges::all_of(parentsOf(commits_[tip]), known)) {
    // The tip is wanted and everything known is excluded: with A known, and B and C on top of it,
    // the input is C and ^A and the output is B, then C. --ignore-missing is needed because a
    // known commit may not exist in this repository.
    std::string revs = tip + "\n";
    for (const auto& [commit, version] : listedCommit_) revs += "^" + commit + "\n";
    for (const auto& [commit, version] : state_.VersionOfCommit) revs += "^" + commit + "\n";
    TRY(std::string order,
        git_.Run({"rev-list", "--reverse", "--topo-order", "--ignore-missing", "--stdin"}, revs));
    for (const std::string_view id : text::SplitWords(order)) fresh.emplace_back(id);
  }
  if (fresh.empty()) fresh.push_back(tip);  // a commit the service knows: only the branch moves

  std::vector<const Built*> chain;
  // Oldest first, so the parents of a commit are normally built or known before the commit itself
  // and versionOf finds them at once.
  for (const std::string& commit : fresh) {
    auto built = manifestOf(commit);
    if (!built) {
      if (const Refused* refused = built.error().Find<Refused>()) return refuse(refused->Reason);
      return Fail(built.error());
    }
    chain.push_back(*built);
  }

  // Everything the new versions hold, once.
  std::vector<repos::File> all;
  // Keyed by path and hash together: a file unchanged through ten versions is asked about once,
  // while equal content at two paths is asked about for each path.
  std::set<std::pair<std::string, std::string>> seen;
  for (const Built* built : chain) {
    for (const repos::File& file : built->Manifest.Files) {
      if (seen.emplace(file.Path, file.SHA256).second) all.push_back(file);
    }
  }
  auto missing = client_.MissingFiles({}, token(), owner(), name(), all);
  if (!missing) return refuse(missing.error().Text());
  if (!missing->Refused.empty()) {
    const idclient::Refusal& first = missing->Refused.front();
    return refuse(fmt::format("{}: {}", first.Path, first.Message.empty() ? first.Error : first.Message));
  }
  std::vector<std::string> wanted;
  // Uploads go by content, so here the hash alone decides and a repeated one is sent once.
  std::set<std::string> asked;
  for (const std::string& sha256 : missing->Upload) {
    if (asked.insert(sha256).second) wanted.push_back(sha256);
  }
  if (auto sent = upload(wanted); !sent) return refuse(sent.error().Text());

  // A git that was ended meanwhile no longer wants this push: the branch stays where it was.
  if (!talk.GitStillThere()) return Fail(kCancelled, "git se fue antes de mover la rama");

  std::vector<std::string> ancestors;
  // fresh holds at least the tip, so the chain is not empty and size() - 1 cannot wrap around.
  for (const Built* built : std::span(chain).first(chain.size() - 1)) ancestors.push_back(built->Canonical);
  auto moved =
      client_.SetRefChain({}, token(), owner(), name(), branch, ancestors, chain.back()->Canonical, expect);
  if (!moved && !ancestors.empty()) {
    const idclient::Error* refused = moved.error().Find<idclient::Error>();
    // Only a 400 without a code, for a chain of several versions, leads to single moves; other
    // errors keep their meaning for the handling below.
    if (refused && refused->Status == 400 && refused->Code.empty()) {
      // A service that takes one version per move: each in turn, each expecting the one before.
      std::string now = expect;
      for (const Built* built : chain) {
        if (!talk.GitStillThere()) return Fail(kCancelled, "git se fue antes de mover la rama");
        moved = client_.SetRef({}, token(), owner(), name(), branch, built->Canonical, now);
        if (!moved) break;
        // For versions V1 and V2 over X, the first move expects X and the second expects what the
        // first returned. If one fails, `moved` keeps its error for the checks that follow.
        now = *moved;
      }
    }
  }
  if (!moved) {
    if (isConflict(moved.error())) {
      return refuse("alguien subió otra versión a Tarvik mientras subías: traela con git pull tarvik " +
                    branch + " y volvé a subir");
    }
    const idclient::Error* refused = moved.error().Find<idclient::Error>();
    return refuse(refused ? refused->Why : moved.error().Text());
  }
  // chain and fresh were filled in the same order, so index i pairs a version with its commit.
  // They are recorded only after the move succeeded, since later pushes treat a recorded commit as
  // one the service has.
  for (size_t i = 0; i < chain.size(); ++i) state_.AddVersion(chain[i]->ID, fresh[i]);
  // Another push to this branch in the same run will expect the new version instead of the listed
  // one.
  refVersion_[branch] = *moved;
  return "ok " + dst;
}

}  // namespace tarvik::gitremote::detail
