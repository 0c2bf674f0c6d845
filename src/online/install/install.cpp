// Installing: every file into the cache, then the tree built in a locked staging folder beside
// the target (files placed, mods set apart and checked, the base assembled, over an importer's
// output for imported bases), proved equal to the server's stack, and only then swapped in.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "foundation/tasks/several.h"
#include "foundation/text/quote.h"
#include "model/base/base.h"
#include "model/base/verify.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/archives.h"

namespace tarvik::install {

namespace {

void logf(files::Writer* log, std::string_view text) {
  if (log) (void)log->Write(files::AsBytes(text));
}

// Discards what is written.
class NoLog final : public files::Writer {
 public:
  Result<void> Write(std::span<const std::byte>) override { return {}; }
};

files::Path withSuffix(const files::Path& path, std::string_view suffix) {
  files::Path out = path;
  out += files::FromUtf8(suffix);
  return out;
}

// The first entry below the folder that is not a folder, relative to it; empty for none.
std::string firstFile(const files::Path& folder) {
  std::string found;
  (void)files::Walk(folder, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Type == files::FileType::kFolder) return files::WalkStep::kContinue;
    found = entry.Relative;
    return Fail("found");
  });
  return found;
}

}  // namespace

namespace {

// Lays the tree at `from` into `to` as CopyTree tells. `moving` renames each file instead of
// copying it (its mode made the copy's), and copies where the rename fails: for a source that goes
// right after, the same tree without writing every byte again.
Result<void> layTree(const files::Path& from, const files::Path& to, bool moving) {
  return files::Walk(from, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    const files::Path target = entry.Relative == "." ? to : to / files::FromUtf8(entry.Relative);
    if (entry.Type == files::FileType::kFolder) {
      TRY_VOID(files::MakeFolders(target));
    } else if (entry.Type == files::FileType::kFile) {
      if (files::LinkInfo(target)) return Fail("{} would overwrite what the importer wrote", entry.Relative);
      if (moving && files::Rename(entry.Full, target)) {
        std::error_code code;
        std::filesystem::permissions(
            target, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
            std::filesystem::perm_options::remove, code);
        if (code) return Fail("install: {}: {}", files::ToUtf8(target), code.message());
        return files::WalkStep::kContinue;
      }
      // Copied in pieces: a whole-file read would hold the largest file in memory, and stop at a cap.
      TRY(files::File source, files::File::Open(entry.Full));
      TRY(files::FileWriter copy, files::FileWriter::Truncate(target, files::kFileMode));
      TRY_VOID(files::Copy(copy, source).transform([](int64_t) {}));
      TRY_VOID(copy.Close());
    } else {
      return Fail("{} is not a regular file", files::ToUtf8(entry.Full));
    }
    return files::WalkStep::kContinue;
  });
}

// Moves the tree at `from` into `to` as layTree does; into a folder that is empty, by renaming the
// whole tree at once.
Result<void> moveTree(const files::Path& from, const files::Path& to) {
  std::error_code code;
  if (std::filesystem::is_empty(to, code) && !code && std::filesystem::remove(to, code) &&
      files::Rename(from, to)) {
    return {};
  }
  return layTree(from, to, true);
}

// Whether no two paths meet: none twice, and none where another path needs a folder, compared as
// the most forgiving system compares names. Files of such paths may be placed in any order.
bool apart(std::span<const resource::BaseFile> files) {
  std::unordered_set<std::string> paths;
  for (const resource::BaseFile& file : files) {
    if (!paths.insert(resource::OneFileForm(file.Path)).second) return false;
  }
  for (const std::string& path : paths) {
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      if (paths.contains(path.substr(0, slash))) return false;
    }
  }
  return true;
}

}  // namespace

Result<void> CopyTree(const files::Path& from, const files::Path& to) { return layTree(from, to, false); }

Result<void> Swap(const files::Path& from, const files::Path& to) {
  TRY_VOID(files::MakeFolders(to.parent_path()));
  const files::Path aside = withSuffix(to, ".replaced");
  const bool had = files::LinkInfo(to).has_value();
  if (had) {
    TRY_VOID(files::RemoveAll(aside));
    TRY_VOID(files::Rename(to, aside));
  }
  if (auto moved = files::Rename(from, to); !moved) {
    if (had) (void)files::Rename(aside, to);
    return moved;
  }
  if (had) (void)files::RemoveAll(aside);
  return {};
}

