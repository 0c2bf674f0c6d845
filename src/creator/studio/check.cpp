/*
 * Checks the bytes of one file of a game folder and returns the problems found, each with a line
 * number, or 0 where none is known. Check picks the test by extension: a JSON parse, a Luau
 * compile, a TOML parse or a map read. TOML files that the engine reads by its own rules then go
 * through the engine's loader as well. Those loaders take a folder, so the bytes are first written
 * to a temporary one that is removed on return. Error messages become problems through ProblemOf
 * or luaProblem, which dig the line out of the text.
 */
#include "creator/studio/check.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <memory>

#include "creator/studio/paths.h"
#include "creator/studio/tomldoc.h"
#include "foundation/crypto/random.h"
#include "foundation/files/file.h"
#include "foundation/files/system.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/base/manifest.h"
#include "model/grid/map_file.h"
#include "model/schema/schema.h"
#include "model/texts/texts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "scripting/luau/vm.h"

namespace tarvik::studio {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at `at`, when one is there and fits.
std::optional<int64_t> numberAt(std::string_view text, size_t at, size_t* end) {
  size_t stop = at;
  while (stop < text.size() && digit(text[stop])) ++stop;
  // Only digits count, so a sign gives nothing. A number too large for 64 bits, such as
  // 9223372036854775808, gives nothing too, and the caller's end is set only on success.
  if (stop == at) return std::nullopt;
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + stop, n);
  if (ec != std::errc() || ptr != text.data() + stop) return std::nullopt;
  *end = stop;
  return n;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::vector<Problem> one(Problem problem) { return {std::move(problem)}; }

std::vector<Problem> checkJSON(std::string_view bytes) {
  // Trailing text is allowed here so that it can be reported below with a message of its own.
  auto value = json::Parse(bytes, {.AllowTrailing = true});
  if (!value) {
    Problem problem{0, value.error().Text()};
    if (const auto* at = value.error().Find<json::SyntaxAt>()) {
      const size_t offset = std::min(at->Offset, bytes.size());
      problem.Line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    }
    return one(std::move(problem));
  }
  const std::string_view rest = bytes.substr(std::min(value->SourceEnd(), bytes.size()));
  if (!trimmed(rest).empty()) return one({0, "hay algo después del valor"});
  return {};
}

// A compiler message "<chunk>:<line>: <text>" gives the line and the text alone.
Problem luaProblem(const Error& error) {
  const std::string& message = error.Text();
  for (size_t colon = message.find(':'); colon != std::string::npos; colon = message.find(':', colon + 1)) {
    size_t end = 0;
    const auto line = numberAt(message, colon + 1, &end);
    if (!line || message.compare(end, 2, ": ") != 0) continue;
    return {*line, std::string(trimmed(std::string_view(message).substr(end + 2)))};
  }
  return {0, message};
}

// A folder of its own in the system's temporary folder, removed with everything in it.
class TrialFolder {
 public:
  static Result<TrialFolder> Make() {
    static std::atomic<uint64_t> counter{0};
    std::error_code code;
    const files::Path temporary = std::filesystem::temp_directory_path(code);
    if (code) return Fail("studio: no temporary folder: {}", code.message());
    // The process number and the counter keep apart folders made by different processes and by
    // different calls; the random part is simply left empty if no bytes can be had.
    const files::Path dir =
        temporary / fmt::format("studio-check-{}-{}-{}", files::sys::OwnProcessId(), counter.fetch_add(1),
                                text::Hex(crypto::RandomBytes(4).value_or(std::vector<std::byte>{})));
    TRY_VOID(files::MakeFolders(dir));
    return TrialFolder(dir);
  }
  // The source's path is emptied, or its destructor would delete the folder that the new object
  // now owns.
  TrialFolder(TrialFolder&& other) noexcept : dir_(std::exchange(other.dir_, files::Path())) {}
  TrialFolder& operator=(TrialFolder&&) = delete;
  ~TrialFolder() {
    // A destructor has no way to report a failure, so the result is dropped.
    if (!dir_.empty()) (void)files::RemoveAll(dir_);
  }
  const files::Path& Dir() const { return dir_; }

