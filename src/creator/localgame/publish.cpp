/*
 * Publishes a game folder that is a clon of an outside repository: it commits the user's changes,
 * puts them after what others pushed, makes the file list again and pushes to the origin's main.
 * That order matters, because the list is computed from what HEAD holds once the rebase is over.
 * An upload runs under a lock in the git folder, and a mark beside it names the rebase under way,
 * so that a later upload or Recover can undo one that a killed process left. A cache of hashes in
 * the same folder spares reading unchanged objects again. Once the push is done, a service may be
 * asked to pull, and its failure does not undo the publication.
 */
#include "creator/localgame/publish.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "creator/localgame/git.h"
#include "creator/localgame/repository.h"
#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/lock.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/words.h"
#include "model/base/listing.h"
#include "platform/http/client.h"

namespace tarvik::localgame {
namespace {

// Each pass settles one stop of the rebase, that is, one commit of the user's that conflicts in
// the list. Past this bound the rebase is aborted instead of looping on.
constexpr int kMaxRebaseSteps = 200;
constexpr size_t kBatchBuffer = 64 * 1024;
constexpr std::chrono::seconds kPullTimeout{15};
constexpr size_t kPullBody = 4096;
constexpr std::string_view kListing = base::kListingFile;
// Lies in the git folder, outside the work tree, so it is neither committed nor listed.
constexpr std::string_view kHashCache = "tarvik-blob-hashes";

std::string trimmed(std::string_view text) { return std::string(text::TrimSpace(text)); }

using Stage = std::function<void(std::string_view)>;

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view word : text::SplitWords(text)) out.emplace_back(word);
  return out;
}

// What a failed git said, as the user's sentence; other failures as they are.
Error said(const Error& error) {
  if (const GitError* git = error.Find<GitError>()) return Error(PushSaid(git->Said));
  return error;
}

// Where the repository keeps its state: the git folder, and the folders of a rebase in progress
// (by either of git's two ways of rebasing).
struct GitPaths {
  files::Path Dir;
  std::vector<files::Path> Rebases;
};

