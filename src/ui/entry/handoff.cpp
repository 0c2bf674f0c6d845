/*
 * Writes, reads and checks the two JSON records that pass between the launcher and a game process.
 * Both reading paths go through parse, which decodes and then runs the check overload for the
 * record, so no record that fails its check is returned. Writing does not run those checks, so a
 * bad record is refused only when it is read. Outcome joins the result file and the exit code, and
 * accepts a play only when they agree.
 */
#include "ui/entry/handoff.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "foundation/crypto/random.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "foundation/text/quote.h"
#include "platform/os/folders.h"

namespace tarvik::entry {
namespace {

// Serves both ExitCode and the check of a result's kind, so a kind added here is accepted and gets
// its code in one step.
constexpr std::array<std::pair<std::string_view, int>, 4> kExitCodes = {
    {{kVolver, 0}, {kError, 3}, {kRelanzar, 4}, {kSalir, 5}}};

constexpr json::WriteOptions kHandoffJson{.Indent = 2, .FinalNewline = true, .EscapeHtml = false};

// The request and the result are a few hundred bytes; anything near this is not one.
constexpr size_t kMostHandoffBytes = size_t{1} << 20;

// While kHandoffVersion is 1, only 1 passes: 0 and below fail the first test, 2 and above the
// second.
Result<void> checkVersion(int64_t version) {
  if (version <= 0) return Fail("no version");
  if (version > kHandoffVersion) return Fail("version {}, newer than {}", version, kHandoffVersion);
  return {};
}

// A level outside 0 to 1, or no number at all.
bool badLevel(double level) { return !(level >= 0 && level <= 1); }

Result<void> check(const Entrega& r) {
  TRY_VOID(checkVersion(r.Version));
  if (r.Server.ID.empty() || r.Server.Address.empty() || r.Server.Key.empty())
    return Fail("the server needs its id, address and key");
  // Equal sides mean a fault: a name together with Create gives true == true, neither of them
  // gives false == false. A name alone or Create alone passes.
  if (!r.Character.empty() == r.Create) return Fail("a character to enter, or create, and not both");
  // The test above already ensures a name when Create is off, so refusing Create is enough to
  // guarantee the character.
  if (r.Resume && (r.Resume->Token.empty() || r.Create))
    return Fail("a resume needs its token and the character");
  if (r.Ticket.empty() && !r.Resume) return Fail("no ticket");
  if (r.Dirs.Config.empty() || r.Dirs.Cache.empty()) return Fail("the client's folders are missing");
  if (r.Window.Width < 0 || r.Window.Height < 0) return Fail("a window of negative size");
  if (badLevel(r.Sound.Music) || badLevel(r.Sound.Sounds)) return Fail("sound levels go from 0 to 1");
  return {};
}

Result<void> check(const PlayResult& r) {
  TRY_VOID(checkVersion(r.Version));
  // An unknown kind has to be refused here, because ExitCode gives 0 for it, the same as for
  // "volver".
  if (std::ranges::find(kExitCodes, std::string_view(r.Kind), &std::pair<std::string_view, int>::first) ==
      kExitCodes.end())
    return Fail("kind {}", text::Quote(r.Kind));
  if (r.Kind == kError && r.Message.empty()) return Fail("an error without its message");
  if (r.Kind == kRelanzar && !r.Relaunch) return Fail("relanzar without why");
  // The reason is checked whenever a relaunch is present, even under a kind other than "relanzar".
  if (r.Relaunch && r.Relaunch->Reason != "motor" && r.Relaunch->Reason != "entrar")
    return Fail("relaunch reason {}", text::Quote(r.Relaunch->Reason));
  return {};
}

// Decoded and checked, or the empty record and the error under the prefix.
template <class T>
Result<T> parse(std::string_view bytes, std::string_view prefix) {
  auto decoded = json::Decode<T>(bytes).and_then([](T record) -> Result<T> {
    TRY_VOID(check(record));
    return record;
  });
  return decoded.transform_error(Wrap(std::string(prefix)));
}

template <class T>
Result<T> read(const files::Path& path, std::string_view prefix) {
  TRY(const std::string bytes,
      files::Read(path, kMostHandoffBytes).transform_error(Wrap(std::string(prefix))));
  return parse<T>(bytes, prefix);
}

}  // namespace

// Levels beyond the range are clamped first, so 1.5 gives 0 and -1 gives 100.
int64_t QuietOf(double level) { return std::lround((1 - std::clamp(level, 0.0, 1.0)) * 100); }

int ExitCode(std::string_view kind) {
  for (const auto& [name, code] : kExitCodes) {
    if (name == kind) return code;
  }
  return 0;
}

Result<std::string> Marshal(const Entrega& request) { return json::Encode(request, kHandoffJson); }
Result<std::string> Marshal(const PlayResult& result) { return json::Encode(result, kHandoffJson); }

Result<Entrega> ParseEntrega(std::string_view bytes) { return parse<Entrega>(bytes, "entrega"); }
Result<PlayResult> ParseResult(std::string_view bytes) { return parse<PlayResult>(bytes, "result"); }
Result<Entrega> ReadEntrega(const files::Path& path) { return read<Entrega>(path, "entrega"); }
Result<PlayResult> ReadResult(const files::Path& path) { return read<PlayResult>(path, "result"); }

Result<files::Path> WriteEntrega(const files::Path& temp, Entrega request) {
  const auto wrap = Wrap("entrega");
  const files::Path parent = temp.empty() ? files::FromUtf8(os::TempFolder()) : temp;
  files::Path folder;
  // Eight random bytes make a suffix of 16 hex digits; a name already taken is drawn again, so a
  // folder from another play is not reused.
  do {
    TRY(const auto suffix, crypto::RandomBytes(8).transform_error(wrap));
    folder = parent / ("vexal-entrega-" + text::Hex(suffix));
  } while (files::Exists(folder));
  TRY_VOID(files::MakeFolders(folder, files::kPrivateFolderMode).transform_error(wrap));
  // The path must be set before Marshal, as the game process learns it from the written file.
  // request is a copy, so the caller's record keeps its empty Result.
  if (request.Result.empty()) request.Result = files::ToUtf8(folder / "resultado.json");
  files::Path path = folder / "entrega.json";
  auto written = Marshal(request).and_then(
      [&](const std::string& bytes) { return files::WriteInPlace(path, bytes, files::kPrivateFileMode); });
  // The folder was made for this request alone, so removing it whole also takes a partly written
  // file with it.
  if (!written) {
    (void)files::RemoveAll(folder);
    return Fail(written.error().Wrap("entrega"));
  }
  return path;
}

Result<void> EmitResult(files::Writer& out, const Entrega& handed, PlayResult result) {
  // Overwrites whatever version the caller filled in, so a result built by hand still passes
  // checkVersion on the reading side.
  result.Version = kHandoffVersion;
  TRY(const std::string bytes, Marshal(result));
  if (handed.Result.empty()) return out.Write(files::AsBytes(bytes));
  return files::WriteInPlace(files::FromUtf8(handed.Result), bytes, files::kPrivateFileMode);
}

Result<PlayResult> Outcome(const files::Path& resultPath, int exitCode) {
  auto result = ReadResult(resultPath);
  if (!result) {
    // The error carries both kCrashed and the reading error as causes, so a caller can test for
    // the crash while the text still tells what was wrong with the file.
    return Fail(
        Error::Caused(fmt::format("{} (exit code {}): {}", kCrashed.name, exitCode, result.error().Text()),
                      {Error(kCrashed, std::string(kCrashed.name)), result.error()}));
  }
  // A process can write a valid result and still end badly: "volver" stands for 0, so with exit
  // code 3 the play counts as crashed and the result is dropped.
  if (ExitCode(result->Kind) != exitCode) {
    return Fail(kCrashed, "{}: exit code {} with a result {}", kCrashed.name, exitCode,
                text::Quote(result->Kind));
  }
  return result;
}

}  // namespace tarvik::entry
