// The conversation with git, and what list, fetch and push do.
#include <fmt/format.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "creator/gitremote/plumbing.h"
#include "creator/gitremote/remote.h"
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

namespace tarvik::gitremote {
namespace {

constexpr int kDownloadWorkers = 4;
constexpr size_t kMaxLockBytes = 4 << 20;

std::string sha256Hex(crypto::Sha256& hasher) { return text::Hex(hasher.Finish()); }

// A refusal of one ref, told to git as "error <ref> <reason>".
struct Refused {
  std::string Reason;
};
Unexpected refusal(std::string why) {
  std::string text = why;
  return Unexpected(Error::Detailed(Refused{std::move(why)}, std::move(text)));
}

// One entry of a commit's tree, as ls-tree lists it.
struct Entry {
  std::string Mode, Type, ID, Path;
};

// The lines git sends, read from a descriptor without buffering past what is asked, so that
// whether git is still there can be told from the descriptor itself.
class Conversation {
 public:
  Conversation(int in, int out) : in_(in), out_(out) {}

  // The next line without its line feed; nothing at the end of the input.
  std::optional<std::string> Line() {
    while (true) {
      if (const size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t got = ::read(in_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;
      pending_.append(chunk, size_t(got));
    }
  }

  Result<void> Say(std::string_view text) {
    while (!text.empty()) {
      const ssize_t put = ::write(out_, text.data(), text.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return Fail(kClosed, "git closed the conversation");
      text.remove_prefix(size_t(put));
    }
    return {};
  }

  // Git still waits for our answer: its side of the input is open (a git that was ended closes it).
  bool GitStillThere() {
    if (!pending_.empty()) return true;
    pollfd fd{.fd = in_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&fd, 1, 0);
    if (ready == 0) return true;
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    char chunk[4096];
    const ssize_t got = ::read(in_, chunk, sizeof chunk);
    if (got <= 0) return false;
    pending_.append(chunk, size_t(got));
    return true;
  }

 private:
  int in_, out_;
  std::string pending_;
};

class Helper {
 public:
  explicit Helper(const Options& options)
      : options_(options),
        git_{options.Git},
        http_(std::make_unique<http::Client>(
            http::ClientOptions{.timeout = std::chrono::minutes(10), .redirect = idclient::keepSession})),
        client_{.URL = options.Who.Service, .HTTP = http_.get()},
        project_(options.Remote.Owner + "/" + options.Remote.Name),
        stateFile_(options.StateDir / (options.Remote.Owner + "." + options.Remote.Name)),
        state_(State::Load(stateFile_)) {}

  Result<void> Run(Conversation& talk);

 private:
  const std::string& token() const { return options_.Who.Token; }
  const std::string& owner() const { return options_.Remote.Owner; }
  const std::string& name() const { return options_.Remote.Name; }

  Result<std::string> list();
  Result<void> fetch(const std::vector<std::string>& commits);
  Result<std::string> push(Conversation& talk, const std::vector<std::string>& specs);
  Result<std::string> pushOne(Conversation& talk, const std::string& spec);

  // Fetching: the commit of a version, made in the repository with everything it needs.
  Result<std::string> materialise(const std::string& version);
  Result<std::string> manifestBytes(const std::string& version);
  Result<void> download(const std::vector<repos::File>& files);
  Result<std::string> buildTree(const std::vector<std::pair<std::string, std::string>>& files);
  bool hasObject(const std::string& id);

  // Pushing: the version a commit becomes, with the manifest it is.
  Result<repos::Manifest> manifestOf(const std::string& commit);
  Result<std::string> versionOf(const std::string& commit);
  Result<std::vector<Entry>> treeOf(const std::string& commit);
  Result<void> hashBlobs(const std::vector<std::string>& blobs);
  Result<std::vector<repos::File>> packMedia(const std::string& lockBlob);
  Result<void> upload(const std::vector<std::string>& sha256s);

  const Options& options_;
  Plumbing git_;
  std::unique_ptr<http::Client> http_;  // one for every call, so that connections are kept
  idclient::Client client_;
  std::string project_;
  files::Path stateFile_;
  State state_;
  std::map<std::string, std::string> refVersion_;    // branch -> version, as listed
  std::map<std::string, std::string> refCommit_;     // branch -> commit, as listed
  std::map<std::string, std::string> listedCommit_;  // commit -> version, as listed
  std::map<std::string, std::string> manifests_;     // version -> canonical bytes
  std::map<std::string, repos::Manifest> built_;     // commit -> manifest (pushing)
  std::map<std::string, std::vector<repos::File>> packs_;
  std::map<std::string, std::string> trees_;  // mktree input -> tree id, made in this run
  std::set<std::string> present_;             // blobs written or found in the repository in this run
  std::unique_ptr<TreeWriter> treeWriter_;
};

Result<void> Helper::Run(Conversation& talk) {
  while (auto line = talk.Line()) {
    if (*line == "capabilities") {
      TRY_VOID(talk.Say("fetch\npush\noption\n\n"));
    } else if (line->starts_with("option ")) {
      TRY_VOID(talk.Say("unsupported\n"));
    } else if (*line == "list" || *line == "list for-push") {
      TRY(std::string listed, list());
      TRY_VOID(talk.Say(listed));
    } else if (line->starts_with("fetch ")) {
      std::vector<std::string> commits;
      for (std::optional<std::string> next = line; next && !next->empty(); next = talk.Line()) {
        const auto words = text::SplitWords(*next);
        if (words.size() < 2 || words[0] != "fetch") return Fail("git asked {:?} inside a fetch", *next);
        commits.emplace_back(words[1]);
      }
      TRY_VOID(fetch(commits));
      TRY_VOID(talk.Say("\n"));
    } else if (line->starts_with("push ")) {
      std::vector<std::string> specs;
      for (std::optional<std::string> next = line; next && !next->empty(); next = talk.Line()) {
        if (!next->starts_with("push ")) return Fail("git asked {:?} inside a push", *next);
        specs.push_back(next->substr(5));
      }
      TRY(std::string said, push(talk, specs));
      TRY_VOID(talk.Say(said + "\n"));
    } else if (line->empty()) {
      return {};
    } else {
      return Fail("git asked for {:?}, which this helper does not do", *line);
    }
  }
  return {};
}

// ---- list

Result<std::string> Helper::list() {
  TRY(idclient::Project project, client_.Project({}, token(), owner(), name()));
  std::string out;
  refVersion_.clear();
  for (const auto& [branch, version] : project.Refs) {
    if (!repos::IsSha256(version))
      return Fail("tarvik-id dio una versión no válida para {}: {:?}", branch, version);
    std::string commit;
    if (auto known = state_.CommitOfVersion.find(version); known != state_.CommitOfVersion.end()) {
      commit = known->second;
    } else {
      TRY(std::string bytes, manifestBytes(version));
      repos::Manifest manifest;
      TRY_VOID(repos::Parse(bytes, manifest));
      if (!manifest.Commit.empty()) {
        TRY(std::string id, git_.Run({"hash-object", "-t", "commit", "--stdin"}, manifest.Commit));
        commit = std::string(text::TrimSpace(id));
      } else {
        TRY(commit, materialise(version));  // a version made elsewhere: its commit is built now
      }
    }
    refVersion_[branch] = version;
    refCommit_[branch] = commit;
    listedCommit_[commit] = version;
    out += fmt::format("{} refs/heads/{}\n", commit, branch);
  }
  if (project.Refs.contains("main")) out += "@refs/heads/main HEAD\n";
  out += "\n";
  return out;
}

// ---- fetch

Result<void> Helper::fetch(const std::vector<std::string>& commits) {
  for (const std::string& commit : commits) {
    const auto listed = listedCommit_.find(commit);
    if (listed == listedCommit_.end()) return Fail("git pidió {}, que Tarvik no listó", commit);
    TRY(std::string made, materialise(listed->second));
    if (made != commit) {
      return Fail("la versión {} de Tarvik no rehace el commit {} (da {})", listed->second, commit, made);
    }
  }
  return state_.Save(stateFile_);
}

Result<std::string> Helper::manifestBytes(const std::string& version) {
  if (auto known = manifests_.find(version); known != manifests_.end()) return known->second;
  TRY(std::string bytes, client_.Version({}, token(), owner(), name(), version));
  manifests_[version] = bytes;
  return bytes;
}

bool Helper::hasObject(const std::string& id) { return git_.Run({"cat-file", "-e", id}).has_value(); }

Result<std::string> Helper::materialise(const std::string& version) {
  if (auto known = state_.CommitOfVersion.find(version);
      known != state_.CommitOfVersion.end() && hasObject(known->second)) {
    return known->second;
  }
  TRY(std::string bytes, manifestBytes(version));
  repos::Manifest manifest;
  TRY_VOID(repos::Parse(bytes, manifest).transform_error(Wrap("versión " + version)));
  std::vector<std::string> parents;
  for (const std::string& parent : manifest.Parents) {
    TRY(std::string commit, materialise(parent));
    parents.push_back(commit);
  }
  std::vector<repos::File> own;
  for (const repos::File& file : manifest.Files) {
    if (!file.Pack) own.push_back(file);  // pack media stay out of the repository, as ignored files
  }
  TRY_VOID(download(own));
  std::vector<std::pair<std::string, std::string>> tree;
  for (const repos::File& file : own) tree.emplace_back(file.Path, state_.BlobOfSha256.at(file.SHA256));
  TRY(std::string treeID, buildTree(tree));

  std::string text = manifest.Commit;
  if (text.empty()) {
    // A version that no commit made: the same commit on every machine, from the version alone.
    TRY(text::Time when, text::ParseRfc3339(manifest.Time));
    const int offset = when.OffsetSeconds();
    const std::string zone = fmt::format("{}{:02}{:02}", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                                         std::abs(offset) / 60 % 60);
    const std::string who =
        fmt::format("{} <{}@tarvik.invalid> {} {}",
                    manifest.Author.Name.empty() ? manifest.Author.Account : manifest.Author.Name,
                    manifest.Author.Account, when.Unix(), zone);
    text = "tree " + treeID + "\n";
    for (const std::string& parent : parents) text += "parent " + parent + "\n";
    text += "author " + who + "\ncommitter " + who + "\n\n" + manifest.Message;
  } else {
    // The commit's own text must name the tree and parents rebuilt here.
    std::string expected = "tree " + treeID + "\n";
    for (const std::string& parent : parents) expected += "parent " + parent + "\n";
    if (!text.starts_with(expected) || text.compare(expected.size(), 7, "parent ") == 0) {
      return Fail("la versión {} de Tarvik no coincide con el commit que guarda", version);
    }
  }
  TRY(std::string id, git_.Run({"hash-object", "-t", "commit", "-w", "--stdin"}, text));
  const std::string commit(text::TrimSpace(id));
  state_.AddVersion(version, commit);
  return commit;
}

Result<void> Helper::download(const std::vector<repos::File>& files) {
  // What the repository already holds needs no transfer.
  std::vector<repos::File> wanted;
  std::set<std::string> seen;
  for (const repos::File& file : files) {
    if (seen.insert(file.SHA256).second) wanted.push_back(file);
  }
  if (!wanted.empty()) {
    std::string ask;
    std::vector<size_t> asked;
    std::vector<bool> present(wanted.size(), false);
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (auto blob = state_.BlobOfSha256.find(wanted[i].SHA256); blob != state_.BlobOfSha256.end()) {
        if (present_.contains(blob->second)) {
          present[i] = true;  // objects are never taken away while the helper runs
          continue;
        }
        ask += blob->second + "\n";
        asked.push_back(i);
      }
    }
    if (!asked.empty()) {
      TRY(std::string said, git_.Run({"cat-file", "--batch-check=%(objectname) %(objecttype)"}, ask));
      size_t at = 0;
      std::string_view rest = said;
      while (at < asked.size() && !rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const size_t i = asked[at++];
        present[i] = line.ends_with(" blob");
        if (present[i]) present_.insert(state_.BlobOfSha256.at(wanted[i].SHA256));
      }
    }
    std::vector<repos::File> fetchNow;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!present[i]) fetchNow.push_back(wanted[i]);
    }
    wanted = std::move(fetchNow);
  }
  if (wanted.empty()) return {};