Result<GitPaths> gitPaths(const tasks::StopToken& stop, const files::Path& folder) {
  // Git answers in the order of the arguments: the git folder, then the state folder of each way
  // of rebasing.
  TRY(const std::string said, Git{.Dir = folder}.Run(stop, {"rev-parse", "--absolute-git-dir", "--git-path",
                                                            "rebase-merge", "--git-path", "rebase-apply"}));
  std::vector<files::Path> lines;
  // One line each; a folder name may hold blanks.
  for (size_t start = 0; start < said.size();) {
    size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string line = trimmed(std::string_view(said).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    files::Path path = files::FromUtf8(line);
    // --git-path may answer relative to the folder git ran in, as in ".git/rebase-merge". Left so,
    // it would be looked up from this process's own working folder.
    lines.push_back(path.is_relative() ? folder / path : path);
  }
  if (lines.size() != 3) return Fail("git rev-parse: {}", text::Quote(said));
  return GitPaths{.Dir = lines[0], .Rebases = {lines[1], lines[2]}};
}

Result<files::PidLock> lockUpload(const files::Path& dir) {
  const clock::SystemWall wall;
  auto lock = files::PidLock::Take(dir / files::FromUtf8(kUploadLock), wall);
  // Only a held lock means that another upload is running; other failures, such as a folder that
  // cannot be written, are passed on as they came.
  if (!lock && lock.error().Is(files::kLockHeld)) {
    return Fail(Error::Caused("ya se está subiendo este juego: esperá a que termine", {lock.error()}));
  }
  return lock;
}

// What names a rebase: the commit it started from and the one it puts the work on.
std::string rebaseName(std::string_view origHead, std::string_view onto) {
  // Git's own files and rev-parse's output end in a newline. Trimming both gives one form, so a
  // mark written from rev-parse compares equal to a name read from the state folder.
  return fmt::format("{}\n{}\n", trimmed(origHead), trimmed(onto));
}

// Undoes the rebase a publication marked; refuses (kUsersRebase) a rebase without that mark.
Result<void> undoDeadRebase(const files::Path& folder, const GitPaths& paths) {
  const files::Path mark = paths.Dir / files::FromUtf8(kRebaseMark);
  std::optional<files::Path> state;
  for (const files::Path& path : paths.Rebases) {
    if (files::Exists(path)) {
      state = path;
      break;
    }
  }
  auto marked = files::Read(mark);
  // No rebase is under way. A mark can still be there if a process died just before its rebase
  // began or just after it ended, and it is dropped as stale.
  if (!state) {
    if (marked) (void)files::RemoveAll(mark);
    return {};
  }
  // A state file that cannot be read counts as empty. The name then matches no mark made from real
  // commits, and the rebase is taken for the user's and left alone.
  const std::string running =
      rebaseName(files::Read(*state / "orig-head").value_or(""), files::Read(*state / "onto").value_or(""));
  if (!marked || *marked != running) {
    return Fail(
        Error(kUsersRebase,
              "tenés un rebase a mitad de camino en la carpeta del juego: terminalo o cancelalo con git"));
  }
  // This token is never stopped: a cancel halfway through the abort would leave the repository in
  // the very state being undone. The mark goes only after the abort succeeds, so a failed one can
  // be tried again.
  const tasks::StopToken never;
  if (auto aborted = OwnGit(never, folder, "", "").Run(never, {"rebase", "--abort"}); !aborted) {
    return Fail(Error::Caused(
        fmt::format("una subida anterior quedó a mitad de camino y no se pudo deshacer (git rebase --abort "
                    "en su carpeta): {}",
                    aborted.error().Text()),
        {aborted.error()}));
  }
  (void)files::RemoveAll(mark);
  return {};
}

// Ends a rebase that could not be finished, on a token no cancel reaches, back to the user's
// commits; the error says why nothing was published.
Error abortRebase(const Git& git, const GitPaths& paths, const std::vector<std::string>& conflicts,
                  const std::optional<Error>& cause) {
  // The stop token that ended the rebase may already be done, and an abort run on it could be cut
  // off too.
  const tasks::StopToken never;
  const files::Path mark = paths.Dir / files::FromUtf8(kRebaseMark);
  // A rebase ended before it began (cancelled at once) leaves nothing to abort.
  const bool begun = std::any_of(paths.Rebases.begin(), paths.Rebases.end(),
                                 [](const files::Path& state) { return files::Exists(state); });
  // A failed abort outranks the other causes, since the user must now mend the repository by hand.
  // The mark stays, and the next upload or Recover tries the abort again.
  if (auto aborted = begun ? git.Run(never, {"rebase", "--abort"}) : Result<std::string>(""); !aborted) {
    return Error::Caused(
        fmt::format("lo tuyo choca con lo que otros subieron y el repositorio quedó a mitad de "
                    "camino (git rebase --abort en su carpeta): {}",
                    aborted.error().Text()),
        {aborted.error()});
  }
  (void)files::RemoveAll(mark);
  // A cancel comes before conflicts and is returned unchanged, so that callers can still recognise
  // kCancelled.
  if (cause && cause->Is(kCancelled)) return *cause;
  if (!conflicts.empty()) {
    std::string files;
    for (const std::string& file : conflicts) files += (files.empty() ? "" : ", ") + file;
    return Error(
        fmt::format("lo tuyo choca con lo que otros subieron en {}: no se subió nada; resolvelo con git "
                    "en la carpeta del juego",
                    files));
  }
  if (cause) {
    const Error shown = said(*cause);
    return Error::Caused(
        fmt::format("no se pudo poner lo tuyo después de lo que otros subieron (no se subió nada): {}",
                    shown.Text()),
        {shown});
  }
  return Error(
      "lo tuyo choca con lo que otros subieron: no se subió nada; resolvelo con git en la carpeta del juego");
}

// Puts the user's commits after what the origin has. Conflicts in the file list alone are taken
// from the user's side: it is made again from the committed files right after.
Result<void> rebaseOnOrigin(const tasks::StopToken& stop, const Git& git, const GitPaths& paths) {
  // Exit 0 means that HEAD already contains what the origin has, so there is nothing to rebase.
  // Exit 1 is git's plain no; other codes are real failures.
  auto ancestor = git.Run(stop, {"merge-base", "--is-ancestor", "refs/remotes/origin/main", "HEAD"});
  if (ancestor) return {};
  if (!ancestor.error().Find<GitError>() || !ExitedWith(ancestor.error(), 1)) return Fail(ancestor.error());

  TRY(const std::string head, git.Run(stop, {"rev-parse", "HEAD"}));
  TRY(const std::string onto, git.Run(stop, {"rev-parse", "refs/remotes/origin/main"}));
  const files::Path mark = paths.Dir / files::FromUtf8(kRebaseMark);
  // Written before the rebase starts: if the process dies at some point in it, undoDeadRebase
  // finds a mark equal to git's orig-head and onto.
  TRY_VOID(files::WriteReplace(mark, rebaseName(head, onto)));

  const tasks::StopToken never;
  Git editing = git;
  // "rebase --continue" opens an editor for the commit message. The command "true" exits at once
  // with success and leaves the message as it was, so no one is waited for.
  editing.Env.push_back("GIT_EDITOR=true");
  Result<std::string> step = git.Run(stop, {"rebase", "-q", "refs/remotes/origin/main"});
  for (int pass = 0; !step && pass < kMaxRebaseSteps; ++pass) {
    // Asked on the token that never stops, so that after a cancel the conflicts are still known.
    auto listed = git.Run(never, {"diff", "--name-only", "--diff-filter=U"});
    std::vector<std::string> conflicts;
    if (listed) conflicts = words(*listed);
    // Goes on only when the list is the sole file in conflict. A second file, or no conflict at
    // all (the rebase failed for another reason), ends in an abort.
    if (!listed || stop.Done() || conflicts != std::vector<std::string>{std::string(kListing)}) {
      std::optional<Error> cause;
      if (!listed) {
        cause = listed.error();
      } else if (auto ended = stop.Check(); !ended) {
        cause = ended.error();
      }
      return Fail(abortRebase(git, paths, conflicts, cause));
    }
    // In a rebase the sides are swapped: "ours" is the branch being built on the origin, "theirs"
    // the user's commit being replayed. So --theirs keeps the user's list.
    auto resolved = git.Run(stop, {"checkout", "--theirs", "--", std::string(kListing)});
    if (resolved) resolved = git.Run(stop, {"add", "--", std::string(kListing)});
    if (!resolved) {
      step = std::move(resolved);
      break;
    }
    // Exit 0 means nothing is staged: the commit has no change left once the list is settled. Such
    // a commit is skipped, because --continue has nothing to record for it.
    const bool empty = git.Run(stop, {"diff", "--cached", "--quiet"}).has_value();
    step = editing.Run(stop, {"rebase", empty ? "--skip" : "--continue"});
  }
  // Reached with a failure when settling the list failed or the passes ran out; a rebase that
  // stops for other reasons has already returned above.
  if (!step) return Fail(abortRebase(git, paths, {}, step.error()));
  (void)files::RemoveAll(mark);
  return {};
}

// git cat-file --batch's answers, read through one buffer.
class BatchReader {
 public:
  // Keeps a reference, so the stream must outlive the reader.
  explicit BatchReader(net::Stream& stream) : stream_(stream), buffer_(kBatchBuffer) {}

  // Gives the next line without its newline, which is consumed. A line that crosses a refill is
  // gathered in pieces: "abc" at the end of one buffer and "de\n" at the start of the next give
  // "abcde". A stream that ends before the newline is an error.
  Result<std::string> Line() {
    std::string line;
    for (;;) {
      TRY_VOID(fill());
      const auto* begin = buffer_.data() + start_;
      const auto* end = buffer_.data() + end_;
      const auto* feed = std::find(begin, end, uint8_t('\n'));
      line.append(reinterpret_cast<const char*>(begin), static_cast<size_t>(feed - begin));
      start_ += static_cast<size_t>(feed - begin);
      if (feed != end) {
        ++start_;
        return line;
      }
    }
  }

  // Up to `want` bytes of what comes next; fewer only at the end of the stream.
  Result<size_t> Take(std::span<std::byte> into) {
    if (start_ == end_) {
      auto filled = fill();
      if (!filled) {
        if (filled.error().Is(kEndOfStream)) return size_t{0};
        return Fail(filled.error());
      }
    }
    // Hands out no more than is buffered: with 10 bytes left and 4096 wanted it gives 10, and the
    // next call refills. Callers that need more must loop.
    const size_t n = std::min(into.size(), end_ - start_);
    std::memcpy(into.data(), buffer_.data() + start_, n);
    start_ += n;
    return n;
  }

 private:
  Result<void> fill() {
    // Refills only once everything buffered has been taken, so unread bytes are not overwritten.
    // The positions are reset before the read, so a failed one leaves the buffer empty.
    if (start_ < end_) return {};
    start_ = end_ = 0;
    TRY(const size_t n, stream_.Read(buffer_));
    end_ = n;
    return {};
  }
  net::Stream& stream_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0, end_ = 0;
};

// One blob's content out of the batch, no more than its size.
class BlobReader final : public files::Reader {
 public:
  BlobReader(BatchReader& batch, int64_t size) : batch_(batch), left_(size) {}
  Result<size_t> Read(std::span<std::byte> buffer) override {
    // Once the size is used up it reports the end without touching the batch, where the separator
    // and the next answer wait.
    if (left_ <= 0) return size_t{0};
    // Capped at what is left of this blob. Without the cap the hash would swallow the header of
    // the next answer.
    const size_t want = std::min(buffer.size(), static_cast<size_t>(left_));
    TRY(const size_t n, batch_.Take(buffer.first(want)));
    left_ -= static_cast<int64_t>(n);
    return n;
  }

 private:
  BatchReader& batch_;
  int64_t left_;
};

// Walks the answers in step with the paths: for each a header "object blob size", then the
// content, then one newline. The paths must be in the order in which the objects were fed to git,
// because the answers do not name them.
Result<base::Files> readBlobs(const tasks::StopToken& stop, BatchReader& batch,
                              const std::vector<std::string>& paths) {
  base::Files out;
  for (const std::string& path : paths) {
    TRY_VOID(stop.Check());
    auto line = batch.Line();
    if (!line) return Fail(line.error().Wrap(fmt::format("git cat-file: {}", path)));
    const std::vector<std::string> fields = words(*line);
    // For an object it does not have, git answers "object missing", which is two fields and fails
    // here.
    if (fields.size() != 3 || fields[1] != "blob") {
      return Fail("git cat-file: {}: {}", path, text::Quote(trimmed(*line)));
    }
    auto size = text::ParseInt(fields[2]);
    if (!size || *size < 0) {
      return Fail(Error::Caused(
          fmt::format("git cat-file: {}: {}", path, size ? "negative size" : size.error().Text()),
          size ? std::vector<Error>{} : std::vector<Error>{size.error()}));
    }
    BlobReader blob(batch, *size);
    TRY(const base::StreamHash hash, base::HashOf(blob));
    if (hash.Size < *size) return Fail("git cat-file: {}: cut short", path);
    // The newline after the content is not counted in the size. Left unread, it would be taken as
    // an empty header for the next file.
    std::array<std::byte, 1> feed{};
    TRY(const size_t skipped, batch.Take(feed));
    if (skipped != 1) return Fail("git cat-file: {}: cut short", path);
    out[path] = base::Entry{.SHA256 = hash.SHA256, .Size = hash.Size};
  }
  return out;
}

struct TreeFile {
  std::string Path;
  std::string Object;
};

// The files HEAD holds that belong in the list, with their objects; submodules are left out and
// links refused.
Result<std::vector<TreeFile>> listTree(const tasks::StopToken& stop, const Git& git) {
  // With -z the records end in NUL and paths come unquoted, so names with blanks, accents or
  // newlines arrive as they are.
  TRY(const std::string tree, git.Run(stop, {"ls-tree", "-r", "-z", "--full-tree", "HEAD"}));
  std::vector<TreeFile> kept;
  size_t start = 0;
  while (start < tree.size()) {
    size_t end = tree.find('\0', start);
    if (end == std::string::npos) end = tree.size();
    const std::string_view record = std::string_view(tree).substr(start, end - start);
    start = end + 1;
    // A record is "mode type object", a tab and the path. Cutting at the first tab keeps later
    // tabs and blanks as part of the path.
    const size_t tab = record.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string path(record.substr(tab + 1));
    // This filter comes before the checks below, so a link outside the list does not stop the
    // upload.
    if (!base::Listed(path)) continue;
    const std::vector<std::string> fields = words(record.substr(0, tab));
    if (fields.size() != 3) return Fail("git ls-tree: {}", text::Quote(record));
    if (fields[1] == "commit") continue;
    if (fields[0] == "120000") return Fail("{} es un enlace simbólico: una base son archivos comunes", path);
    kept.push_back({std::move(path), fields[2]});
  }
  return kept;
}

// The content of the files, hashed as git cat-file --batch gives it.
Result<base::Files> readObjects(const tasks::StopToken& stop, const Git& git,
                                const std::vector<TreeFile>& files) {
  // With the cache complete there is nothing to ask, and no child is started.
  if (files.empty()) return base::Files{};
  std::vector<std::string> paths;
  std::string objects;
  for (const TreeFile& file : files) {
    paths.push_back(file.Path);
    objects += file.Object + "\n";
  }
  std::vector<std::string> args{"cat-file", "--batch"};
  TRY(os::Command command, git.Command(args));
  // Fed by the child's own thread while this one reads, so neither side waits on the other.
  command.input = os::Redirect::Feed(std::move(objects));
  command.output = os::Redirect::Pipe();
  // Held by shared pointers so that the sink's copies keep the text and its mutex alive on their
  // own. The mutex is there because the sink may run on another thread.
  auto errText = std::make_shared<std::string>();
  auto errMutex = std::make_shared<std::mutex>();
  command.error = os::Redirect::Sink([errText, errMutex](std::string_view bytes) {
    std::lock_guard lock(*errMutex);
    errText->append(bytes);
  });
  TRY(os::Child child, os::Child::Start(std::move(command)));
  std::unique_ptr<net::Stream> output = child.TakeOutput();
  BatchReader batch(*output);
  auto blobs = readBlobs(stop, batch, paths);
  // After a failed read nobody empties the pipe any more, and a child blocked on writing to it
  // would never end, so it is killed before the wait.
  if (!blobs) child.Kill();
  output->Close();
  const os::Exit exit = child.Wait();
  // The reader's own error comes first: the kill above makes the exit status meaningless. Blobs
  // that were read in full still count as failed if git itself ended badly.
  if (!blobs || exit.Success()) return blobs;
  std::lock_guard lock(*errMutex);
  std::string gitSaid = trimmed(*errText);
  if (gitSaid.empty()) gitSaid = exit.Text();
  const std::string text = "git cat-file --batch: " + gitSaid;
  // A child ended by a signal has no exit code of its own, so the error carries none.
  return Fail(
      Error::Detailed(
          GitError{args, gitSaid, exit.signal == 0 ? std::optional<int>(exit.code) : std::nullopt}, text)
          .As(kGitFailed));
}

bool hexOf(std::string_view text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What earlier relists learned: the SHA-256 and size of git objects, which never change. Lines of
// the file that do not read as such are passed over (the file is rebuilt at every relist).
std::map<std::string, base::Entry> readHashCache(const files::Path& file) {
  std::map<std::string, base::Entry> cache;
  const std::string bytes = files::Read(file).value_or("");
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::vector<std::string> fields = words(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    // Object names have 40 hex digits in SHA-1 repositories and 64 in SHA-256 ones; the content
    // hash has 64. A line cut short by a broken write fails one of these and is simply hashed
    // again.
    if (fields.size() != 3 || !(hexOf(fields[0], 40) || hexOf(fields[0], 64)) || !hexOf(fields[1], 64))
      continue;
    const auto size = text::ParseInt(fields[2]);
    if (!size || *size < 0) continue;
    cache[fields[0]] = base::Entry{.SHA256 = fields[1], .Size = *size};
  }
  return cache;
}

// The listed files HEAD holds, hashed from their committed content; objects hashed before are
// taken from the cache in the git folder.
Result<base::Files> committedFiles(const tasks::StopToken& stop, const Git& git, const files::Path& gitDir) {
  TRY(const std::vector<TreeFile> tree, listTree(stop, git));
  const files::Path cacheFile = gitDir / files::FromUtf8(kHashCache);
  const std::map<std::string, base::Entry> cache = readHashCache(cacheFile);
  std::vector<TreeFile> unknown;
  for (const TreeFile& file : tree) {
    // Keyed by object, not by path: a renamed file with the same content is already known and is
    // not read again.
    if (!cache.contains(file.Object)) unknown.push_back(file);
  }
  TRY(const base::Files read, readObjects(stop, git, unknown));
  base::Files out;
  std::map<std::string, base::Entry> fresh;
  for (const TreeFile& file : tree) {
    const auto known = cache.find(file.Object);
    // The at() cannot miss: a file absent from the cache was put in unknown above, and readObjects
    // either gives an entry for each path or fails.
    const base::Entry& entry = known != cache.end() ? known->second : read.at(file.Path);
    out[file.Path] = entry;
    // Only objects of the present HEAD go into the new cache, so it does not grow with the
    // history.
    fresh[file.Object] = entry;
  }
  std::string lines;
  for (const auto& [object, entry] : fresh)
    lines += fmt::format("{} {} {}\n", object, entry.SHA256, entry.Size);
  (void)files::WriteReplace(cacheFile, lines);  // a cache that cannot be written is only slower
  return out;
}

// The file list made again from what HEAD holds, keeping each path's hand-made flag; whether it
// changed.
Result<bool> relistCommitted(const tasks::StopToken& stop, const Git& git, const files::Path& folder,
                             const files::Path& gitDir) {
  const files::Path file = folder / files::FromUtf8(kListing);
  auto old = base::ReadFiles(file);
  if (!old) {
    // A repository without a list is published as it is; none is made for it.
    if (old.error().Is(kNotFound)) return false;
    return Fail(old.error());
  }
  TRY(const base::Files committed, committedFiles(stop, git, gitDir));
  TRY(const std::string bytes, base::Encode(base::Relist(*old, committed)));
  // Equal bytes mean no write, and so no relist commit when nothing changed.
  if (files::Read(file).value_or("") == bytes) return false;
  TRY_VOID(files::WriteReplace(file, bytes));
  return true;
}

Result<void> pushOrigin(const tasks::StopToken& stop, const files::Path& folder, const GitPaths& paths,
                        const Stage& stage, std::string_view name, std::string_view email) {
  const Git git = OwnGit(stop, folder, name, email);
  // Git refuses to rebase over uncommitted changes, so the user's work is committed first. It also
  // has to be in HEAD to be listed and pushed.
  TRY_VOID(CommitOn(stop, git, true, "Cambios antes de subir"));
  stage("Trayendo lo que otros subieron...");
  if (auto fetched = git.Run(stop, {"fetch", "-q", "origin", "main"}); !fetched)
    return Fail(said(fetched.error()));
  TRY_VOID(rebaseOnOrigin(stop, git, paths));
  stage("Listando los archivos de la base (assets.manifest)...");
  TRY(const bool relisted, relistCommitted(stop, git, folder, paths.Dir));
  // Everything else was committed before the rebase: the list is all there is to add.
  if (relisted) {
    // Naming the path makes git commit that file straight from the work tree, with no add before
    // it and nothing else that may be staged.
    TRY_VOID(git.Run(stop, {"commit", "-q", "-m", "chore: relist the assets", "--", std::string(kListing)}));
  }
  stage("Subiendo con git...");
  // Pushes HEAD whatever the local branch is called, and without force: if the origin has moved
  // since the fetch, git rejects it and others' commits stay.
  if (auto pushed = git.Run(stop, {"push", "-q", "origin", "HEAD:refs/heads/main"}); !pushed) {
    const GitError* failed = pushed.error().Find<GitError>();
    // A rejection means that someone pushed between the fetch and this push. Running the upload
    // again fetches and rebases onto their work.
    if (failed && failed->Said.find("[rejected]") != std::string::npos) {
      return Fail(Error::Caused("alguien subió algo recién: volvé a tocar SUBIR", {pushed.error()}));
    }
    return Fail(said(pushed.error()));
  }
  return {};
}

}  // namespace

Result<Published> UploadOrigin(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
                               std::string_view email, const std::function<void(std::string_view)>& stage,
                               std::string_view service) {
  TRY_VOID(FindGit());
  if (!HasRepo(folder)) return Fail(Error(kNotRepo, "la carpeta del juego no es un repositorio"));
  TRY(const std::string origin, OriginOf(stop, folder));
  if (origin.empty()) return Fail("el juego no es un clon de un repositorio de afuera");
  TRY(const GitPaths paths, gitPaths(stop, folder));
  TRY(files::PidLock lock, lockUpload(paths.Dir));
  // Must come after the lock: without it, the rebase found here could belong to another upload
  // that is still running.
  TRY_VOID(undoDeadRebase(folder, paths));
  // Calling an empty std::function throws, so a caller that gives no stage gets one that does
  // nothing.
  const Stage tell = stage ? stage : Stage([](std::string_view) {});
  TRY_VOID(pushOrigin(stop, folder, paths, tell, name, email));
  // The push has already succeeded, so a refused or failed pull only shows as Pulled being false.
  const bool pulled = !service.empty() && AskPull(stop, service).has_value();
  (void)lock.Release();
  return Published{.Origin = origin, .Pulled = pulled};
}

// Does only the first part of an upload, the lock and the undoing. A folder with no repository or
// no origin has no upload to recover and counts as success; if an upload is running, the held lock
// comes back as the error.
Result<void> Recover(const tasks::StopToken& stop, const files::Path& folder) {
  if (!HasRepo(folder)) return {};
  TRY(const std::string origin, OriginOf(stop, folder));
  if (origin.empty()) return {};
  TRY(const GitPaths paths, gitPaths(stop, folder));
  TRY(files::PidLock lock, lockUpload(paths.Dir));
  auto undone = undoDeadRebase(folder, paths);
  (void)lock.Release();
  // A rebase of the user's own stops an upload but is no failure here: there is nothing of ours to
  // undo.
  if (!undone && undone.error().Is(kUsersRebase)) return {};
  return undone;
}

Result<void> AskPull(const tasks::StopToken& stop, std::string_view service) {
  // With no service configured there is nobody to ask, which counts as success. Below, trailing
  // slashes are cut so that the path is not joined with a double one.
  if (service.empty()) return {};
  while (service.ends_with('/')) service.remove_suffix(1);
  http::Client client;
  // An empty body, so that the request says its length is 0.
  http::Request request{
      .method = "POST", .url = fmt::format("{}/v1/bases/pull", service), .body = std::string()};
  TRY(http::Response answer,
      client.Send(
          std::move(request),
          http::RequestOptions{.time = std::chrono::duration_cast<std::chrono::milliseconds>(kPullTimeout),
                               .stop = stop}));
  // The body is read only to be thrown away, and never beyond this size, however much the service
  // sends. Each read overwrites the start of the buffer, since only the count matters; an error or
  // the end just stops the loop.
  std::array<uint8_t, kPullBody> sink{};
  for (size_t read = 0; read < kPullBody;) {
    auto got = answer.Read(std::span(sink).first(kPullBody - read));
    if (!got || *got == 0) break;
    read += *got;
  }
  const int status = answer.Status();
  const std::string line = answer.StatusLine();
  answer.Close();
  // Client.Send succeeds whatever the status, so it is judged here: 204 passes, while 302 and 500
  // fail.
  if (status >= 300) return Fail("tarvik-id answered {}", line);
  return {};
}

}  // namespace tarvik::localgame