namespace {

Result<void> move(const files::Path& from, const files::Path& to) {
  if (Swap(from, to)) return {};
  TRY_VOID(CopyTree(from, to));
  return files::RemoveAll(from);
}

Result<void> onlyABase(const files::Path& folder) {
  const auto info = files::LinkInfo(folder);
  if (!info) return info.error().Is(kNotFound) ? Result<void>() : Unexpected(info.error());
  std::error_code code;
  const bool empty = std::filesystem::is_empty(folder, code);
  if (code) return Fail("install: reading {}: {}", files::ToUtf8(folder), code.message());
  if (empty || files::Exists(folder / "base.toml")) return {};
  return Fail("{} is not empty and holds no base; refusing to replace it", files::ToUtf8(folder));
}

}  // namespace

// The steps of one Install, over the session's manifest.
class Session::Build {
 public:
  Build(Session& session, const tasks::StopToken& stop, const OnProgress& progress, const Options& options)
      : s_(session),
        stop_(stop),
        progress_(progress),
        options_(options),
        log_(options.Log ? options.Log : &noLog_) {}

  Result<size_t> Run(const files::Path& tree, std::vector<files::Path>& modDirs) {
    const files::Path placed = tree / "placed";
    TRY_VOID(place(placed));
    const std::vector<std::string> ids = s_.modIDs();
    for (size_t i = 0; i < ids.size(); ++i) {
      const files::Path from = placed / "mods" / files::FromUtf8(ids[i]);
      const files::Path to = tree / "mods" / files::FromUtf8(ids[i]);
      TRY_VOID(files::MakeFolders(to.parent_path()));
      if (!files::IsFolder(from) || !files::Rename(from, to)) {
        return Fail("install: the server lists the mod {} and hands out none", s_.f_.Mods[i]);
      }
      TRY_VOID(s_.loadMod(to, i));
      modDirs.push_back(to);
    }
    if (const std::string stray = firstFile(placed / "mods"); !stray.empty()) {
      return Fail("install: the server hands out mods it does not list: mods/{}", stray);
    }
    TRY_VOID(files::RemoveAll(placed / "mods"));
    TRY(const Importer convert, importer(placed));
    TRY(base::Base built, assemble(tree / "base", placed, convert));
    TRY_VOID(files::RemoveAll(placed));
    const size_t count = built.Files.size();
    TRY(const stack::Stack stack, stack::Open(std::move(built), modDirs));
    if (stack.Hash() != s_.f_.Hash) {
      return Fail("install: what was built (hash {}) is not the server's (hash {})", stack.Hash(),
                  s_.f_.Hash);
    }
    if (stack.ID() != s_.f_.Base)
      return Fail("install: what was built is {}, not the server's {}", stack.ID(), s_.f_.Base);
    return count;
  }

  files::Writer& Log() { return *log_; }

 private:
  void report(const Progress& progress) const {
    if (progress_) progress_(progress);
  }

  // Places the server's files from the cache, several at once where no two paths meet: creating
  // thousands of files is mostly the kernel's work, and it takes them in parallel. Their folders
  // are made first, each once, rather than looked up again for every file. The base's files are
  // made without group and other write, as the assembled base keeps them; the mods' as placing
  // makes them. The first failure in the manifest's order is returned, as placing one by one
  // would; the staging folder goes with whatever else was placed meanwhile.
  Result<void> place(const files::Path& folder) {
    const std::span<const resource::BaseFile> files = s_.f_.Files;
    Progress progress{.Stage = "place", .Files = int64_t(files.size())};
    for (const auto& file : files) progress.Bytes += file.Size;
    report(progress);
    const resource::Cache cache = s_.lib_.Cache();
    const bool parallel = apart(files);
    std::vector<std::optional<Error>> failures(files.size());
    const std::vector<files::Path> targets = targetsIn(folder, parallel, failures);
    std::mutex reporting;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto placeSome = [&] {
      for (size_t i; !failed && (i = next.fetch_add(1)) < targets.size();) {
        const files::Mode mode = files[i].Path.starts_with("mods/") ? files::Mode{0666} : files::kFileMode;
        auto placed = stop_.Check().and_then([&]() -> Result<void> {
          if (!parallel) TRY_VOID(files::MakeFolders(targets[i].parent_path()));
          return resource::PlaceOne(cache, targets[i], files[i], mode);
        });
        if (!placed) {
          failures[i] = std::move(placed).error();
          failed = true;
          continue;
        }
        const std::scoped_lock lock(reporting);
        ++progress.FilesDone;
        progress.BytesDone += files[i].Size;
        report(progress);
      }
    };
    if (parallel) {
      tasks::OnSeveral(targets.size(), 64, placeSome);
    } else {
      placeSome();
    }
    for (std::optional<Error>& failure : failures) {
      if (failure) return Fail(std::move(*failure));
    }
    return {};
  }