  const files::Path temp = options_.StateDir / "incoming";
  (void)files::RemoveAll(temp);
  TRY_VOID(files::MakeFolders(temp));
  std::atomic<size_t> next = 0;
  std::mutex mutex;
  std::optional<Error> failed;
  auto worker = [&] {
    while (true) {
      const size_t i = next++;
      if (i >= wanted.size()) return;
      {
        std::lock_guard lock(mutex);
        if (failed) return;
      }
      const repos::File& file = wanted[i];
      auto fail = [&](Error error) {
        std::lock_guard lock(mutex);
        if (!failed) failed = std::move(error);
      };
      auto answer = client_.Blob({}, token(), owner(), name(), file.SHA256);
      if (!answer) return fail(answer.error().Wrap(file.Path));
      const files::Path path = temp / file.SHA256;
      std::FILE* out = std::fopen(files::ToUtf8(path).c_str(), "wb");
      if (!out) return fail(Errorf("no se pudo escribir {}", files::ToUtf8(path)));
      crypto::Sha256 hasher;
      int64_t size = 0;
      uint8_t chunk[1 << 16];
      bool ok = true;
      while (true) {
        auto got = answer->Body.Read(chunk);
        if (!got) {
          if (got.error().Is(kEndOfStream)) break;
          fail(got.error().Wrap(file.Path));
          ok = false;
          break;
        }
        size = text::SatAdd(size, int64_t(*got));
        if (size > file.Size) break;  // more than the version says: refused below
        hasher.Update(std::string_view(reinterpret_cast<const char*>(chunk), *got));
        if (std::fwrite(chunk, 1, *got, out) != *got) {
          fail(Errorf("no se pudo escribir {}", files::ToUtf8(path)));
          ok = false;
          break;
        }
      }
      if (std::fclose(out) != 0 && ok) {
        fail(Errorf("no se pudo escribir {}", files::ToUtf8(path)));
        ok = false;
      }
      if (!ok) return;
      if (size != file.Size || sha256Hex(hasher) != file.SHA256) {
        return fail(
            Errorf("{}: lo que llegó de Tarvik no es ese archivo (sha256 o tamaño distintos)", file.Path));
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < kDownloadWorkers; ++i) workers.emplace_back(worker);
  for (std::thread& w : workers) w.join();
  if (failed) {
    (void)files::RemoveAll(temp);
    return Fail(*failed);
  }
  std::string paths;
  for (const repos::File& file : wanted) paths += files::ToUtf8(temp / file.SHA256) + "\n";
  auto written = git_.Run({"hash-object", "-w", "--no-filters", "--stdin-paths"}, paths);
  (void)files::RemoveAll(temp);
  if (!written) return Fail(written.error());
  std::string_view rest = *written;
  for (const repos::File& file : wanted) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return Fail("git hash-object answered too few ids");
    present_.insert(std::string(rest.substr(0, end)));
    state_.AddBlob(std::string(rest.substr(0, end)), {file.SHA256, file.Size});
    rest.remove_prefix(end + 1);
  }
  return {};
}

Result<std::string> Helper::buildTree(const std::vector<std::pair<std::string, std::string>>& files) {
  // Folders by path ("" is the top), each with its entries; deeper folders are made first.
  struct Folder {
    std::map<std::string, std::pair<bool, std::string>> entries;  // name -> (is folder, id)
  };
  std::map<std::string, Folder> folders;
  folders[""];
  for (const auto& [path, blob] : files) {
    std::string parent;
    size_t start = 0;
    while (true) {
      const size_t slash = path.find('/', start);
      if (slash == std::string::npos) {
        folders[parent].entries[path.substr(start)] = {false, blob};
        break;
      }
      const std::string folder = path.substr(0, slash);
      folders[parent].entries.emplace(path.substr(start, slash - start), std::pair{true, std::string()});
      folders[folder];
      parent = folder;
      start = slash + 1;
    }
  }
  std::vector<std::string> order;
  for (const auto& [path, folder] : folders) order.push_back(path);
  std::ranges::sort(order, [](const std::string& a, const std::string& b) {
    return std::ranges::count(a, '/') + !a.empty() > std::ranges::count(b, '/') + !b.empty();
  });
  std::map<std::string, std::string> made;
  for (const std::string& path : order) {
    std::string input;
    for (const auto& [entry, what] : folders[path].entries) {
      const std::string full = path.empty() ? entry : path + "/" + entry;
      if (what.first) {
        input += fmt::format("040000 tree {}\t{}", made.at(full), entry);
      } else {
        input += fmt::format("100644 blob {}\t{}", what.second, entry);
      }
      input += '\0';
    }
    // Folders that did not change since the last version already have their tree.
    if (auto known = trees_.find(input); known != trees_.end()) {
      made[path] = known->second;
      continue;
    }
    if (!treeWriter_) {
      TRY(treeWriter_, TreeWriter::Open(git_));
    }
    TRY(std::string id, treeWriter_->Make(input));
    made[path] = std::string(text::TrimSpace(id));
    trees_[input] = made[path];
  }
  return made.at("");
}

// ---- push

Result<std::string> Helper::push(Conversation& talk, const std::vector<std::string>& specs) {
  std::string said;
  for (const std::string& spec : specs) {
    TRY(std::string line, pushOne(talk, spec));
    said += line + "\n";
  }
  TRY_VOID(state_.Save(stateFile_));
  return said;
}

Result<std::vector<Entry>> Helper::treeOf(const std::string& commit) {
  TRY(std::string listed, git_.Run({"ls-tree", "-r", "-z", "--full-tree", commit}));
  std::vector<Entry> entries;
  std::string_view rest = listed;
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    const std::string_view record = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const size_t tab = record.find('\t');
    const auto words = text::SplitWords(record.substr(0, tab));
    if (tab == std::string_view::npos || words.size() != 3)
      return Fail("git ls-tree: unexpected {:?}", record);
    entries.push_back({std::string(words[0]), std::string(words[1]), std::string(words[2]),
                       std::string(record.substr(tab + 1))});
  }
  return entries;
}

Result<void> Helper::hashBlobs(const std::vector<std::string>& blobs) {
  std::vector<std::string> unknown;
  std::set<std::string> seen;
  for (const std::string& blob : blobs) {
    if (!state_.Blobs.contains(blob) && seen.insert(blob).second) unknown.push_back(blob);
  }
  if (unknown.empty()) return {};
  TRY(std::unique_ptr<Batch> batch, Batch::Open(git_, unknown));
  uint8_t chunk[1 << 16];
  for (const std::string& blob : unknown) {
    TRY(int64_t size, batch->Next(blob));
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
  TRY(std::unique_ptr<Batch> batch, Batch::Open(git_, {lockBlob}));
  TRY(int64_t size, batch->Next(lockBlob));
  if (size > int64_t(kMaxLockBytes)) return refusal("packs.lock es demasiado grande");
  TRY(std::string text, batch->ReadAll());
  auto lock = repos::ParseLock(text);
  if (!lock) return refusal(lock.error().Text());
  std::vector<repos::File> media = lock->Files;
  for (const repos::LockPack& line : lock->Packs) {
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
    for (repos::File file : known->second) {
      file.Pack = true;
      media.push_back(std::move(file));
    }
  }
  return media;
}

Result<repos::Manifest> Helper::manifestOf(const std::string& commit) {
  if (auto made = built_.find(commit); made != built_.end()) return made->second;
  TRY(std::string text, git_.Run({"cat-file", "commit", commit}));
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
    if (entry.Mode != "100644" || entry.Type != "blob") {
      return refusal(fmt::format(
          "{} es ejecutable o especial: Tarvik solo guarda archivos comunes (sacale el permiso de ejecución)",
          entry.Path));
    }
    if (auto ok = repos::PathOK(entry.Path); !ok) return refusal(ok.error().Text());
    blobs.push_back(entry.ID);
    if (entry.Path == "packs.lock") lockBlob = entry.ID;
  }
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
      if (added.insert(file.Path).second) files.push_back(std::move(file));
    }
  }
  manifest.Files = repos::SortFiles(files);
  if (auto checked = manifest.Check(); !checked) {
    return refusal(checked.error().Text());
  }
  built_[commit] = manifest;
  return manifest;
}

