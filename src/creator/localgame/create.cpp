// Making a game: a checked copy of a base (or of a base's world, emptied of its game), the
// creator's options written into it through the editor workspace, a first version, and the
// record last, so that a folder without "juego.json" is never a finished game. Every failure once
// the folder exists removes it again, cancelling included.
#include <array>

#include <fmt/format.h>

#include "creator/localgame/bases.h"
#include "creator/localgame/copy.h"
#include "creator/localgame/library.h"
#include "creator/localgame/names.h"
#include "creator/localgame/options.h"
#include "creator/localgame/repository.h"
#include "creator/studio/check.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/utf8.h"
#include "model/base/base.h"

namespace tarvik::localgame {

// An empty progress function is allowed and means that nobody listens.
void Report(const ProgressFn& progress, std::string_view stage, int64_t done, int64_t total) {
  if (progress) progress(Progress{std::string(stage), done, total});
}

namespace {

// Counted in code points after spaces are collapsed, so "ñ" is one letter although it takes two
// bytes.
constexpr size_t kMaxName = 40;
constexpr size_t kCopyChunk = size_t{1} << 20;

// Copies one file of the base into a destination that must not exist; the SHA-256 of the copy.
Result<std::string> copyFile(const files::Path& root, std::string_view name, const files::Path& to) {
  TRY(files::File from, files::OpenBeneath(root, name));
  TRY_VOID(files::MakeFolders(to.parent_path()));
  TRY(files::FileWriter out, files::FileWriter::CreateNew(to));
  // Hashes the bytes as they pass, so the sum tells what was written without reading the file a
  // second time.
  crypto::Sha256 hash;
  std::vector<std::byte> buffer(kCopyChunk);
  for (;;) {
    TRY(const size_t got, from.Read(buffer));
    if (got == 0) break;
    // Only the bytes just read: after a short read the rest of the buffer still holds the previous
    // piece.
    const std::span<const std::byte> piece(buffer.data(), got);
    hash.Update(piece);
    TRY_VOID(out.Write(piece));
  }
  // Closing can still report a failed write, so it has to succeed before a sum is returned.
  TRY_VOID(out.Close());
  TRY_VOID(from.Close());
  const crypto::Sha256Digest digest = hash.Finish();
  return text::Hex(std::span<const std::byte>(digest));
}

}  // namespace

Result<void> CopyListed(const tasks::StopToken& stop, const files::Path& destination,
                        const ProgressFn& progress, const base::Base& source,
                        const std::function<bool(std::string_view)>& keep) {
  // A first pass adds up the sizes so that progress has its total from the start. It means keep is
  // asked twice about each file and must answer the same both times.
  int64_t total = 0;
  for (const auto& [path, entry] : source.Files) {
    // Saturating, so huge sizes in a listing stop at the maximum instead of overflowing.
    if (keep(path)) total = text::SatAdd(total, entry.Size);
  }
  Report(progress, "Copiando la base...", 0, total);
  int64_t done = 0;
  for (const auto& [path, entry] : source.Files) {
    if (!keep(path)) continue;
    // Checked between files only: a file already started is copied to its end.
    TRY_VOID(stop.Check());
    TRY(const std::string sum, copyFile(source.Dir, path, destination / files::FromUtf8(path)));
    // Compares text, so the listing must write its sums as text::Hex does. Files copied so far
    // stay where they are; in a creation, Finish removes them with the folder.
    if (sum != entry.SHA256) {
      return Fail("la base {} no está como dice su lista ({}): actualizala", source.Manifest.ID, path);
    }
    // Advances by the listed size, the same measure as the total, so the last report reaches it
    // exactly.
    done = text::SatAdd(done, entry.Size);
    Report(progress, "Copiando la base...", done, total);
  }
  return {};
}

namespace {

Result<void> copyBase(const tasks::StopToken& stop, const files::Path& destination,
                      const ProgressFn& progress, const base::Base& source) {
  TRY_VOID(CopyListed(stop, destination, progress, source, [](std::string_view) { return true; }));
  // These two are copied apart from the listed files and without comparing a sum. Were either in
  // source.Files as well, this second copy would fail, because copyFile only creates new files.
  for (std::string_view own : {std::string_view("base.toml"), base::kListingFile}) {
    TRY_VOID(copyFile(source.Dir, own, destination / files::FromUtf8(own)));
  }
  return {};
}

// The base's game switched off and a small example game of points in its place.
Result<void> makeBlank(const studio::Workspace& workspace) {
  // The script is written before RequireLast makes the base refer to it.
  TRY_VOID(WriteText(workspace, "scripts/juego.lua", Script("juego.lua")));
  TRY_VOID(RequireLast(workspace, "juego"));
  TRY_VOID(WriteText(workspace, "client/main.lua", Script("main.lua")));
  // Replaces the whole list, leaving the client with just these two permissions.
  return Put(workspace, "base.toml", "client", "permissions",
             fmt::format("[{}, {}]", TomlQuote("ui"), TomlQuote("channel")));
}

Result<void> make(const tasks::StopToken& stop, const Game& game, bool empty, const ProgressFn& progress,
                  const base::Base& source) {
  // The copy comes first because the later steps edit its files, and the emptying comes before the
  // options so that these are written into the base as it will stay.
  TRY_VOID(copyBase(stop, game.BaseDir(), progress, source));
  Report(progress, "Escribiendo tus opciones...");
  const studio::Workspace workspace = CreationWorkspace(game);
  if (empty) TRY_VOID(makeBlank(workspace));
  return Write(game.Options, workspace, game.BaseDir(), empty);
}

}  // namespace

studio::Workspace CreationWorkspace(const Game& game) {
  studio::Workspace workspace;
  workspace.Dir = game.BaseDir();
  // The editor's own state goes to the data folder and so stays out of the game's base.
  workspace.State = game.DataDir() / "studio";
  workspace.Direct = true;
  workspace.Check = studio::Check;
  return workspace;
}

Result<Game> Finish(const tasks::StopToken& stop, Game game,
                    const std::function<Result<void>(const Game&)>& make) {
  // TRY_VOID returns from the function it stands in. Inside this lambda it ends only the lambda,
  // so each failure arrives at the one cleanup below.
  auto finished = [&]() -> Result<void> {
    TRY_VOID(make(game));
    // Catches a stop that came during a step of make that did not report it; after this the record
    // is saved and the game counts as finished.
    TRY_VOID(stop.Check());
    return Save(game);
  }();
  // The result of the removal is dropped, so the caller gets the error that ended the creation and
  // not one from cleaning up.
  if (!finished) {
    (void)files::RemoveAll(game.Dir);
    return Fail(finished.error());
  }
  return game;
}

text::Time Now() {
  // The clock's own tick differs between platforms, hence the cast to nanoseconds.
  return text::Time::FromUnixNanos(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
}

Result<Game> Library::Create(const tasks::StopToken& stop, const Spec& spec,
                             const std::vector<Source>& sources, const ProgressFn& progress) const {
  const std::string name = CollapseSpace(spec.Name);
  const size_t letters = text::CountCodePoints(name);
  if (letters == 0) return Fail("ponele un nombre al juego");
  if (letters > kMaxName) return Fail("el nombre pasa de {} letras", kMaxName);
  // Packs share only the name checks above; their sources and options are left to CreatePacks.
  if (spec.From == "packs") return CreatePacks(*this, stop, spec, name, sources, progress);

  // From is either "vacio", with the base in World, or a base id itself. "vacio" with World
  // "mirrak" copies mirrak and empties it; From "mirrak" copies it with its game.
  const bool empty = spec.From == "vacio";
  const std::string world = empty ? spec.World : spec.From;
  const auto source =
      std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.ID == world; });
  if (source == sources.end()) return Fail("no hay ninguna base {}", text::Quote(world));
  // Sources also lists bases that are not here, and Why is already worded for the user.
  if (!source->Ready) return Fail("{}: {}", source->ID, source->Why);
  // Options are checked against the source, before there is a folder, so a bad request leaves
  // nothing behind.
  TRY_VOID(Check(spec.Options, source->Dir, empty));
  TRY(const base::Base loaded, base::Load(source->Dir));

  // The last step that can fail outside Finish. Only Finish removes the folder, so nothing between
  // here and that call may return early.
  TRY(const std::string id, NewFolder(name));
  Game game{.ID = id,
            .Name = name,
            .From = spec.From,
            .World = world,
            .Version = loaded.Manifest.Version,
            .Options = spec.Options,
            .Created = Now(),
            .Dir = Dir / files::FromUtf8(id)};
  // Capturing by reference works because Finish calls the function before it returns, while these
  // locals still live.
  return Finish(stop, std::move(game), [&](const Game& made) -> Result<void> {
    TRY_VOID(make(stop, made, empty, progress, loaded));
    // The repository starts after the options are written, so its first version includes them. Its
    // result is dropped: a game whose first version could not be saved is still created, while a
    // stop at this point is caught by the check in Finish.
    Report(progress, "Guardando la primera versión (git)...");
    (void)StartRepo(stop, *this, made, AuthorOf(spec.Author), loaded);
    return {};
  });
}

}  // namespace tarvik::localgame
