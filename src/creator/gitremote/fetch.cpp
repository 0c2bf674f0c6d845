// Fetching: the commits of versions rebuilt in the repository, every blob checked before it is written.
#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include "creator/gitremote/pack.h"
#include "creator/gitremote/plumbing.h"
#include "creator/gitremote/remote.h"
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

constexpr int kDownloadWorkers = 4;

// Where one downloaded blob goes as it arrives: into a worker's pack, or into a file that git's
// hash-object then takes.
class BlobSink {
 public:
  static Result<BlobSink> Open(PackWriter* pack, const files::Path& file, int64_t size) {
    BlobSink sink;
    sink.pack_ = pack;
    sink.path_ = file;
    if (pack != nullptr) {
      TRY_VOID(pack->Begin(ObjectType::kBlob, size));
      return sink;
    }
    sink.out_ = std::fopen(files::ToUtf8(file).c_str(), "wb");
    if (sink.out_ == nullptr) return Fail("no se pudo escribir {}", files::ToUtf8(file));
    return sink;
  }
  BlobSink(BlobSink&& other) noexcept
      : pack_(other.pack_), out_(std::exchange(other.out_, nullptr)), path_(std::move(other.path_)) {}
  BlobSink& operator=(BlobSink&&) = delete;
  ~BlobSink() {
    if (out_ != nullptr) std::fclose(out_);
  }

  Result<void> Write(std::string_view bytes) {
    if (pack_ != nullptr) return pack_->Write(bytes);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) return failed();
    return {};
  }
  // The blob's id from the pack; for a file, nothing once it is closed whole.
  Result<std::string> End() {
    if (pack_ != nullptr) return pack_->End();
    const bool closed = std::fclose(std::exchange(out_, nullptr)) == 0;
    if (!closed) return failed();
    return std::string();
  }

 private:
  BlobSink() = default;
  Unexpected failed() const { return Fail("no se pudo escribir {}", files::ToUtf8(path_)); }

  PackWriter* pack_ = nullptr;
  std::FILE* out_ = nullptr;
  files::Path path_;
};

}  // namespace

Result<const Repository*> Helper::repo() {
  if (!repository_) {
    TRY(Repository asked, AskRepository(git_));
    repository_ = std::move(asked);
  }
  return &*repository_;
}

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

bool Helper::hasObject(const std::string& id) {
  auto objects = asking();
  if (!objects) return false;
  auto found = (*objects)->Ask(id, "");
  return found && found->has_value();
}

bool Helper::madeHere(const std::string& version) {
  const auto known = state_.CommitOfVersion.find(version);
  return known != state_.CommitOfVersion.end() && hasObject(known->second);
}

Result<void> Helper::unmade(const std::string& version, std::set<std::string>& seen,
                            std::vector<std::pair<std::string, repos::Manifest>>& out) {
  if (!seen.insert(version).second || madeHere(version)) return {};
  TRY(std::string bytes, manifestBytes(version));
  repos::Manifest manifest;
  TRY_VOID(repos::Parse(bytes, manifest).transform_error(Wrap("versión " + version)));
  for (const std::string& parent : manifest.Parents) TRY_VOID(unmade(parent, seen, out));
  out.emplace_back(version, std::move(manifest));
  return {};
}

Result<std::string> Helper::materialise(const std::string& version) {
  // The versions without a commit here, parents first; the files of all of them come in one
  // download, so that a long history costs one transfer rather than one for each version.
  std::vector<std::pair<std::string, repos::Manifest>> chain;
  std::set<std::string> seen;
  TRY_VOID(unmade(version, seen, chain));
  std::vector<repos::File> own;
  for (const auto& [made, manifest] : chain) {
    for (const repos::File& file : manifest.Files) {
      if (!file.Pack) own.push_back(file);  // pack media stay out of the repository, as ignored files
    }
  }
  if (chain.empty()) return state_.CommitOfVersion.at(version);
  TRY(const Repository* repository, repo());
  // In a SHA-1 repository every object of this fetch goes into packs of its own (one for each
  // download worker, the trees and commits in the first), which git sees only once all are whole.
  writing_.clear();
  if (repository->Sha1) {
    for (int i = 0; i < kDownloadWorkers; ++i) {
      TRY(std::unique_ptr<PackWriter> pack, PackWriter::Open(repository->Objects));
      writing_.push_back(std::move(pack));
    }
  }
  auto written = [&]() -> Result<void> {
    TRY_VOID(download(own));
    for (const auto& [made, manifest] : chain) TRY_VOID(makeCommit(made, manifest));
    for (const auto& pack : writing_) TRY_VOID(pack->Finish());
    return {};
  }();
  writing_.clear();  // unfinished packs are removed
  if (!written) return Fail(written.error());
  return state_.CommitOfVersion.at(version);
}