Result<std::string> Helper::versionOf(const std::string& commit) {
  if (auto known = state_.VersionOfCommit.find(commit); known != state_.VersionOfCommit.end())
    return known->second;
  for (const auto& [listed, version] : listedCommit_) {
    if (listed == commit) return version;
  }
  TRY(repos::Manifest manifest, manifestOf(commit));
  return manifest.ID();
}

Result<void> Helper::upload(const std::vector<std::string>& sha256s) {
  if (sha256s.empty()) return {};
  std::vector<std::string> blobs;
  for (const std::string& sha256 : sha256s) {
    const auto blob = state_.BlobOfSha256.find(sha256);
    if (blob == state_.BlobOfSha256.end())
      return Fail("Tarvik pidió un archivo {} que este push no tiene", sha256);
    blobs.push_back(blob->second);
  }
  TRY(std::unique_ptr<Batch> batch, Batch::Open(git_, blobs));
  for (size_t i = 0; i < blobs.size(); ++i) {
    TRY(int64_t size, batch->Next(blobs[i]));
    Batch* reading = batch.get();
    TRY_VOID(client_.PutBlob(
        {}, token(), owner(), name(), sha256s[i],
        [reading](std::span<uint8_t> into) { return reading->Read(into); }, size));
  }
  return {};
}