  // Where each file goes, up to the first that fails (its failure recorded at its index). With
  // `folders`, each folder is made here, once; else just before its file is placed, since a
  // later path may need an earlier file's name for a folder and must then fail at that point.
  std::vector<files::Path> targetsIn(const files::Path& folder, bool folders,
                                     std::vector<std::optional<Error>>& failures) const {
    const std::span<const resource::BaseFile> files = s_.f_.Files;
    std::vector<files::Path> out;
    out.reserve(files.size());
    std::unordered_set<files::Path::string_type> made;
    for (size_t i = 0; i < files.size(); ++i) {
      auto target =
          files::SafeJoin(folder, files[i].Path).and_then([&](files::Path to) -> Result<files::Path> {
            if (folders && made.insert(to.parent_path().native()).second)
              TRY_VOID(files::MakeFolders(to.parent_path()));
            return to;
          });
      if (!target) {
        failures[i] = std::move(target).error();
        break;
      }
      out.push_back(std::move(*target));
    }
    return out;
  }

  // The base's files as placed, by path, each as its manifest entry says: each came from the
  // cache, which took it only once it matched its hash, and placing held it to its size. The
  // listing takes them without reading the files again; the mods' files have gone to their own
  // folders. Only where no two paths meet: else a later file may have been written over an
  // earlier one under the earlier one's name, and the scan reads what is there.
  base::Files placedBase() const {
    base::Files out;
    const std::span<const resource::BaseFile> files = s_.f_.Files;
    if (!apart(files)) return out;
    for (const resource::BaseFile& file : files) {
      if (!file.Path.starts_with("mods/"))
        out.emplace(file.Path, base::Entry{resource::HexOf(file.Hash), file.Size});
    }
    return out;
  }

  Result<files::Path> originalsOf(const base::Source& source) {
    if (!options_.Originals.empty()) return files::FromUtf8(options_.Originals);
    if (source.Zip.empty()) return Fail(ErrNoArchive());
    std::shared_ptr<http::Client> client = options_.HTTP ? options_.HTTP : s_.setup_.Mirror;
    if (!client) client = resource::NewMirrorClient(s_.setup_.AllowLocal);
    TRY(const files::Path archive,
        resource::Download(stop_, *client, source.Zip, source.SHA256, s_.lib_.Archives()));
    std::string name = source.SHA256;
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    files::Path dest = s_.lib_.Originals() / files::FromUtf8(name);
    if (files::IsFolder(dest)) return dest;
    const files::Path unpacking = withSuffix(dest, kUnpackingSuffix);
    TRY_VOID(files::RemoveAll(unpacking));
    // What a failure halfway wrote goes at once: it may be gigabytes, and no later install of
    // another base would ever remove it.
    if (auto unpacked = resource::Unzip(archive, unpacking); !unpacked) {
      (void)files::RemoveAll(unpacking);
      return Unexpected(std::move(unpacked).error());
    }
    TRY_VOID(files::Rename(unpacking, dest));
    return dest;
  }

  Result<Importer> importer(const files::Path& placed) {
    TRY(const base::Manifest manifest,
        base::ReadManifest(placed / "base.toml").transform_error(Wrap("the server's base")));
    if (manifest.Assets.Mode != "import")
      return Importer([](const Sources&, const files::Path&, files::Writer&) -> Result<void> { return {}; });
    const Importers* table = s_.setup_.ImporterTable.get();
    const auto found = table ? table->find(manifest.Assets.Importer) : Importers::const_iterator();
    if (!table || found == table->end()) {
      return Fail("{}: no importer called {}", manifest.ID, text::Quote(manifest.Assets.Importer));
    }
    TRY(const files::Path originals, originalsOf(manifest.Assets.From));
    Sources sources = options_.Sources;
    sources.Client = files::ToUtf8(originals / files::FromUtf8(manifest.Assets.From.Client));
    sources.Server = files::ToUtf8(originals / files::FromUtf8(manifest.Assets.From.Server));
    sources.Strict = true;
    logf(log_, fmt::format("importing {} from {}\n", manifest.ID, files::ToUtf8(originals)));
    report(Progress{.Stage = "import"});
    return Importer(
        [convert = found->second, sources](const Sources&, const files::Path& out, files::Writer& log) {
          return convert(sources, out, log);
        });
  }