 private:
  explicit TrialFolder(files::Path dir) : dir_(std::move(dir)) {}
  files::Path dir_;
};

using FolderLoader = Result<void> (*)(const files::Path& folder, std::string_view path);

// The loaders return different types; dropping the value and keeping the error lets them all share
// the FolderLoader signature.
template <class F>
Result<void> discard(F&& load) {
  auto loaded = std::forward<F>(load)();
  if (!loaded) return Fail(std::move(loaded).error());
  return {};
}

// The engine's own loader for the files it reads with its own rules; none for the rest.
FolderLoader loaderFor(std::string_view path) {
  if (path == "ui/layout.toml") {
    return
        [](const files::Path& dir, std::string_view) { return discard([&] { return uilayout::Load(dir); }); };
  }
  if (path == "ui/keys.toml") {
    return [](const files::Path& dir, std::string_view) {
      return discard([&] { return uilayout::LoadKeys(dir); });
    };
  }
  if (path == "schema/character.toml") {
    return [](const files::Path& dir, std::string_view) {
      return discard([&] { return schema::LoadSchema(dir); });
    };
  }
  // Only files directly in "text/" match: the search for another slash starts at 5, just after the
  // first. For "text/es.toml" the language is what remains without the folder and ".toml", "es".
  if (path.starts_with("text/") && path.find('/', 5) == std::string_view::npos) {
    return [](const files::Path& dir, std::string_view file) {
      std::string_view language = file.substr(5);
      language.remove_suffix(std::min(language.size(), std::string_view(".toml").size()));
      return discard([&] { return texts::LoadTexts(dir, language); });
    };
  }
  return nullptr;
}

Result<void> loads(std::string_view path, std::string_view bytes) {
  if (path == "base.toml") return discard([&] { return base::ParseManifest(bytes); });
  const FolderLoader loader = loaderFor(path);
  // Returns before a folder is made, so TOML files without a loader cost nothing more.
  if (loader == nullptr) return {};
  // Must stay alive until the loader returns; its destructor then removes the folder, on the
  // failing paths as well.
  TRY(const TrialFolder trial, TrialFolder::Make());
  // The file keeps its relative path, since each loader looks for it under the folder it is given.
  TRY(const files::Path file, files::SafeJoin(trial.Dir(), path));
  TRY_VOID(files::MakeFolders(file.parent_path()));
  TRY_VOID(files::WriteInPlace(file, bytes));
  return loader(trial.Dir(), path);
}

}  // namespace

Problem ProblemOf(const Error& error) {
  const std::string& message = error.Text();
  size_t best = std::string::npos;
  int64_t line = 0;
  for (const std::string_view word : {std::string_view("línea "), std::string_view("line ")}) {
    for (size_t at = message.find(word); at != std::string::npos && at < best;
         at = message.find(word, at + 1)) {
      size_t end = 0;
      if (const auto n = numberAt(message, at + word.size(), &end)) {
        best = at;
        line = *n;
        break;
      }
    }
  }
  return {line, message};
}

std::vector<Problem> Check(std::string_view path, std::string_view bytes) {
  const std::string extension = ExtensionOf(path);
  if (extension == ".json") return checkJSON(bytes);
  if (extension == ".lua" || extension == ".luau") {
    if (auto compiled = luau::VM::Compile(bytes, path); !compiled) return one(luaProblem(compiled.error()));
    return {};
  }
  if (extension == ".toml") {
    if (auto doc = ParseDoc(bytes); !doc) return one(ProblemOf(doc.error()));
    // Runs only once the plain TOML parse has passed, so a syntax error is reported once, by the
    // parser.
    if (auto loaded = loads(path, bytes); !loaded) return one(ProblemOf(loaded.error()));
    return {};
  }
  if (extension == ".map") {
    auto grid = grid::ReadGrid(bytes, std::make_shared<const grid::Shape>(grid::DefaultShape()));
    if (!grid) return one({0, grid.error().Text()});
  }
  // Reached by a map that reads well and by every extension not handled above, so an empty list
  // can also mean that nothing was checked.
  return {};
}

}  // namespace tarvik::studio