bool isConflict(const Error& error) {
  const idclient::Error* refused = error.Find<idclient::Error>();
  return refused && (refused->Status == 409 || refused->Code == "ref_cambio");
}

Result<std::string> Helper::pushOne(Conversation& talk, const std::string& spec) {
  std::string_view rest = spec;
  const bool force = rest.starts_with('+');
  if (force) rest.remove_prefix(1);
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return Fail("git pidió un push raro: {:?}", spec);
  const std::string src(rest.substr(0, colon)), dst(rest.substr(colon + 1));
  auto refuse = [&](std::string_view why) { return fmt::format("error {} {}", dst, why); };
  if (!dst.starts_with("refs/heads/")) return refuse("Tarvik solo guarda ramas");
  const std::string branch = dst.substr(11);
  if (src.empty()) return refuse("Tarvik no borra ramas desde git");
  if (options_.Who.Token.empty()) return refuse("entrá con tu cuenta de Tarvik para subir (falta la sesión)");

  TRY(std::string tip, git_.Run({"rev-parse", "--verify", src + "^{commit}"}));
  tip = std::string(text::TrimSpace(tip));
  const std::string expect = refVersion_.contains(branch) ? refVersion_.at(branch) : std::string();
  // Only fast-forwards, unless forced; git words these two refusals itself.
  if (const auto listed = refCommit_.find(branch);
      !force && listed != refCommit_.end() && listed->second != tip) {
    if (!hasObject(listed->second)) return refuse("fetch first");
    if (!git_.Run({"merge-base", "--is-ancestor", listed->second, tip})) return refuse("non-fast forward");
  }

  // The commits the service lacks, oldest first.
  std::string revs = tip + "\n";
  for (const auto& [commit, version] : listedCommit_) revs += "^" + commit + "\n";
  for (const auto& [commit, version] : state_.VersionOfCommit) revs += "^" + commit + "\n";
  TRY(std::string order,
      git_.Run({"rev-list", "--reverse", "--topo-order", "--ignore-missing", "--stdin"}, revs));
  std::vector<std::string> fresh;
  for (const std::string_view id : text::SplitWords(order)) fresh.emplace_back(id);
  if (fresh.empty()) fresh.push_back(tip);  // a commit the service knows: only the branch moves

  std::vector<repos::Manifest> chain;
  for (const std::string& commit : fresh) {
    auto manifest = manifestOf(commit);
    if (!manifest) {
      if (const Refused* refused = manifest.error().Find<Refused>()) return refuse(refused->Reason);
      return Fail(manifest.error());
    }
    chain.push_back(std::move(*manifest));
  }

  // Everything the new versions hold, once.
  std::vector<repos::File> all;
  std::set<std::pair<std::string, std::string>> seen;
  for (const repos::Manifest& manifest : chain) {
    for (const repos::File& file : manifest.Files) {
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
  std::set<std::string> asked;
  for (const std::string& sha256 : missing->Upload) {
    if (asked.insert(sha256).second) wanted.push_back(sha256);
  }
  if (auto sent = upload(wanted); !sent) return refuse(sent.error().Text());

  // A git that was ended meanwhile no longer wants this push: the branch stays where it was.
  if (!talk.GitStillThere()) return Fail(kCancelled, "git se fue antes de mover la rama");

  std::vector<std::string> ancestors;
  for (size_t i = 0; i + 1 < chain.size(); ++i) ancestors.push_back(chain[i].Canonical());
  const std::string last = chain.back().Canonical();
  auto moved = client_.SetRefChain({}, token(), owner(), name(), branch, ancestors, last, expect);
  if (!moved && !ancestors.empty()) {
    const idclient::Error* refused = moved.error().Find<idclient::Error>();
    if (refused && refused->Status == 400 && refused->Code.empty()) {
      // A service that takes one version per move: each in turn, each expecting the one before.
      std::string now = expect;
      for (const repos::Manifest& manifest : chain) {
        if (!talk.GitStillThere()) return Fail(kCancelled, "git se fue antes de mover la rama");
        moved = client_.SetRef({}, token(), owner(), name(), branch, manifest.Canonical(), now);
        if (!moved) break;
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
  for (size_t i = 0; i < chain.size(); ++i) state_.AddVersion(chain[i].ID(), fresh[i]);
  refVersion_[branch] = *moved;
  return "ok " + dst;
}

}  // namespace

Result<void> Serve(const Options& options) {
  Helper helper(options);
  Conversation talk(options.In, options.Out);
  return helper.Run(talk);
}

}  // namespace tarvik::gitremote