  Result<base::Base> assemble(const files::Path& baseDir, const files::Path& placed,
                              const Importer& convert) {
    TRY_VOID(files::MakeFolders(baseDir));
    TRY_VOID(convert(Sources{}, baseDir, *log_));
    // The placed folder is removed once the base is built, so its files are moved, not copied.
    TRY_VOID(moveTree(placed, baseDir).transform_error(Wrap(fmt::format("copy {}", files::ToUtf8(placed)))));
    TRY(base::Files listing, base::Scan(baseDir, placedBase()));
    // What the server handed out is what was placed, each file checked against its hash when it
    // came into the cache: the manifest says it without reading the placed files again.
    std::map<std::string_view, std::string> handed;
    for (const resource::BaseFile& file : s_.f_.Files) handed.emplace(file.Path, resource::HexOf(file.Hash));
    for (auto& [path, entry] : listing) {
      const auto same = handed.find(path);
      entry.Hand = same != handed.end() && same->second == entry.SHA256;
    }
    TRY_VOID(base::Write(listing, baseDir));
    TRY(base::Base loaded, base::Load(baseDir));
    const std::vector<std::string> problems = base::Verify(loaded, listing);
    if (!problems.empty()) {
      for (const std::string& problem : problems) logf(log_, fmt::format("  {}\n", problem));
      return Fail("the base has {} problems", problems.size());
    }
    return loaded;
  }

  Session& s_;
  const tasks::StopToken& stop_;
  const OnProgress& progress_;
  const Options& options_;
  NoLog noLog_;
  files::Writer* log_;
};

Result<install::Installed> Session::Install(const tasks::StopToken& stop, const OnProgress& progress,
                                            const Options& options) {
  TRY_VOID(stop.Check());
  files::Path target;
  if (!options.BaseDir.empty()) {
    target = files::FromUtf8(options.BaseDir).lexically_normal();
    if (target.has_filename() == false) target = target.parent_path();
    TRY_VOID(onlyABase(target));
  } else {
    const auto [record, installed] = Installed();
    if (installed) {
      if (!options.Server.empty()) TRY_VOID(lib_.Remember(options.Server, record));
      return record;
    }
    target = lib_.Bases() / files::FromUtf8(Name());
  }

  // The staging folder exists, locked, before any file is taken, so that no pruning or trimming
  // removes cache files this install counts on; it goes on every way out.
  const files::Path staging = withSuffix(target, kStagingSuffix);
  auto lock = LockStaging(staging);
  if (!lock) {
    if (lock.error().Is(files::kLockHeld))
      return Fail(Errorf(kStagingBusy, "{}: {}", kStagingBusy.name, files::ToUtf8(staging)));
    return Unexpected(std::move(lock).error());
  }
  struct Cleanup {
    files::Path path;
    files::FileLock& lock;
    ~Cleanup() { (void)RemoveStaging(path, lock); }
  } cleanup{staging, *lock};

  TRY_VOID(take(stop, "files", f_.Files, progress));
  TRY_VOID(EmptyStaging(staging));
  // The tree is built in a folder of its own beside the lock file, and that folder is what moves
  // into place: the lock stays held until the tree is there, and a folder that holds an open
  // file cannot be renamed on every system.
  const files::Path tree = staging / "tree";
  TRY_VOID(files::MakeFolders(tree));
  Build build(*this, stop, progress, options);
  std::vector<files::Path> modDirs;
  auto built = build.Run(tree, modDirs);
  if (!built) return Fail(PreferStop(stop, std::move(built).error()));
  TRY_VOID(stop.Check());

  install::Installed record;
  if (options.BaseDir.empty()) {
    TRY_VOID(Swap(tree, target));
    record = layout(target);
  } else {
    TRY_VOID(Swap(tree / "base", target));
    record = install::Installed{.ID = f_.Base, .Hash = f_.Hash, .BaseDir = files::ToUtf8(target)};
    const std::vector<std::string> ids = modIDs();
    for (size_t i = 0; i < ids.size(); ++i) {
      const files::Path mods =
          options.ModsDir.empty() ? files::Path("mods") : files::FromUtf8(options.ModsDir);
      const files::Path dest = mods / files::FromUtf8(ids[i]);
      TRY_VOID(move(tree / "mods" / files::FromUtf8(ids[i]), dest));
      logf(&build.Log(), fmt::format("mod {} in {}\n", f_.Mods[i], files::ToUtf8(dest)));
      record.ModDirs.push_back(files::ToUtf8(dest));
    }
  }
  logf(&build.Log(),
       fmt::format("{} in {}: {} files\nhash {}\n", record.ID, record.BaseDir, *built, record.Hash));
  if (!options.Server.empty()) TRY_VOID(lib_.Remember(options.Server, record));
  return record;
}

}  // namespace tarvik::install
