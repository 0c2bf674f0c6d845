#include "online/install/session.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/temporary.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "model/base/base.h"
#include "model/base/listing.h"
#include "model/base/manifest.h"
#include "model/stack/stack.h"
#include "online/resource/chunks.h"
#include "online/resource/mirror.h"

namespace tarvik::install {

Error ErrNoArchive() { return Error(kNoArchive, std::string(kNoArchive.name)); }

CloseOnCancel::CloseOnCancel(const tasks::StopToken& stop, resource::Conn* conn) : conn_(conn) {
  if (!conn_ || !conn_->Closable()) return;
  if (const auto left = stop.Remaining()) {
    deadline_ = conn_->SetReadDeadline(net::After(std::chrono::nanoseconds(*left))).has_value();
  }
  callback_.emplace(stop.Std(), std::function<void()>([conn] { conn->Close(); }));
}

CloseOnCancel::~CloseOnCancel() {
  callback_.reset();  // waits for a running callback, so the connection outlives it
  if (deadline_) (void)conn_->SetReadDeadline(net::kNoDeadline);
}

namespace {

bool lowerHex64(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

Error PreferStop(const tasks::StopToken& stop, Error failure) {
  if (auto stopped = stop.Check(); !stopped) return std::move(stopped).error();
  return failure;
}

Result<std::unique_ptr<Session>> Session::Open(const tasks::StopToken& stop, resource::Conn& conn,
                                               Library lib, Setup setup) {
  TRY_VOID(stop.Check());
  std::unique_ptr<Session> session(new Session(std::move(lib), std::move(setup)));
  session->conn_ = &conn;
  {
    const CloseOnCancel armed(stop, &conn);
    auto read = resource::ReadManifest(conn);
    if (!read) return Fail(PreferStop(stop, std::move(read).error()));
    session->f_ = std::move(*read);
  }
  const resource::Fetched& f = session->f_;
  if (!lowerHex64(f.Hash)) {
    return Fail("install: the server does not say the hash of its base ({})", text::Quote(f.Hash));
  }
  if (!base::ValidRef(std::string_view(f.Base).substr(0, f.Base.find('+')))) {
    return Fail("install: the server names its base {}", text::Quote(f.Base));
  }
  return session;
}

Result<std::unique_ptr<Session>> Session::Connect(const tasks::StopToken& stop, Dial dial, Library lib,
                                                  Setup setup) {
  TRY(std::unique_ptr<resource::Conn> conn, dial());
  TRY(std::unique_ptr<Session> session, Open(stop, *conn, std::move(lib), std::move(setup)));
  session->own_ = std::move(conn);
  session->dial_ = std::move(dial);
  Result<std::string> mirror = std::string();
  {
    const CloseOnCancel armed(stop, session->conn_);
    mirror = resource::Artifacts(*session->conn_);
  }
  if (auto stopped = stop.Check(); !stopped) {
    session->closeOwn();
    return Unexpected(std::move(stopped).error());
  }
  if (mirror && !mirror->empty()) {
    session->mirror_ = std::move(*mirror);
    // The mirror speaks HTTPS: its client reads the authorities while the manifest comes.
    if (session->setup_.Mirror) session->setup_.Mirror->Warm();
    session->closeOwn();
  } else if (!mirror && !mirror.error().Is(resource::kNotHTTPS)) {
    session->closeOwn();  // a later step dials afresh
  }
  return session;
}

Session::~Session() { Close(); }

void Session::closeOwn() {
  if (own_) own_->Close();
  own_.reset();
  conn_ = nullptr;
}

void Session::Close() {
  if (dial_) closeOwn();
}

Result<resource::Conn*> Session::connection(const tasks::StopToken& stop) {
  if (conn_) return conn_;
  if (!dial_) return Fail("install: the connection to the server is closed");
  TRY(std::unique_ptr<resource::Conn> fresh,
      dial_().transform_error([](const Error& e) { return e.Wrap("install: dialing the server again"); }));
  Result<void> same;
  {
    const CloseOnCancel armed(stop, fresh.get());
    same = resource::Reopen(*fresh, f_);
  }
  if (!same) {
    fresh->Close();
    return Fail(PreferStop(stop, same.error().Wrap("install: dialing the server again")));
  }
  own_ = std::move(fresh);
  conn_ = own_.get();
  return conn_;
}

std::string Session::Name() const {
  std::string id = f_.Base.substr(0, f_.Base.find('@'));
  // The lines are written into one buffer that goes to the hasher in large pieces: a base has
  // thousands of files, and a visit names its tree.
  constexpr size_t kPiece = 64 * 1024;
  crypto::Sha256 hash;
  std::string lines = f_.Hash + "\n";
  lines.reserve(kPiece + 1024);
  for (const resource::BaseFile& file : f_.Files) {
    lines.append(file.Path).append(" ");
    text::AppendHex(lines, std::as_bytes(std::span(file.Hash)));
    lines.append("\n");
    if (lines.size() < kPiece) continue;
    hash.Update(lines);
    lines.clear();
  }
  hash.Update(lines);
  const crypto::Sha256Digest digest = hash.Finish();
  return id + "@" + text::Hex(std::span<const std::byte>(digest)).substr(0, 12);
}

std::vector<std::string> Session::modIDs() const {
  std::vector<std::string> out;
  for (const std::string& mod : f_.Mods) out.push_back(mod.substr(0, mod.find('@')));
  return out;
}

install::Installed Session::layout(const files::Path& root) const {
  install::Installed out{.ID = f_.Base, .Hash = f_.Hash, .BaseDir = files::ToUtf8(root / "base")};
  for (const std::string& id : modIDs())
    out.ModDirs.push_back(files::ToUtf8(root / "mods" / files::FromUtf8(id)));
  return out;
}

namespace {

// What checking an installed base reads from its manifest and listing: the manifest and the
// hash of the listing's shared files.
struct BaseFacts {
  base::Manifest Manifest;
  std::string Hash;
};

// The facts of the bases checked so far in this process, each with the size and time of the two
// files it was read from. A visit checks the installed base every time a server is chosen, and
// parsing and hashing the listing of a base of thousands of files costs milliseconds; while both
// files keep their size and time to the nanosecond they are not read again.
class CheckedBases {
 public:
  Result<BaseFacts> Of(const files::Path& dir) {
    // The files are looked at before they are read, so a change meanwhile leaves a stale stamp
    // that the next look refuses.
    const auto manifest = files::Info(dir / files::FromUtf8(base::kManifestFile));
    const auto listing = files::Info(dir / files::FromUtf8(base::kListingFile));
    const bool stamped = manifest && listing;
    const std::string key = files::ToUtf8(dir);
    if (stamped) {
      const std::lock_guard hold(mu_);
      const auto found = known_.find(key);
      if (found != known_.end() && same(found->second.ManifestFile, *manifest) &&
          same(found->second.ListingFile, *listing))
        return found->second.Facts;
    }
    TRY(base::Base loaded, base::Load(dir));
    BaseFacts facts{.Manifest = std::move(loaded.Manifest), .Hash = base::Hash(loaded.Files, base::Shared)};
    if (stamped) {
      const std::lock_guard hold(mu_);
      if (known_.size() >= kKept) known_.clear();
      known_.insert_or_assign(key, Entry{*manifest, *listing, facts});
    }
    return facts;
  }

 private:
  static constexpr size_t kKept = 64;
  struct Entry {
    files::FileInfo ManifestFile, ListingFile;
    BaseFacts Facts;
  };
  static bool same(const files::FileInfo& a, const files::FileInfo& b) {
    return a.Size == b.Size && a.ModifiedUnixNanos == b.ModifiedUnixNanos;
  }
  std::mutex mu_;
  std::map<std::string, Entry, std::less<>> known_;
};

CheckedBases& checkedBases() {
  static CheckedBases& made = *new CheckedBases;
  return made;
}

}  // namespace

std::pair<install::Installed, bool> Session::Installed() const {
  install::Installed record = layout(lib_.Bases() / files::FromUtf8(Name()));
  if (!Whole(record)) return {record, false};
  auto facts = checkedBases().Of(files::FromUtf8(record.BaseDir));
  if (!facts) return {record, false};
  std::vector<files::Path> mods;
  for (const std::string& dir : record.ModDirs) mods.push_back(files::FromUtf8(dir));
  // The stack is opened over the base's manifest alone; its hash joins the listing's known hash
  // with each mod's, as the stack's own hash does.
  const auto opened = stack::Open(
      base::Base{.Dir = files::FromUtf8(record.BaseDir), .Manifest = std::move(facts->Manifest)}, mods);
  if (!opened) return {record, false};
  return {record, stack::Compose(facts->Hash, base::Shared, *opened) == f_.Hash && opened->ID() == f_.Base};
}

int64_t Session::Missing() const {
  std::vector<resource::Hash> hashes;
  hashes.reserve(f_.Files.size());
  for (const resource::BaseFile& file : f_.Files) hashes.push_back(file.Hash);
  const std::vector<uint8_t> has = lib_.Cache().HasEach(hashes);
  int64_t out = 0;
  for (size_t i = 0; i < f_.Files.size(); ++i) {
    if (!has[i]) out += f_.Files[i].Size;
  }
  return out;
}

Result<stack::Mod> Session::loadMod(const files::Path& folder, size_t index) const {
  const std::string& entry = f_.Mods[index];
  TRY(stack::Mod mod, stack::LoadMod(folder).transform_error(
                          [&](const Error& e) { return e.Wrap(fmt::format("install: {}", entry)); }));
  if (mod.Ref() != entry) return Fail("install: the server lists {} and hands out {}", entry, mod.Ref());
  return mod;
}

Result<void> Session::take(const tasks::StopToken& stop, std::string_view stage,
                           std::span<const resource::BaseFile> files, const OnProgress& progress) {
  const resource::Cache cache = lib_.Cache();
  std::vector<resource::BaseFile> missing;
  Progress report{.Stage = std::string(stage)};
  for (const resource::BaseFile& file : files) {
    if (cache.Has(file.Hash)) continue;
    missing.push_back(file);
    ++report.Files;
    report.Bytes += file.Size;
  }
  const auto tell = [&] {
    if (progress) progress(report);
  };
  tell();
  const resource::OnBytes onBytes = [&](int64_t n) {
    report.BytesDone += n;
    tell();
  };
  const resource::OnFile onFile = [&](const resource::BaseFile&) {
    ++report.FilesDone;
    tell();
  };
  if (!mirror_.empty() && setup_.Mirror && !missing.empty()) {
    auto left = resource::TakeHTTP(stop, *setup_.Mirror, mirror_, cache, onBytes, onFile, missing);
    if (!left) return Fail(PreferStop(stop, std::move(left).error()));
    missing = std::move(*left);
  }
  if (missing.empty()) return {};
  TRY(resource::Conn* const conn, connection(stop));
  Result<void> taken;
  {
    const CloseOnCancel armed(stop, conn);
    taken = resource::TakeFiles(stop, *conn, cache, missing, onBytes, onFile);
  }
  if (!taken) return Fail(PreferStop(stop, std::move(taken).error()));
  return stop.Check();
}

namespace {

// Each layer's manifest and everything in its "client" folder, in the manifest's order. A
// layer whose root matches but whose test fails passes the file on to the next layer.
std::vector<resource::BaseFile> earlyFiles(const resource::Fetched& f, const std::vector<std::string>& ids) {
  struct Layer {
    std::string root, manifest;
  };
  std::vector<Layer> layers = {{"", "base.toml"}};
  for (const std::string& id : ids) layers.push_back({"mods/" + id + "/", "mod.toml"});
  std::vector<resource::BaseFile> out;
  for (const resource::BaseFile& file : f.Files) {
    for (const Layer& layer : layers) {
      if (!file.Path.starts_with(layer.root)) continue;
      const std::string_view rest = std::string_view(file.Path).substr(layer.root.size());
      if (rest == layer.manifest || rest.starts_with("client/")) {
        out.push_back(file);
        break;
      }
    }
  }
  return out;
}

// Removes the early folders that a process ended on the way left behind: one lives for as long
// as its scripts take to be read, seconds, so one not written to for an hour is nobody's.
void removeAbandonedEarly(const Library& lib) {
  const auto listed = files::ListInfo(lib.Dir);
  if (!listed) return;
  for (const files::Listed& entry : *listed) {
    if (entry.Info.Type == files::FileType::kFolder && entry.Name.starts_with(kEarlyPrefix) &&
        entry.Info.ModifiedUnixNanos < lib.NowNanos() - kPruneAge) {
      (void)files::RemoveAll(lib.Dir / files::FromUtf8(entry.Name));
    }
  }
}

// A fresh folder in the library, removed with everything in it when this goes.
class EarlyFolder {
 public:
  static Result<EarlyFolder> Make(const Library& lib) {
    const files::Path& library = lib.Dir;
    TRY_VOID(files::MakeFolders(library));
    removeAbandonedEarly(lib);
    for (int attempt = 0;; ++attempt) {
      files::Path path;
      {
        // A probe file takes a unique name; it goes at the end of this block, and the folder
        // takes its name.
        TRY(const files::TempFile probe, files::TempFile::Create(library, std::string(kEarlyPrefix) + "*"));
        path = probe.Where();
      }
      std::error_code code;
      if (std::filesystem::create_directory(path, code)) return EarlyFolder(path);
      if (attempt == 10)
        return Fail("install: cannot make a folder in {}: {}", files::ToUtf8(library), code.message());
    }
  }
  EarlyFolder(EarlyFolder&& other) noexcept : path_(std::exchange(other.path_, files::Path())) {}
  ~EarlyFolder() {
    if (!path_.empty()) (void)files::RemoveAll(path_);
  }
  const files::Path& Path() const { return path_; }

 private:
  explicit EarlyFolder(files::Path path) : path_(std::move(path)) {}
  files::Path path_;
};

}  // namespace

Result<std::vector<scriptpkg::Package>> Session::Early(const tasks::StopToken& stop,
                                                       const OnProgress& progress) {
  TRY_VOID(stop.Check());
  const std::vector<std::string> ids = modIDs();
  const std::vector<resource::BaseFile> early = earlyFiles(f_, ids);
  int64_t weight = 0;
  for (const resource::BaseFile& file : early) weight += file.Size;
  if (weight > kMaxEarly) {
    return Fail("the server's scripts weigh {} MB, more than the {} MB a player is shown", weight >> 20,
                kMaxEarly >> 20);
  }
  TRY_VOID(take(stop, "scripts", early, progress));
  TRY(const EarlyFolder folder, EarlyFolder::Make(lib_));
  TRY_VOID(resource::Place(lib_.Cache(), folder.Path(), early));
  TRY(base::Manifest manifest,
      base::ReadManifest(folder.Path() / "base.toml").transform_error(Wrap("the server's base")));
  stack::Stack partial{.Base = base::Base{.Dir = folder.Path(), .Manifest = std::move(manifest)}};
  for (size_t i = 0; i < ids.size(); ++i) {
    TRY(stack::Mod mod, loadMod(folder.Path() / "mods" / files::FromUtf8(ids[i]), i));
    partial.Mods.push_back(std::move(mod));
  }
  return scriptpkg::Collect(partial, setup_.BuiltInKit);
}

}  // namespace tarvik::install