Result<void> Helper::makeCommit(const std::string& version, const repos::Manifest& manifest) {
  std::vector<std::string> parents;
  for (const std::string& parent : manifest.Parents) parents.push_back(state_.CommitOfVersion.at(parent));
  std::vector<std::pair<std::string, std::string>> tree;
  for (const repos::File& file : manifest.Files) {
    if (!file.Pack) tree.emplace_back(file.Path, state_.BlobOfSha256.at(file.SHA256));
  }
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
  if (!writing_.empty()) {
    TRY(std::string id, writing_.front()->Add(ObjectType::kCommit, text));
    state_.AddVersion(version, id);
    return {};
  }
  // One writer for every commit of the run: the text goes through a file of the state folder.
  if (!commitWriter_) {
    TRY(commitWriter_,
        Answering::Open(git_, {"hash-object", "-t", "commit", "-w", "--no-filters", "--stdin-paths"}));
  }
  const files::Path file = options_.StateDir / "commit";
  TRY_VOID(files::WriteInPlace(file, text));
  auto id = commitWriter_->Ask(files::ToUtf8(file) + "\n");
  (void)files::Remove(file);
  if (!id) return Fail(id.error());
  state_.AddVersion(version, std::string(text::TrimSpace(*id)));
  return {};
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
  if (writing_.empty()) {
    (void)files::RemoveAll(temp);
    TRY_VOID(files::MakeFolders(temp));
  }
  std::atomic<size_t> next = 0;
  std::mutex mutex;
  std::optional<Error> failed;
  std::vector<std::string> ids(wanted.size());
  // Each worker writes what it checked into the repository itself (into its own pack, or through
  // a git of its own) while the others still download: compressing overlaps the transfers.
  auto worker = [&](size_t slot) {
    std::unique_ptr<Answering> writer;
    PackWriter* pack = writing_.empty() ? nullptr : writing_[slot].get();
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
      auto sink = BlobSink::Open(pack, path, file.Size);
      if (!sink) return fail(sink.error());
      crypto::Sha256 hasher;
      int64_t size = 0;
      uint8_t chunk[1 << 16];
      while (true) {
        auto got = answer->Body.Read(chunk);
        if (!got) {
          if (got.error().Is(kEndOfStream)) break;
          return fail(got.error().Wrap(file.Path));
        }
        if (*got == 0) break;
        size = text::SatAdd(size, int64_t(*got));
        if (size > file.Size) break;  // more than the version says: refused below
        const std::string_view piece(reinterpret_cast<const char*>(chunk), *got);
        hasher.Update(piece);
        if (auto put = sink->Write(piece); !put) return fail(put.error());
      }
      if (size != file.Size || sha256Hex(hasher) != file.SHA256) {
        return fail(
            Errorf("{}: lo que llegó de Tarvik no es ese archivo (sha256 o tamaño distintos)", file.Path));
      }
      if (pack != nullptr) {
        auto id = sink->End();
        if (!id) return fail(id.error());
        ids[i] = std::move(*id);
        continue;
      }
      if (auto closed = sink->End(); !closed) return fail(closed.error());
      if (!writer) {
        auto opened = Answering::Open(git_, {"hash-object", "-w", "--no-filters", "--stdin-paths"});
        if (!opened) return fail(opened.error());
        writer = std::move(*opened);
      }
      auto id = writer->Ask(files::ToUtf8(path) + "\n");
      if (!id) return fail(id.error());
      ids[i] = std::string(text::TrimSpace(*id));
      (void)files::Remove(path);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < kDownloadWorkers; ++i) workers.emplace_back(worker, size_t(i));
  for (std::thread& w : workers) w.join();
  if (writing_.empty()) (void)files::RemoveAll(temp);
  if (failed) return Fail(*failed);
  for (size_t i = 0; i < wanted.size(); ++i) {
    present_.insert(ids[i]);
    state_.AddBlob(ids[i], {wanted[i].SHA256, wanted[i].Size});
  }
  return {};
}

namespace {

// A tree object's content: its entries in git's order, where a folder sorts as if its name
// ended in "/", each "MODE NAME", a NUL and the raw id.
Result<std::string> treeContent(const std::map<std::string, std::pair<bool, std::string>>& entries,
                                const std::map<std::string, std::string>& made, const std::string& folder) {
  std::vector<std::pair<std::string, const std::pair<bool, std::string>*>> order;
  for (const auto& [name, what] : entries) order.emplace_back(what.first ? name + "/" : name, &what);
  std::ranges::sort(order, {}, &decltype(order)::value_type::first);
  std::string content;
  for (const auto& [key, what] : order) {
    const bool isFolder = what->first;
    const std::string name = isFolder ? key.substr(0, key.size() - 1) : key;
    const std::string& id = isFolder ? made.at(folder.empty() ? name : folder + "/" + name) : what->second;
    TRY(std::vector<std::byte> raw, text::ParseHex(id));
    content += isFolder ? "40000 " : "100644 ";
    content += name;
    content += '\0';
    content += files::AsText(raw);
  }
  return content;
}

}  // namespace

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
    if (!writing_.empty()) {
      TRY(std::string content, treeContent(folders[path].entries, made, path));
      TRY(made[path], writing_.front()->Add(ObjectType::kTree, content));
    } else {
      if (!treeWriter_) {
        TRY(treeWriter_, Answering::Open(git_, {"mktree", "-z", "--batch"}));
      }
      TRY(made[path], MakeTree(*treeWriter_, input));
    }
    trees_[input] = made[path];
  }
  return made.at("");
}

// ---- push

}  // namespace tarvik::gitremote::detail
